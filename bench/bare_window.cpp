// The floor of the start-up figure: a bare Qt program that shows a window of
// the main window's size. Like the real window it is a class of its own, so
// the preloaded quit-on-show hook sees both shown the same way.
#include <QApplication>
#include <QWidget>

class BareWindow : public QWidget
{
public:
    BareWindow() : QWidget(nullptr, Qt::FramelessWindowHint) { setFixedSize(330, 392); }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return app.exec();
}
