// A click on the connect button of the server page until the stand-in client
// has been started (fields read, password protected, connection file written,
// client started detached), against QProcess::startDetached of the same
// stand-in on the same kind of file alone; and the client's own detached
// start against that.
#include "core/connectionfile.h"
#include "resources/initresources.h"
#include "mainwindow/mainform.h"
#include "medianclock.h"
#include "platform/processlaunch.h"
#include "core/settingsmap.h"
#include "mainwindow/tabswidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// The stand-in does what the tests' does: it keeps a copy of its file.
bool installStandIn(const QString &folder)
{
    const QString script = folder + QStringLiteral("/mstsc.exe");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("#!/bin/sh\ncp -- \"$1\" \"$0.copy\" 2>/dev/null\n") < 0)
        return false;
    file.close();
    return QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

template <typename T> T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initResources();
    qInstallMessageHandler(quiet);
    QTemporaryDir folder;
    if (!folder.isValid() || !installStandIn(folder.path()))
        return 1;
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + qgetenv("PATH"));
    qputenv("TMPDIR", QFile::encodeName(folder.filePath(QStringLiteral("tmp"))));
    QDir().mkpath(folder.filePath(QStringLiteral("tmp")));

    MainForm window(0, nullptr);
    auto *connect = child<QPushButton>(&window, "btConnect_2");
    if (!connect)
        return 1;
    child<QLineEdit>(&window, "edHost")->setText(QStringLiteral("srv7.korvelia.example:9991"));
    child<QLineEdit>(&window, "edLogin_2")->setText(QStringLiteral("KORV\\pilot"));
    child<QLineEdit>(&window, "edPassword_2")->setText(QStringLiteral("Pilot_Entry728"));
    connect->setEnabled(true); // as the configuration's end step does
    window.findChild<TabsWidget *>()->setCurrentIndex(1);

    // The floor starts the same stand-in on a file of the same size.
    QFile fixture(QStringLiteral(KORVEL_TEST_DATA_DIR "/desktop-template.rdp"));
    SettingsMap map;
    if (!fixture.open(QIODevice::ReadOnly) || !parseRdpSettings(fixture.readAll(), map))
        return 1;
    const QString fixedFile = writeConnectionFile(map, QStringLiteral("floor"));
    int failures = 0;
    const auto libraryStart = [&] {
        if (!QProcess::startDetached(QStringLiteral("mstsc.exe"), QStringList{fixedFile}))
            ++failures;
    };
    const auto ownStart = [&] {
        std::uint32_t error = 0;
        if (!startDetachedProcess(u"mstsc.exe", {fixedFile.toStdU16String()}, error))
            ++failures;
    };
    const MedianPair click = medianPair(101, [&] { connect->click(); }, libraryStart);
    const MedianPair start = medianPair(101, ownStart, libraryStart);
    // Each click ends with the window out of the way: hidden to the tray, or
    // minimised where there is no tray (as offscreen).
    if (failures || (window.isVisible() && !window.isMinimized())) {
        std::fprintf(stderr, "bench_connect: %d failed starts, window still shown: %d\n", failures,
                     int(window.isVisible() && !window.isMinimized()));
        return 1;
    }
    std::printf("connect click until the client is started: %.2f x QProcess::startDetached alone "
                "(target <= 1.3; %.0f us, floor %.0f us)\n",
                click.subject / click.floor, click.subject / 1000.0, click.floor / 1000.0);
    std::printf("the client's own detached start: %.2f x QProcess::startDetached "
                "(%.0f us, floor %.0f us)\n",
                start.subject / start.floor, start.subject / 1000.0, start.floor / 1000.0);
    return 0;
}
