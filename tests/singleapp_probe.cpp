// A later start of the program in miniature: builds the real SingleApplication
// on the program's key and, when another instance owns the mailbox, posts every
// argument as one message. Prints "running" or "first", then one "true"/"false"
// per message. Texts given as "@N" stand for N times the letter x; the
// argument "--poll" reads the mailbox instead and prints "polled", after one
// "message <text>" line per text it read.
//
// Every line is flushed at once: a sanitizer that ends the process at exit
// must not take the output with it.
#include "app/singleapplication.h"

#include <cstdio>

namespace {
void printLine(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}
} // namespace

// Receives what a poll reads, as the window would.
class Receiver : public QObject
{
    Q_OBJECT
public slots:
    void take(QStringList messages)
    {
        for (const QString &text : messages)
            printLine(qPrintable(QStringLiteral("message ") + text));
    }
};

int main(int argc, char **argv)
{
    SingleApplication app(argc, argv, QStringLiteral("KORVELIA.runguard.key"));
    printLine(app.alreadyRunning() ? "running" : "first");
    Receiver receiver;
    QObject::connect(&app, SIGNAL(messageAvailable(QStringList)), &receiver,
                     SLOT(take(QStringList)));
    const QStringList args = app.arguments().mid(1);
    for (const QString &arg : args) {
        if (arg == QLatin1String("--poll")) {
            app.checkForMessage();
            printLine("polled");
            continue;
        }
        QString text = arg;
        if (arg.startsWith(QLatin1Char('@')))
            text = QString(arg.mid(1).toInt(), QLatin1Char('x'));
        printLine(app.sendMessage(text) ? "true" : "false");
    }
    return 0;
}

#include "singleapp_probe.moc"
