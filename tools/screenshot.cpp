// Screenshots of the main window's pages, of its controls under the mouse and
// of the open side panel, taken from the screen as the user sees them (run
// under an X server, for example xvfb-run, with QT_FONT_DPI for the DPI):
// korvel_screenshot <folder> [<configuration file>]
// or, of another program's first window on an otherwise empty screen (black,
// as a bare X server's is), once it has settled:
// korvel_screenshot --window <file> [<seconds to wait, 120 by default>]
// With a configuration file the window starts on it, without a download, so
// that two runs show the same controls enabled.
// Then the login page again after the side-panel button has blinked with a
// field focused ("blinked.png") and after a message dialog closed over the
// window ("dialog-closed.png"): both must look like page0.png.
// Or the message dialog itself, with the built-in update message
// ("message-update.png") and with a message of every tag and attribute a
// message may use ("message-tags.png"), as the end step shows them:
// korvel_screenshot --message <folder>
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "mainwindow/tabswidget.h"
#include "resources/initresources.h"
#include "widgets/anonform.h"
#include "widgets/clickablelabel.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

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

// The screen with the mouse resting on the named child, at its centre unless
// a point of its own is given.
bool shootHovered(QWidget *window, const char *child, const QRect &area, const QString &path,
                  QPoint at = QPoint(-1, -1))
{
    auto *widget = window->findChild<QWidget *>(QLatin1String(child));
    if (!widget) {
        std::printf("FAILED no %s\n", child);
        return false;
    }
    QCursor::setPos(widget->mapToGlobal(at.x() < 0 ? widget->rect().center() : at));
    const bool saved = shoot(area, path);
    QCursor::setPos(0, 0);
    return saved;
}

// The smallest rectangle holding every pixel that is not the empty screen's black.
QRect drawnArea(const QImage &screen)
{
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xffffff) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Waits for a window to show up and keep its place and size for a second
// (a blinking text cursor changes pixels, not the area), then saves it.
int shootFirstWindow(const QString &path, int seconds)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QElapsedTimer clock;
    clock.start();
    QRect last;
    int steady = 0;
    while (clock.elapsed() < seconds * 1000LL) {
        settle(250);
        const QImage shot = screen->grabWindow(0).toImage();
        const QRect area = drawnArea(shot);
        steady = !area.isEmpty() && area == last ? steady + 1 : 0;
        last = area;
        if (steady < 4)
            continue;
        const bool saved = shot.copy(area).save(path, "PNG");
        std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
        return saved ? 0 : 1;
    }
    std::printf("FAILED no window within %d s\n", seconds);
    return 1;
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

QString builtInUpdateMessage()
{
    QFile file(QStringLiteral(":/config2.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    return QString::fromUtf8(
        QByteArray::fromBase64(config.value(QStringLiteral("verMsg")).toString().toLatin1()));
}

QString smallPictureUrl()
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xc0));
    image.setPixelColor(3, 3, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Every tag, attribute and style declaration a message may use.
QString everyTagMessage()
{
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"></head>"
               "<body style=\"font-family:'Tahoma'; font-size:9pt; font-weight:400;\">"
               "<h1>Заголовок 1</h1><h2>Заголовок 2</h2><h3>Заголовок 3</h3>"
               "<h4>Заголовок 4</h4><h5>Заголовок 5</h5><h6>Заголовок 6</h6>"
               "<p align=\"center\" style=\"margin-top:8px; margin-bottom:12px; color:#ff8a00; "
               "font-size:12pt; font-weight:600;\">Центр <b>жирный</b> <i>наклонный</i> "
               "<u>подчёркнутый</u><br>вторая строка</p>"
               "<div style=\"margin-left:20px; text-indent:10px; background-color:#eeeeee;\">"
               "Блок <span style=\"color:#0057ae; font-style:italic; text-decoration:underline;\">"
               "отрезок</span> <span style=\"vertical-align:super; font-size:7pt;\">верх</span> "
               "<span style=\"font-family:'Courier New'; font-weight:bold;\">моно</span></div>"
               "<p><font color=\"#c00000\" size=\"4\" face=\"Verdana\">шрифт</font> "
               "<font size=\"2\">мелкий</font> <a href=\"https://korvelia.example/\">ссылка</a> "
               "<a href=\"mailto:support@korvelia.example\">почта</a></p>"
               "<center>По центру</center><hr>"
               "<ul><li>первый</li><li>второй</li></ul><ol><li>один</li><li>два</li></ol>"
               "<table align=\"center\" border=\"1\" cellspacing=\"2\" cellpadding=\"3\" "
               "width=\"300\"><tr><th colspan=\"2\">Шапка</th></tr>"
               "<tr><td width=\"40\" height=\"30\" style=\"vertical-align:middle; padding:4px;\">"
               "<img src=\"%1\"></td><td align=\"right\">справа "
               "<img src=\"%1\" width=\"32\" height=\"24\"></td></tr>"
               "<tr><td rowspan=\"1\"><img src=\":/img/icon.add.png\"></td>"
               "<td style=\"text-align:center; padding-left:6px;\">ячейка</td></tr></table>"
               "</body></html>")
        .arg(smallPictureUrl());
}

// The message dialog as showHtml shows it, taken from the screen.
bool shootMessage(const QString &html, const QString &path)
{
    bool ok = false;
    QTimer::singleShot(600, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        ok = shoot(dialog->frameGeometry(), path);
        dialog->close();
    });
    AnonForm::showHtml(nullptr, html);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--window") {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        return shootFirstWindow(QString::fromLocal8Bit(argv[2]),
                                argc > 3 ? std::atoi(argv[3]) : 120);
    }
    initResources();
    if (argc > 2 && QByteArray(argv[1]) == "--message") {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(folder);
        QCursor::setPos(0, 0);
        bool ok =
            shootMessage(builtInUpdateMessage(), folder + QStringLiteral("/message-update.png"));
        ok &= shootMessage(everyTagMessage(), folder + QStringLiteral("/message-tags.png"));
        return ok ? 0 : 1;
    }
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    QByteArray config = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    char program[] = "korvel_screenshot", option[] = "--config";
    char *arguments[] = {program, option, config.data(), nullptr};
    MainForm window(config.isEmpty() ? 0 : 3, config.isEmpty() ? nullptr : arguments);
    window.move(40, 40);
    QCursor::setPos(0, 0);
    auto *tabs = window.findChild<TabsWidget *>();
    auto *pages = window.findChild<QWidget *>(QStringLiteral("stackedWidget"));
    bool ok = true;
    for (int page = 0; page < 3; ++page) {
        tabs->setCurrentIndex(page);
        pages->setProperty("currentIndex", page);
        tabs->update();
        ok &= shoot(window.frameGeometry(), QStringLiteral("%1/page%2.png").arg(folder).arg(page));
    }

    const char *const hovered[] = {"labMinimize", "labClose", "labRightButton", "btConnect",
                                   "labCheck"};
    tabs->setCurrentIndex(0);
    pages->setProperty("currentIndex", 0);
    for (const char *child : hovered)
        ok &= shootHovered(&window, child, window.frameGeometry(),
                           QStringLiteral("%1/hover.%2.png").arg(folder, QLatin1String(child)));
    tabs->setCurrentIndex(2);
    pages->setProperty("currentIndex", 2);
    ok &= shootHovered(&window, "niceList", window.frameGeometry(),
                       QStringLiteral("%1/hover.niceList.png").arg(folder), QPoint(60, 12));
    tabs->setCurrentIndex(1);
    pages->setProperty("currentIndex", 1);
    ok &= shootHovered(&window, "btConnect_2", window.frameGeometry(),
                       QStringLiteral("%1/hover.btConnect_2.png").arg(folder));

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
    QMetaObject::invokeMethod(&window, "on_labRightButton_clicked");
    ok &= shoot(window.frameGeometry().united(panel->frameGeometry()),
                QStringLiteral("%1/panel.png").arg(folder));
    for (const char *child : {"labUp", "labDown", "labSite"})
        ok &=
            shootHovered(panel, child, window.frameGeometry().united(panel->frameGeometry()),
                         QStringLiteral("%1/panel.hover.%2.png").arg(folder, QLatin1String(child)));
    ok &= shootHovered(&window, "labRightButton",
                       window.frameGeometry().united(panel->frameGeometry()),
                       QStringLiteral("%1/panel.hover.labRightButton.png").arg(folder));
    return ok ? 0 : 1;
}
