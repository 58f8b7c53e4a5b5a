// Prints the X visual depth of the translucent tariff chooser, made as the
// program makes it (after its start-up step on the GL integration): 32 means
// it keeps its alpha channel.
#include "platform/glintegration.h"
#include "resources/initresources.h"
#include "widgets/popupwidget.h"

#include <QApplication>
#include <QLabel>
#include <X11/Xlib.h>
#include <cstdio>

int main(int argc, char **argv)
{
    skipUnusedGlIntegration();
    QApplication app(argc, argv);
    initResources();
    QWidget window;
    auto *anchor = new QLabel(&window);
    anchor->setGeometry(10, 10, 105, 35);
    window.resize(200, 200);
    window.show();
    PopUpWidget chooser(anchor, {QStringLiteral("cb.app"), QStringLiteral("cb.rdp")},
                        {QStringLiteral("A"), QStringLiteral("B")});
    chooser.triggerClick();
    QApplication::processEvents();

    Display *display = XOpenDisplay(nullptr);
    XWindowAttributes attributes{};
    if (!display || !XGetWindowAttributes(display, Window(chooser.winId()), &attributes)) {
        std::fprintf(stderr, "cannot read the chooser's window\n");
        return 1;
    }
    std::printf("tariff chooser under X11 (GL integration \"%s\"): visual depth %d "
                "(target 32)\n",
                qgetenv("QT_XCB_GL_INTEGRATION").constData(), attributes.depth);
    XCloseDisplay(display);
    return attributes.depth == 32 ? 0 : 1;
}
