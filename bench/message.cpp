// The message dialog's window thread on hostile messages: the processor time
// of AnonForm::showHtml until the dialog has been laid out, shown and painted
// and is closed, for the worst messages within the bounds and the hostile ones
// beyond them, against the built-in update message. Target: none keeps the
// window's thread busy for more than a second.
#include "widgets/anonform.h"
#include "resources/initresources.h"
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

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The processor time of one showing of html: laid out, shown, painted, closed.
double showOnce(const QString &html)
{
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<AnonForm *>(QApplication::activeModalWidget());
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

double median(const QString &html, int runs)
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i)
        times << showOnce(html);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString builtInUpdateMessage()
{
    QFile file(QStringLiteral(":/config2.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    return QString::fromUtf8(
        QByteArray::fromBase64(config.value(QStringLiteral("verMsg")).toString().toLatin1()));
}

QString inNarrowTables(int depth, const QString &inner)
{
    return repeated("<table width=1><tr><td>", depth) + inner +
           repeated("</td></tr></table>", depth);
}

QString pictureUrl(int side, int n)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixelColor(0, 0, QColor(n, n, n));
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

QVector<Case> hostileCases()
{
    const QString longestWord(maxMessageWordLength, QLatin1Char('w'));
    // Three runs of the longest word take most of the breaking bound; short words the rest.
    const QString longWords = repeated(longestWord + " ", 3);
    const QString shortWords =
        repeated("aaaaaaa ", (maxMessageTextLength - longWords.size()) / 8 - 1);
    QString pictures;
    for (int n = 0; n < 2; ++n)
        pictures += QStringLiteral("<img src=\"%1\">").arg(pictureUrl(2048, n));
    QString references;
    // As many addresses of them as the markup's length allows.
    for (int n = 0; n < 38; ++n)
        references += QStringLiteral("<img width=\"4\" height=\"4\" src=\"%1#%2\">")
                          .arg(pictureUrl(2048, n % 2))
                          .arg(n);
    return {
        {"16 words of 4096 in a table 1 pixel wide (refused)",
         inNarrowTables(1, repeated(QString(4096, QLatin1Char('w')) + " ", 16))},
        {"tables reopened in their cells, 25 times (refused)",
         repeated("<table><td></table><td>", 25) + "x"},
        {"rows padded to the widest, 300 x 601 (refused)",
         "<table><tr>" + repeated("<td>", 300) + repeated("<tr><td>x", 600) + "</table>"},
        {"the longest text and words in 4 tables 1 pixel wide",
         inNarrowTables(maxMessageTableDepth, longWords + shortWords)},
        {"the longest text of 1-letter words in 4 tables 1 pixel wide",
         inNarrowTables(maxMessageTableDepth, repeated("a ", maxMessageTextLength / 2 - 64))},
        {"the longest text in 250 cells 1 pixel wide",
         "<table width=1><tr>" + repeated("<td>" + repeated("aaaaaaa ", 8) + "</td>", 250) +
             "</tr></table>"},
        {"2000 nested blocks", repeated("<div>", maxMessageTags - 1) + "x"},
        {"2000 nested lists", repeated("<ul>", maxMessageTags - 1) + repeated("aaaaaaa ", 1000)},
        {"the most blocks", "<pre>" + repeated("a\n", maxMessageBlocks - 1) + "b</pre>"},
        {"2 of the largest pictures at 40 addresses", pictures + references},
        {"a word as long as the plain text (refused)", QString(200000, QLatin1Char('z'))},
    };
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initResources();
    qInstallMessageHandler(quiet);
    const QString floorHtml = builtInUpdateMessage();
    if (floorHtml.isEmpty())
        return 1;
    median(floorHtml, 5);
    const double floor = median(floorHtml, 21);
    double worst = 0;
    const char *worstName = "";
    for (const Case &hostile : hostileCases()) {
        sPlainTextReason.clear();
        const double time = median(hostile.html, 3);
        std::printf("message %-62s %8.1f ms, ratio %7.1f to the update message; %s\n",
                    hostile.name, time, time / floor,
                    sPlainTextReason.isEmpty()
                        ? "shown"
                        : qPrintable("as plain text: " + sPlainTextReason));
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
