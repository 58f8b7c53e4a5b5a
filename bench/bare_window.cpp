// The floor of the start-up figures: a bare Qt program that shows a frameless
// window of the main window's size with the program's 256 x 256 window icon
// and makes a tray icon (hidden, as the real one is until a session starts).
// Like the real window it is a class of its own, so the preloaded
// quit-on-show hook sees both shown the same way.
#include "resources/initresources.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

class BareWindow : public QWidget
{
public:
    BareWindow() : QWidget(nullptr, Qt::FramelessWindowHint) { setFixedSize(330, 392); }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initResources();
    const QIcon icon(QPixmap(QStringLiteral(":/img/ICON.png"), "PNG"));
    QApplication::setWindowIcon(icon);
    BareWindow window;
    QSystemTrayIcon tray(icon, &window);
    window.show();
    return app.exec();
}
