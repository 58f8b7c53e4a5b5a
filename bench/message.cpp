// The message dialog's window thread on hostile messages: the processor time
// of AnonForm::showHtml until the dialog has been laid out, shown and painted
// and is closed, for the worst message within the bounds (every kept feature
// at its bound), the worst markup for the parser, and the hostile ones that
// went past the earlier gates, against the built-in update message. Target:
// none keeps the window's thread busy for more than a second.
#include "resources/initresources.h"
#include "widgets/anonform.h"
#include "widgets/messagedocument.h"
#include "widgets/messagehtml.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The reason of the last message shown as plain text.
QString sPlainTextReason;

// Drops every log line. A line that starts with the plain-text prefix is kept as sPlainTextReason,
// minus the prefix, so main can say why a case was shown as plain text. If a case logs several
// such lines, the last one wins.
void quiet(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QString prefix = QStringLiteral("message shown as plain text: ");
    if (message.startsWith(prefix))
        sPlainTextReason = message.mid(prefix.size());
}

QString repeated(const QString &block, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += block;
    return text;
}

// CLOCK_THREAD_CPUTIME_ID counts only this thread's processor time, so idle waits in the event
// loop or on the X server are left out. For example, 2 s and 500000 ns give 2000.5 ms.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The processor time of one showing of html: laid out, shown, painted, closed.
double showOnce(const QString &html)
{
    // The zero timer is queued before showHtml and fires from the event loop that runs while the
    // modal dialog is up. It grabs the text browser's viewport to force a paint, then calls
    // done(0) so the showHtml call can come back.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<AnonForm *>(QApplication::activeModalWidget());
        // With no active modal AnonForm, the timer leaves everything as it is.
        if (!form)
            return;
        if (auto *browser = form->findChild<QTextBrowser *>(QStringLiteral("textBrowser")))
            browser->viewport()->grab();
        form->done(0);
    });
    const double start = threadMilliseconds();
    AnonForm::showHtml(nullptr, html);
    return threadMilliseconds() - start;
}

// Sorts the runs and takes the element at size / 2. With 3 runs that is index 1; with 21 it is
// index 10. With an even count it is the upper of the two middle values.
double median(const QString &html, int runs)
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i)
        times << showOnce(html);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Reads the "verMsg" field of the built-in config resource as base64 and decodes it as UTF-8. An
// unreadable resource or a missing field gives an empty string, which main treats as failure.
QString builtInUpdateMessage()
{
    QFile file(QStringLiteral(":/config2.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    return QString::fromUtf8(
        QByteArray::fromBase64(config.value(QStringLiteral("verMsg")).toString().toLatin1()));
}

// Puts depth opening sequences before inner and depth closing ones after, so the nesting stays
// balanced. Depth 2 gives two one-cell tables of width 1, one inside the other.
QString inNarrowTables(int depth, const QString &inner)
{
    return repeated(QStringLiteral("<table width=1><tr><td>"), depth) + inner +
           repeated(QStringLiteral("</td></tr></table>"), depth);
}

// Makes a side by side one-bit image that is all zero except pixel (n, 0), and returns it as a PNG
// data URL. Each n gives different bytes, so n = 0 and n = 1 yield two distinct pictures.
QString monoPictureUrl(int side, int n = 0)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0);
    image.setPixel(n, 0, 1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

struct Case
{
    const char *name;
    QString html;
};

// Every kept feature at its bound: tables 4 deep and 1 pixel wide holding
// the longest words and text, 31 more fonts, a grid of the most cells (with
// the 4 of the narrow tables), two
// of the largest pictures drawn at the most pixels and 62 more tags of them.
QString worstWithinBounds()
{
    QString fonts;
    for (int n = 0; n < maxMessageFonts - 1; ++n)
        fonts += QStringLiteral("<span style=\"font-size:%1px; font-family:'DejaVu Sans'; "
                                "color:#ff8a00; margin-left:40px\">aaaaaaa</span> ")
                     .arg(8 + n);
    const QString longestWord(maxMessageWordLength, QLatin1Char('w'));
    const QString longWords = repeated(longestWord + QLatin1Char(' '), 3);
    // Each of the 4 rows spans 31 × 32 + 31 = 1023 columns.
    const QString cells =
        QStringLiteral("<table border=16 cellspacing=16 cellpadding=16>") +
        repeated(QStringLiteral("<tr>") +
                     repeated(QStringLiteral("<td colspan=32 style=\"padding:40px\">a</td>"), 31) +
                     QStringLiteral("<td colspan=31>a</td>") + QStringLiteral("</tr>"),
                 4) +
        QStringLiteral("</table>");
    QString pictures;
    // n = 0 and n = 1 make the two large pictures differ from each other.
    for (int n = 0; n < 2; ++n)
        pictures +=
            QStringLiteral("<img width=2048 height=2040 src=\"%1\">").arg(monoPictureUrl(2048, n));
    // Each small tag gets a distinct #n fragment, so no two src strings are equal even though only
    // two images are used.
    for (int n = 0; n < maxMessagePictures - 2; ++n)
        pictures += QStringLiteral("<img width=1 height=1 src=\"%1#%2\">")
                        .arg(monoPictureUrl(2048, n % 2))
                        .arg(n);
    // used approximates the text the other parts already take. The rest is filled with 8-character
    // "aaaaaaa " blocks, one block fewer than fits. For example, 1000 characters left gives 124
    // blocks, which is 992 characters.
    const int used = fonts.size() / 4 + longWords.size() + 4 * 32 + 64;
    const QString shortWords =
        repeated(QStringLiteral("aaaaaaa "), (maxMessageTextLength - used) / 8 - 1);
    return inNarrowTables(maxMessageTableDepth, fonts + longWords + shortWords) + cells + pictures;
}

QVector<Case> hostileCases()
{
    const QString mono = monoPictureUrl(2048);
    QString sizes;
    // Builds 1000 spans with font sizes from 1500 px through 2499 px, each over the same seven
    // characters.
    for (int n = 1500; n < 2500; ++n)
        sizes +=
            QStringLiteral(
                "<span style=\"font-size:%1px\">\u9F98\u9F8D\u9F96\u9F97\u9F95\u9F93\u9F92</span> ")
                .arg(n);
    // Sizes come from maxMessageHtmlLength divided by the length of the repeated block: "<p>" has
    // 3 characters and "<b><i></b></i>" has 14, so each case comes to about that many characters.
    // "(refused)" is only part of the name. The printed line shows whether the case really fell
    // back to plain text.
    return {
        {"every kept feature at its bound", worstWithinBounds()},
        {"a million bytes of <p> (refused)",
         repeated(QStringLiteral("<p>"), maxMessageHtmlLength / 3)},
        {"a million bytes of <b><i></b></i> (refused)",
         repeated(QStringLiteral("<b><i></b></i>"), maxMessageHtmlLength / 14)},
        {"a million bytes of open spans and stray end tags (refused)",
         repeated(QStringLiteral("<span>"), maxMessageHtmlLength / 12) +
             repeated(QStringLiteral("</i>"), maxMessageHtmlLength / 8)},
        {"a million bytes of open <b> (refused)",
         repeated(QStringLiteral("<b>"), maxMessageHtmlLength / 3)},
        {"a million bytes of attributes without values (refused)",
         QStringLiteral("<p") + repeated(QStringLiteral(" a"), maxMessageHtmlLength / 2 - 2)},
        {"descendant selector over 1995 nested spans (refused)",
         QStringLiteral("<style>q span{color:red}</style>") +
             repeated(QStringLiteral("<span>"), 1995) + QStringLiteral("x")},
        {"background picture by style sheet under 400 spans",
         QStringLiteral("<style>span{background-image:url(") + mono + QStringLiteral(")}</style>") +
             repeated(QStringLiteral("<span>x</span>"), 400)},
        {"64 pictures of 2048 x 2048 without sizes (refused)",
         repeated(QStringLiteral("<img src=\"") + mono + QStringLiteral("\">"), 64)},
        {"1000 font sizes over Han characters", sizes},
        {"16 words of 4096 in a table 1 pixel wide (refused)",
         inNarrowTables(1, repeated(QString(4096, QLatin1Char('w')) + QLatin1Char(' '), 16))},
        {"2000 nested blocks (refused)",
         repeated(QStringLiteral("<div>"), 1999) + QStringLiteral("x")},
    };
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initResources();
    qInstallMessageHandler(quiet);
    const QString floorHtml = builtInUpdateMessage();
    // An empty update message means there is no floor to compare against.
    if (floorHtml.isEmpty())
        return 1;
    // These five showings are warm-up, and their median is discarded.
    median(floorHtml, 5);
    const double floor = median(floorHtml, 21);
    double worst = 0;
    const char *worstName = "";
    for (const Case &hostile : hostileCases()) {
        // Cleared so each printed line carries only its own case's reason.
        sPlainTextReason.clear();
        const double time = median(hostile.html, 3);
        // The qPrintable pointer stays valid for the printf because its temporary lives to the end
        // of the statement.
        std::printf("message %-62s %8.1f ms, ratio %7.1f to the update message; %s\n", hostile.name,
                    time, time / floor,
                    sPlainTextReason.isEmpty()
                        ? "shown"
                        : qPrintable(QStringLiteral("as plain text: ") + sPlainTextReason));
        // The strict comparison keeps the first case when two tie. If every time is zero,
        // worstName stays empty.
        if (time > worst) {
            worst = time;
            worstName = hostile.name;
        }
    }
    std::printf("message worst case, %s: %.1f ms of the window's thread (target <= 1000 ms); "
                "the built-in update message %.1f ms\n",
                worstName, worst, floor);
    return 0;
}
