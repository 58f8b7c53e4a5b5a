// The configuration download's peak resident memory: a window whose reply
// comes compressed anyway (a few kilobytes that inflate to 128 MiB, refused)
// and a window that gets an endless body while its thread is kept busy (cut
// at the bound), each against a window that gets the ordinary document. Every
// download runs in a fresh process of its own (this program, started again
// with the case's name), interleaved, from a local server on 127.0.0.1.
// Usage: bench_config_memory [<runs>]
#include "configroadfixture.h"
#include "httpfixture.h"
#include "resources/initresources.h"
#include "mainwindow/mainform.h"
#include "packedbody.h"
#include "core/remoteconfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <functional>

using namespace configroad;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// The end step has run once the controls that wait for the configuration are on.
bool waitForEndStep(const MainForm &window, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    const auto done = [&window] {
        const auto *button = window.findChild<QWidget *>(QStringLiteral("btConnect"));
        return button && button->isEnabled();
    };
    while (!done() && clock.elapsed() < timeout) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// One window's download from a server that behaves as serve sets it up; the
// server runs on a thread of its own. busy keeps the window's thread from
// serving events while the server writes, as a busy window would.
qint64 download(const std::function<void(HttpFixture *)> &serve, bool busy)
{
    QThread thread;
    auto *server = new HttpFixture;
    server->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, server, &QObject::deleteLater);
    thread.start();
    QString host;
    QMetaObject::invokeMethod(
        server,
        [&] {
            if (server->start())
                host = server->baseUrl();
            serve(server);
        },
        Qt::BlockingQueuedConnection);
    qint64 peak = -1;
    if (!host.isEmpty()) {
        QFile::remove(iniPath());
        writeSettings({{QStringLiteral("host"), host}});
        MainForm window(0, nullptr);
        if (busy) {
            QElapsedTimer clock;
            clock.start();
            while (server->endlessWritten == 0 && clock.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Until the server wrote eight times the bound, or nothing more
            // for a second (nobody takes it).
            const qint64 target = 8 * qint64(maxRemoteConfigBytes);
            QElapsedTimer still;
            still.start();
            qint64 last = server->endlessWritten;
            while (server->endlessWritten < target && still.elapsed() < 1000 &&
                   clock.elapsed() < 20000) {
                QThread::msleep(10);
                if (server->endlessWritten != last) {
                    last = server->endlessWritten;
                    still.restart();
                }
            }
        }
        if (waitForEndStep(window, 60000))
            peak = peakResidentKiB();
    }
    thread.quit();
    thread.wait();
    return peak;
}

int runCase(const QString &name)
{
    qInstallMessageHandler(quiet);
    initResources();
    const QByteArray document = documentOf(builtInObject());
    qint64 peak = -1;
    if (name == QLatin1String("plain")) {
        peak = download([&](HttpFixture *server) { server->answer(200, document); }, false);
    } else if (name == QLatin1String("encoded")) {
        const QByteArray body = packedBody(document, 128 * 1024 * 1024, 31);
        peak = download(
            [&](HttpFixture *server) {
                server->answer(200, body,
                               {qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"))});
            },
            false);
    } else if (name == QLatin1String("endless")) {
        peak = download([](HttpFixture *server) { server->endless(); }, true);
    }
    std::printf("%lld\n", peak);
    return peak > 0 ? 0 : 1;
}

// The peak of one fresh process running the named case, in MiB; -1 on failure.
double peakOf(const QString &name)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {name});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (first == QLatin1String("plain") || first == QLatin1String("encoded") ||
        first == QLatin1String("endless"))
        return runCase(first);

    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const QStringList cases{QStringLiteral("plain"), QStringLiteral("encoded"),
                            QStringLiteral("endless")};
    QList<std::vector<double>> peaks;
    for (int i = 0; i < cases.size(); ++i)
        peaks << std::vector<double>();
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < cases.size(); ++i) {
            const double peak = peakOf(cases.at(i));
            if (peak < 0) {
                std::fprintf(stderr, "a download of case %s failed\n", qPrintable(cases.at(i)));
                return 1;
            }
            peaks[i].push_back(peak);
        }
    }
    // Far below what 128 MiB inflated, or an endless body held whole, would add.
    const char *const what[] = {nullptr, "reply compressed anyway (128 MiB inflated)",
                                "endless body while the window is busy"};
    const double targets[] = {0, 1.10, 1.35};
    const double floor = median(peaks[0]);
    for (int i = 1; i < cases.size(); ++i) {
        const double ratio = median(peaks[i]) / floor;
        std::printf("configuration download, peak resident, %s: %.1f MiB, ratio %.3f vs the "
                    "ordinary document's %.1f MiB (target <= %.2f %s)\n",
                    what[i], median(peaks[i]), ratio, floor, targets[i],
                    ratio <= targets[i] ? "PASS" : "FAIL");
    }
    return 0;
}
