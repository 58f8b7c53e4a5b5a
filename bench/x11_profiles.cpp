// Start-up with a long profile list under a real X server: the real program
// from exec to the first MapNotify of its window, and its resident memory two
// seconds after it, with the last page ПРОФИЛИ (tabIndex 2) and a stored list
// at the bound, against the same start with the 2 demo profiles; the start on
// the first page with the list at the bound beside them for comparison. Runs
// interleaved, each in a fresh home folder holding its prepared settings file.
// Usage: bench_x11_profiles <runs> <program>
#include "core/profilestore.h"
#include "launch.h"
#include "medianclock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>
// After Qt's headers: Xlib defines Bool, which qmetatype.h declares too.
#include "x11window.h"

namespace {

// The configuration request goes to a closed port, as in the other start-up figures.
const char configHost[] = "https://127.0.0.1:9/dovave/";

struct Case
{
    const char *what;
    QByteArray ini; // the settings file the start finds
    std::vector<double> ms, rssMiB;
};

QByteArray settingsFile(const QList<ConnInfo> &profiles, int tabIndex)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/korvelrdp.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("host"), QLatin1String(configHost));
        settings.setValue(QStringLiteral("tabIndex"), tabIndex);
        settings.setValue(QStringLiteral("demoCreated"), true);
        settings.setValue(QStringLiteral("conns"), encodeConns(profiles, {0, 1}));
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<ConnInfo> sampleProfiles(int count)
{
    QRandomGenerator random(200);
    QList<ConnInfo> profiles;
    for (int n = 0; n < count; ++n)
        profiles << sampleProfile(n, random, QStringLiteral("abcdefghijkXYZ0123456789!%"));
    return profiles;
}

bool runOnce(Display *display, const std::string &program, Case &c)
{
    QTemporaryDir sandbox;
    const std::string root = QFile::encodeName(sandbox.path()).toStdString();
    mkdir((root + "/home").c_str(), 0700);
    mkdir((root + "/tmp").c_str(), 0700);
    std::ofstream(root + "/home/korvelrdp.ini", std::ios::binary)
        .write(c.ini.constData(), c.ini.size());
    XSync(display, True);
    const long long start = monotonicNs();
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/tmp").c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    Window window = None;
    long long mapped = -1;
    while (mapped < 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect &&
            windowPid(display, event.xmap.window) == child) {
            mapped = monotonicNs();
            window = event.xmap.window;
        }
    }
    usleep(2000000);
    const double rss = residentMiB(child).total;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    waitForDestroy(display, window);
    c.ms.push_back(double(mapped - start) / 1e6);
    c.rssMiB.push_back(rss);
    return rss > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <runs> <program>\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string program = argv[2];
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const QList<ConnInfo> full = sampleProfiles(maxProfiles);
    Case cases[] = {{"the 2 demo profiles, ПРОФИЛИ page", settingsFile(demoProfiles(), 2), {}, {}},
                    {"a list at the bound, ПРОФИЛИ page", settingsFile(full, 2), {}, {}},
                    {"a list at the bound, first page", settingsFile(full, 0), {}, {}}};
    const int warmup = 2;
    for (int i = 0; i < warmup + runs; ++i) {
        for (Case &c : cases) {
            if (!runOnce(display, program, c)) {
                std::fprintf(stderr, "a start with %s failed\n", c.what);
                return 1;
            }
            if (i < warmup) {
                c.ms.clear();
                c.rssMiB.clear();
            }
        }
    }
    XCloseDisplay(display);
    const Case &floor = cases[0];
    const double timeTarget = 3.0, memoryTarget = 1.5;
    for (const Case &c : cases) {
        const double timeRatio = median(c.ms) / median(floor.ms);
        const double memoryRatio = median(c.rssMiB) / median(floor.rssMiB);
        std::printf("X11 start-up with %s: mapped after %.1f ms (ratio %.3f), resident %.1f MiB "
                    "(ratio %.3f) vs %s",
                    c.what, median(c.ms), timeRatio, median(c.rssMiB), memoryRatio, floor.what);
        if (&c == &cases[1])
            std::printf(": time target <= %.1f %s, memory target <= %.1f %s", timeTarget,
                        timeRatio <= timeTarget ? "PASS" : "FAIL", memoryTarget,
                        memoryRatio <= memoryTarget ? "PASS" : "FAIL");
        std::printf(" (the bound is %d profiles)\n", maxProfiles);
    }
    return 0;
}
