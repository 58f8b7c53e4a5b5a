// A later start of the program in miniature: builds the real SingleApplication
// on the program's key and, when another instance owns the mailbox, posts every
// argument as one message. Prints "running" or "first", then one "true"/"false"
// per message. Texts given as "@N" stand for N times the letter x.
#include "singleapplication.h"

#include <cstdio>

int main(int argc, char **argv)
{
    SingleApplication app(argc, argv, QStringLiteral("KORVELIA.runguard.key"));
    std::printf("%s\n", app.alreadyRunning() ? "running" : "first");
    const QStringList args = app.arguments().mid(1);
    for (const QString &arg : args) {
        QString text = arg;
        if (arg.startsWith(QLatin1Char('@')))
            text = QString(arg.mid(1).toInt(), QLatin1Char('x'));
        std::printf("%s\n", app.sendMessage(text) ? "true" : "false");
    }
    return 0;
}
