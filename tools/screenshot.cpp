// Screenshots of the main window's pages and of the open side panel, taken
// from the screen as the user sees them (run under an X server, for example
// xvfb-run, with QT_FONT_DPI for the DPI): korvel_screenshot <folder>
// Then the login page again after the side-panel button has blinked with a
// field focused ("blinked.png") and after a message dialog closed over the
// window ("dialog-closed.png"): both must look like page0.png.
#include "anonform.h"
#include "clickablelabel.h"
#include "initresources.h"
#include "mainform.h"
#include "manualsform.h"
#include "tabswidget.h"

#include <QLineEdit>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, SLOT(quit()));
    loop.exec();
}

bool shoot(const QRect &area, const QString &path)
{
    settle();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    const bool saved = shot.save(path, "PNG");
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

void feedPanel(ManualsForm *panel)
{
    panel->setSiteUrl(QStringLiteral("https://korvelia.example/"));
    panel->clearGroups();
    panel->addGroup(0, QStringLiteral("Начало работы"),
                    {QStringLiteral("Как подключиться к 1С"), QStringLiteral("Тарифы и оплата"),
                     QStringLiteral("Обмен файлами с сервером")},
                    {QStringLiteral("https://korvelia.example/a"),
                     QStringLiteral("https://korvelia.example/b"),
                     QStringLiteral("https://korvelia.example/c")});
    panel->addGroup(
        0, QStringLiteral("Вопросы"),
        {QStringLiteral("Печать из удалённого приложения"), QStringLiteral("Резервные копии базы")},
        {QStringLiteral("https://korvelia.example/d"),
         QStringLiteral("https://korvelia.example/e")});
    panel->reCreate();
    panel->connTypeChanged(0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initResources();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    MainForm window(0, nullptr);
    window.move(40, 40);
    auto *tabs = window.findChild<TabsWidget *>();
    auto *pages = window.findChild<QWidget *>(QStringLiteral("stackedWidget"));
    bool ok = true;
    for (int page = 0; page < 3; ++page) {
        tabs->setCurrentIndex(page);
        pages->setProperty("currentIndex", page);
        tabs->update();
        ok &= shoot(window.frameGeometry(), QStringLiteral("%1/page%2.png").arg(folder).arg(page));
    }

    tabs->setCurrentIndex(0);
    pages->setProperty("currentIndex", 0);
    tabs->update();
    // The text cursor of a focused field blinks while the button does: two
    // small updates in one frame.
    window.activateWindow();
    window.findChild<QLineEdit *>(QStringLiteral("edLogin"))->setFocus();
    window.findChild<ClickableLabelAnimated *>(QStringLiteral("labRightButton"))
        ->playHoveredAnim(7);
    settle(4600);
    ok &= shoot(window.frameGeometry(), QStringLiteral("%1/blinked.png").arg(folder));

    // A message dialog over the window, closed after a while.
    QTimer::singleShot(600, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    AnonForm::showHtml(&window, QStringLiteral("<p>Плановые работы на серверах.</p>"));
    ok &= shoot(window.frameGeometry(), QStringLiteral("%1/dialog-closed.png").arg(folder));

    auto *panel = window.findChild<ManualsForm *>();
    feedPanel(panel);
    panel->show();
    ok &= shoot(window.frameGeometry().united(panel->frameGeometry()),
                QStringLiteral("%1/panel.png").arg(folder));
    return ok ? 0 : 1;
}
