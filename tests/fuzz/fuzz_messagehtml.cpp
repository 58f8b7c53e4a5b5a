// A message's HTML from the configuration: any text gets a clear answer in
// bounded time. A kept tree reads back as itself, holds no tag, attribute or
// style outside the allowlist, and Qt's document of it nests its tables no
// deeper than the bound; a message shown as plain text keeps that text
// within its bound.
#include "fuzzcheck.h"
#include "widgets/messagedocument.h"
#include "widgets/messagehtml.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextFrame>
#include <QTextTable>
#include <QVector>

namespace {

// Walks the frame tree with an explicit stack of (frame, tables above it) pairs instead of
// recursion; a child adds one only when it is itself a QTextTable, so a plain frame inside a table
// inside a table counts 2.
int tableDepth(QTextFrame *root)
{
    int deepest = 0;
    QVector<QPair<QTextFrame *, int>> pending{{root, 0}};
    while (!pending.isEmpty()) {
        // Taking the last pair makes the walk depth-first, though only the largest depth is kept,
        // so the order does not change the result.
        const auto next = pending.takeLast();
        for (QTextFrame *child : next.first->childFrames()) {
            const int depth = next.second + (qobject_cast<QTextTable *>(child) ? 1 : 0);
            deepest = qMax(deepest, depth);
            pending.append({child, depth});
        }
    }
    return deepest;
}

// The allowlist, written out again: every tag and attribute name of the
// kept markup, and every declaration of its styles.
bool onlyAllowed(const QString &kept)
{
    // Static, so the lists are built once and reused by every fuzz input.
    static const QStringList tags = {
        QStringLiteral("p"),      QStringLiteral("br"),    QStringLiteral("span"),
        QStringLiteral("div"),    QStringLiteral("b"),     QStringLiteral("i"),
        QStringLiteral("u"),      QStringLiteral("font"),  QStringLiteral("a"),
        QStringLiteral("img"),    QStringLiteral("table"), QStringLiteral("tr"),
        QStringLiteral("td"),     QStringLiteral("th"),    QStringLiteral("ul"),
        QStringLiteral("ol"),     QStringLiteral("li"),    QStringLiteral("h1"),
        QStringLiteral("h2"),     QStringLiteral("h3"),    QStringLiteral("h4"),
        QStringLiteral("h5"),     QStringLiteral("h6"),    QStringLiteral("hr"),
        QStringLiteral("center"), QStringLiteral("body")};
    static const QStringList attributes = {
        QStringLiteral("align"),       QStringLiteral("valign"),      QStringLiteral("border"),
        QStringLiteral("cellspacing"), QStringLiteral("cellpadding"), QStringLiteral("width"),
        QStringLiteral("height"),      QStringLiteral("colspan"),     QStringLiteral("rowspan"),
        QStringLiteral("color"),       QStringLiteral("bgcolor"),     QStringLiteral("size"),
        QStringLiteral("face"),        QStringLiteral("href"),        QStringLiteral("name"),
        QStringLiteral("src"),         QStringLiteral("type"),        QStringLiteral("style")};
    static const QStringList declarations = {
        QStringLiteral("color"),          QStringLiteral("background-color"),
        QStringLiteral("font-family"),    QStringLiteral("font-size"),
        QStringLiteral("font-weight"),    QStringLiteral("font-style"),
        QStringLiteral("text-align"),     QStringLiteral("text-decoration"),
        QStringLiteral("vertical-align"), QStringLiteral("margin"),
        QStringLiteral("margin-top"),     QStringLiteral("margin-bottom"),
        QStringLiteral("margin-left"),    QStringLiteral("margin-right"),
        QStringLiteral("padding"),        QStringLiteral("padding-top"),
        QStringLiteral("padding-bottom"), QStringLiteral("padding-left"),
        QStringLiteral("padding-right"),  QStringLiteral("text-indent")};
    // Capture 2 is the tag name up to a space, slash or '>', capture 3 the rest of the tag: "<td
    // colspan="2">" gives "td" and ` colspan="2"`, and "<br />" gives "br" and " /".
    static const QRegularExpression tag(QStringLiteral("<(/?)([^ />]*)([^>]*)>"));
    // An attribute is read as a space, a lowercase name, '=' and a double-quoted value.
    static const QRegularExpression attribute(QStringLiteral(" ([a-z]+)=\"([^\"]*)\""));
    auto tagMatches = tag.globalMatch(kept);
    while (tagMatches.hasNext()) {
        const QRegularExpressionMatch one = tagMatches.next();
        // The match is exact and case-sensitive, and "<>" yields an empty name, which no list
        // entry equals.
        if (!tags.contains(one.captured(2)))
            return false;
        auto attributeMatches = attribute.globalMatch(one.captured(3));
        while (attributeMatches.hasNext()) {
            const QRegularExpressionMatch pair = attributeMatches.next();
            if (!attributes.contains(pair.captured(1)))
                return false;
            // An image source may only be inline image data or a path in the built-in bundle under
            // ":/img/".
            if (pair.captured(1) == QLatin1String("src") &&
                !pair.captured(2).startsWith(QLatin1String("data:image/")) &&
                !pair.captured(2).startsWith(QLatin1String(":/img/")))
                return false;
            if (pair.captured(1) != QLatin1String("style"))
                continue;
            // Any parenthesis in a style is refused, which keeps out function values such as
            // url(...).
            if (pair.captured(2).contains(QLatin1Char('(')))
                return false;
            // Declarations are split at ';' and named by the trimmed text before the first ':', so
            // "color: red; font-size:9pt" checks "color" and "font-size".
            for (const QString &declaration :
                 pair.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!declarations.contains(declaration.section(QLatin1Char(':'), 0, 0).trimmed()))
                    return false;
        }
    }
    return true;
}

} // namespace

// Qt's text documents need a GUI application for their fonts.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Qt's messages are dropped, and the offscreen platform lets the application start without a
    // display.
    qInstallMessageHandler(ignoreQtMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because QGuiApplication keeps argc and argv and needs them for its whole life, which
    // here is the whole process.
    static int argc = 1;
    static char name[] = "fuzz_messagehtml";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bytes that are not valid UTF-8 still give a string, so every input reaches the checks.
    const QString html = QString::fromUtf8(fuzzBytes(data, size));
    FUZZ_CHECK(messagePlainText(html).size() <= maxMessagePlainTextLength);

    // fromHtml reports its verdict through measure and hands back the markup it kept through kept.
    MessageHtmlMeasure measure;
    QString kept;
    const std::unique_ptr<MessageDocument> document =
        MessageDocument::fromHtml(html, QFont(), &measure, &kept);
    // A document is built exactly when the measure says the HTML fits; any other verdict must give
    // none.
    FUZZ_CHECK((document != nullptr) == (measure.check == MessageHtmlCheck::Fits));
    if (!document)
        return 0;
    FUZZ_CHECK(onlyAllowed(kept));
    FUZZ_CHECK(tableDepth(document->rootFrame()) <= maxMessageTableDepth);

    // Feeding the kept markup in again must be accepted and keep it unchanged, so a second pass
    // removes nothing more.
    MessageHtmlMeasure again;
    QString keptAgain;
    FUZZ_CHECK(MessageDocument::fromHtml(kept, QFont(), &again, &keptAgain) != nullptr);
    FUZZ_CHECK(keptAgain == kept);
    return 0;
}
