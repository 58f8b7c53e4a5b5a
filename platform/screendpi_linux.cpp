#include "platform/screendpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

int screenLogicalDpi()
{
    // Without a GUI application there is no screen to ask.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 0;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    return qRound(screen->logicalDotsPerInchX());
}
