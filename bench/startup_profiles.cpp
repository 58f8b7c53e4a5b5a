// Start-up with a long profile list: the real program from exec to its first
// shown window with 200 stored profiles, against the same program with the
// two demo profiles stored, runs interleaved, each in a prepared home folder.
#include "korvel_config.h"
#include "medianclock.h"
#include "profilestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// One start of the program with home as its home folder; the time to its
// first window, or -1.
long long timeToWindow(const QByteArray &home)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], 3);
        // The program's debug lines would only slow the start down.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("HOME", home.constData(), 1);
        setenv("LD_PRELOAD", KORVEL_BENCH_HOOK, 1);
        setenv("KORVEL_BENCH_T0", std::to_string(monotonicNs()).c_str(), 1);
        execl(KORVEL_BINARY_PATH, KORVEL_BINARY_PATH, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::atoll(buffer);
}

// A home folder whose settings file holds profiles, as a later start finds it.
void prepareHome(const QString &home, const QList<ConnInfo> &profiles)
{
    QSettings settings(home + QStringLiteral("/korvelrdp.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("demoCreated"), true);
    storeProfiles(settings, profiles, {0, 1});
}

double median(std::vector<long long> values)
{
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]);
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
        const long long d = timeToWindow(QFile::encodeName(demoHome.path()));
        const long long f = timeToWindow(QFile::encodeName(longHome.path()));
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
