// Start-up with a long profile list: the real program from exec to its first
// shown window with 200 stored profiles, against the same program with the
// two demo profiles stored, runs interleaved, each in a prepared home folder.
#include "korvel_config.h"
#include "launch.h"
#include "medianclock.h"
#include "profilestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

// One start of the program with home as its home folder.
long long startWithHome(const QByteArray &home)
{
    return timeToWindow({KORVEL_BENCH_HOOK, KORVEL_BINARY_PATH, home.constData(), true});
}

// A home folder whose settings file holds profiles, as a later start finds it.
void prepareHome(const QString &home, const QList<ConnInfo> &profiles)
{
    QSettings settings(home + QStringLiteral("/korvelrdp.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("demoCreated"), true);
    storeProfiles(settings, profiles, {0, 1});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir demoHome, longHome;
    QRandomGenerator random(200);
    QList<ConnInfo> profiles;
    for (int n = 0; n < 200; ++n)
        profiles << sampleProfile(n, random, QStringLiteral("abcdefghijkXYZ0123456789!%"));
    prepareHome(demoHome.path(), demoProfiles());
    prepareHome(longHome.path(), profiles);

    const int warmup = 5, runs = 41;
    std::vector<long long> demo, full;
    for (int i = 0; i < warmup + runs; ++i) {
        const long long d = startWithHome(QFile::encodeName(demoHome.path()));
        const long long f = startWithHome(QFile::encodeName(longHome.path()));
        if (d < 0 || f < 0) {
            std::fprintf(stderr, "a start failed\n");
            return 1;
        }
        if (i >= warmup) {
            demo.push_back(d);
            full.push_back(f);
        }
    }
    std::printf("start-up with 200 stored profiles vs with the 2 demo profiles: ratio %.3f "
                "(target <= 1.3; %.1f ms vs %.1f ms)\n",
                median(full) / median(demo), median(full) / 1e6, median(demo) / 1e6);
    return 0;
}
