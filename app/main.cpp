#include "platform/glintegration.h"
#include "resources/initresources.h"
#include "korvel_config.h"
#include "mainwindow/mainform.h"
#include "app/networkwarmup.h"
#include "app/singleapplication.h"

#include <QDebug>
#include <QThreadPool>

int main(int argc, char **argv)
{
    skipUnusedGlIntegration();
    SingleApplication app(argc, argv, QStringLiteral("KORVELIA.runguard.key"));
    // The global pool serves only Qt's conversions of the bundle's images,
    // split across every core: a thread each, with its own stack and
    // allocator arena, kept resident long after a few milliseconds of work.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    initResources();
    QCoreApplication::setApplicationName(QStringLiteral("KORVELIA"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvelia"));
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(korvel_config::orgDomain));
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setStartDragDistance(500);

    if (app.alreadyRunning()) {
        qDebug() << "another instance of app is exists.";
        app.sendMessage(QStringLiteral("KORVELIA.another.instance"));
        return 0;
    }

    const NetworkWarmUp warmUp;
    MainForm window(argc, argv);
    QObject::connect(&app, SIGNAL(messageAvailable(QStringList)), &window,
                     SLOT(ReceiveMessageFromOtherInstance(QStringList)));
    window.move(centredOnDefaultScreen(window.size()));
    window.show();
    return app.exec();
}
