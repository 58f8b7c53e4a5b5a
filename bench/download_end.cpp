// How soon a download that ends early lets go of its connection, from the
// road's end (the transfer time-out of 500 ms after the request) and from the
// window's destruction to the server seeing the hang-up, against the same for
// a silent server, whose connection Qt's own abort ends. The server of the
// case sends header lines for ever, from a thread of its own. Interleaved
// runs in one process, from a local server on 127.0.0.1.
// Usage: bench_download_end [<runs>]
#include "configroadfixture.h"
#include "httpfixture.h"
#include "mainwindow/configrequest.h"
#include "mainwindow/mainform.h"
#include "resources/initresources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace configroad;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A server on a thread of its own, read through that thread.
class Server
{
public:
    explicit Server(bool endlessHead)
    {
        mServer->moveToThread(&mThread);
        QObject::connect(&mThread, &QThread::finished, mServer, &QObject::deleteLater);
        mThread.start();
        run([&] {
            if (mServer->start())
                mHost = mServer->baseUrl();
            if (endlessHead)
                mServer->endlessHead();
            else
                mServer->silent();
        });
    }
    ~Server()
    {
        mThread.quit();
        mThread.wait();
    }
    const QString &host() const { return mHost; }
    bool requested()
    {
        bool seen = false;
        run([&] { seen = !mServer->requests.isEmpty(); });
        return seen;
    }
    bool closedByClient()
    {
        bool closed = false;
        run([&] { closed = mServer->closedByClient > 0; });
        return closed;
    }

private:
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(mServer, work, Qt::BlockingQueuedConnection);
    }
    QThread mThread;
    HttpFixture *mServer = new HttpFixture;
    QString mHost;
};

// Serves events until done() or 60 s have passed; false on the latter.
bool serveUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// Milliseconds from the request to the hang-up (the road ends by the time-out
// in between), or, with gone, from the window's destruction right after the
// request to the hang-up; -1 when it never came.
double hangUpMs(bool endlessHead, bool gone)
{
    Server server(endlessHead);
    if (server.host().isEmpty())
        return -1;
    QFile::remove(iniPath());
    writeSettings({{QStringLiteral("host"), server.host()}});
    QElapsedTimer clock;
    {
        MainForm window(0, nullptr);
        if (!serveUntil([&] { return server.requested(); }))
            return -1;
        clock.start();
        if (!gone && !serveUntil([&] { return server.closedByClient(); }))
            return -1;
        if (!gone)
            return double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
    }
    if (!serveUntil([&] { return server.closedByClient(); }))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    initResources();
    setConfigTransferTimeoutForTests(500);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // The first window of a process loads fonts, images and the network stack.
    hangUpMs(false, false);
    for (const bool gone : {false, true}) {
        std::vector<double> floor, endless;
        for (int run = 0; run < runs; ++run) {
            floor.push_back(hangUpMs(false, gone));
            endless.push_back(hangUpMs(true, gone));
        }
        if (*std::min_element(floor.begin(), floor.end()) < 0 ||
            *std::min_element(endless.begin(), endless.end()) < 0) {
            std::printf("download end%s: a connection stayed open\n", gone ? ", window gone" : "");
            return 1;
        }
        const double base = median(floor), measured = median(endless);
        std::printf("download end%s, header lines for ever vs silent server: %.2fx "
                    "(%.1f ms vs %.1f ms, median of %d)\n",
                    gone ? " (window gone)" : " (time-out)", measured / base, measured, base, runs);
    }
    return 0;
}
