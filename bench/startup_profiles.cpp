// Start-up with a long profile list: the real program from exec to its first
// shown window with 200 stored profiles, with a list at the bound of what a
// load takes, and with a crafted list far beyond it, each against the same
// program with the two demo profiles stored; runs interleaved, each in a
// prepared home folder.
#include "korvel_config.h"
#include "launch.h"
#include "medianclock.h"
#include "core/profilestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

// A crafted list far beyond the bound: the smallest records that still
// make rows, each of its own login.
constexpr int craftedCount = 100000;

// One start of the program with home as its home folder.
long long startWithHome(const QString &home)
{
    const QByteArray path = QFile::encodeName(home);
    return timeToWindow({KORVEL_BENCH_HOOK, KORVEL_BINARY_PATH, path.constData(), true});
}

// A home folder whose settings file holds profiles, as a later start finds it.
void prepareHome(const QString &home, const QList<ConnInfo> &profiles)
{
    QSettings settings(home + QStringLiteral("/korvelrdp.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("demoCreated"), true);
    settings.setValue(QStringLiteral("conns"), encodeConns(profiles, {0, 1}));
}

QList<ConnInfo> sampleProfiles(int count)
{
    QRandomGenerator random(200);
    QList<ConnInfo> profiles;
    for (int n = 0; n < count; ++n)
        profiles << sampleProfile(n, random, QStringLiteral("abcdefghijkXYZ0123456789!%"));
    return profiles;
}

QList<ConnInfo> craftedProfiles()
{
    QList<ConnInfo> profiles;
    for (int n = 0; n < craftedCount; ++n)
        profiles << ConnInfo{QString(), QString(), QString(), QString(), QString::number(n, 36),
                             QString()};
    return profiles;
}

struct Home
{
    const char *what;
    double target;
    QTemporaryDir dir;
    std::vector<long long> times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Home demo{"", 0, {}, {}};
    Home homes[] = {{"200 stored profiles", 1.3, {}, {}},
                    {"a stored list at the bound", 3.0, {}, {}},
                    {"a crafted stored list far beyond the bound", 3.0, {}, {}}};
    prepareHome(demo.dir.path(), demoProfiles());
    prepareHome(homes[0].dir.path(), sampleProfiles(200));
    prepareHome(homes[1].dir.path(), sampleProfiles(maxProfiles));
    prepareHome(homes[2].dir.path(), craftedProfiles());

    const int warmup = 3, runs = 31;
    for (int i = 0; i < warmup + runs; ++i) {
        for (Home *home : {&demo, &homes[0], &homes[1], &homes[2]}) {
            const long long t = startWithHome(home->dir.path());
            if (t < 0) {
                std::fprintf(stderr, "a start failed\n");
                return 1;
            }
            if (i >= warmup)
                home->times.push_back(t);
        }
    }
    const double floor = median(demo.times);
    for (const Home &home : homes) {
        const double ratio = median(home.times) / floor;
        std::printf("start-up with %s vs with the 2 demo profiles: ratio %.3f "
                    "(target <= %.1f %s; %.1f ms vs %.1f ms; the bound is %d profiles)\n",
                    home.what, ratio, home.target, ratio <= home.target ? "PASS" : "FAIL",
                    median(home.times) / 1e6, floor / 1e6, maxProfiles);
    }
    return 0;
}
