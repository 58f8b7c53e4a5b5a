// A message's HTML from the configuration: any text gets a clear answer in
// bounded time; a message that passes both measures nests its tables, in the
// document Qt's own reader builds, no deeper than the bound, and a message
// shown as plain text keeps that text within its bound.
#include "fuzzcheck.h"
#include "widgets/messagedocument.h"
#include "widgets/messagehtml.h"

#include <QGuiApplication>
#include <QTextFrame>
#include <QTextTable>

namespace {

int tableDepth(QTextFrame *frame)
{
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest = qMax(deepest, tableDepth(child) + (qobject_cast<QTextTable *>(child) ? 1 : 0));
    return deepest;
}

} // namespace

// Qt's text documents need a GUI application for their fonts.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(ignoreQtMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_messagehtml";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(fuzzBytes(data, size));
    FUZZ_CHECK(messagePlainText(html).size() <= maxMessagePlainTextLength);

    MessageHtmlMeasure measure;
    const std::unique_ptr<MessageDocument> document =
        MessageDocument::fromHtml(html, QFont(), &measure);
    FUZZ_CHECK((document != nullptr) == (measure.check == MessageHtmlCheck::Fits));
    if (!document)
        return 0;
    FUZZ_CHECK(measure.tags <= maxMessageTags && measure.gridCells <= maxMessageGridCells);
    FUZZ_CHECK(measure.textLength <= maxMessageTextLength &&
               measure.longestWord <= maxMessageWordLength);
    QTextDocument qt;
    qt.setHtml(html);
    FUZZ_CHECK(tableDepth(qt.rootFrame()) <= maxMessageTableDepth);
    FUZZ_CHECK(qt.blockCount() <= maxMessageBlocks);
    return 0;
}
