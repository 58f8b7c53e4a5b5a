// The like-for-like floor of the X11 start-up figure: what any Qt Widgets
// client of this kind must do before its window is up. OpenGL integration
// off (as the client sets it), the window icon and a hidden tray icon, one
// label of text in a frameless window of the main window's size, and the
// client's configuration request, an https GET, sent before the event loop.
// The address comes from KORVEL_BENCH_CONFIG_URL (bench/run gives both
// programs the same closed loopback port). With KORVEL_BENCH_NO_REQUEST set
// it makes no network manager and sends nothing: the floor of a window that
// does not wait for the network.
#include "floorrequest.h"
#include "platform/glintegration.h"
#include "resources/initresources.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QScopedPointer>
#include <QSystemTrayIcon>
#include <QWidget>

class FloorWindow : public QWidget
{
public:
    FloorWindow() : QWidget(nullptr, Qt::FramelessWindowHint), mLabel(this)
    {
        setFixedSize(330, 392);
        mLabel.setText(QStringLiteral("Личный кабинет"));
        mLabel.move(64, 362);
    }

private:
    QLabel mLabel;
};

int main(int argc, char **argv)
{
    skipUnusedGlIntegration();
    QApplication app(argc, argv);
    initResources();
    const QIcon icon(QPixmap(QStringLiteral(":/img/ICON.png"), "PNG"));
    QApplication::setWindowIcon(icon);
    FloorWindow window;
    QSystemTrayIcon tray(icon, &window);
    QScopedPointer<QNetworkAccessManager> network;
    if (!qEnvironmentVariableIsSet("KORVEL_BENCH_NO_REQUEST")) {
        network.reset(new QNetworkAccessManager);
        sendRequest(network.data());
    }
    window.show();
    return app.exec();
}
