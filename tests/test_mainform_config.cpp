// The main window's configuration road against a real HTTP server on
// 127.0.0.1: the download and its failures, the stored and built-in copies,
// the change flags and the blink, the messages, the "--config" option and
// the constructor's settings.
#include "mainwindow/configrequest.h"
#include "configroadfixture.h"
#include "httpfixture.h"
#include "resources/initresources.h"
#include "korvel_config.h"
#include "mainwindow/mainform.h"
#include "packedbody.h"
#include "core/remoteconfig.h"
#include "mainwindow/tabswidget.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>

using namespace configroad;

namespace {

const char builtInVersion[] = "2.1.45.21";

// Blinking: playHoveredAnim runs a timer of its own on the label.
bool blinking(const MainForm &window)
{
    const auto *label = window.findChild<QWidget *>(QStringLiteral("labRightButton"));
    const auto timers = label->findChildren<QTimer *>();
    for (const QTimer *timer : timers)
        if (timer->isActive())
            return true;
    return false;
}

// The side panel has a "scrollArea" of its own: only the window's own count.
bool enabled(const MainForm &window, const char *name)
{
    const auto widgets = window.findChildren<QWidget *>(QLatin1String(name));
    for (const QWidget *widget : widgets)
        if (widget->window() == &window)
            return widget->isEnabled();
    return false;
}

// The four controls that wait for the configuration.
int enabledConfigControls(const MainForm &window)
{
    int count = 0;
    for (const char *name : {"btConnect", "btConnect_2", "scrollArea", "labRightButton"})
        count += enabled(window, name) ? 1 : 0;
    return count;
}

// The end step has run to its end once the controls are enabled at the top
// level: its messages run in nested loops inside the same event.
bool waitForEndStep(const MainForm &window, int timeout = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (enabledConfigControls(window) != 4 && clock.elapsed() < timeout)
        QTest::qWait(10);
    return enabledConfigControls(window) == 4;
}

// The link texts the side panel has built, for the kind it shows.
QStringList shownLinks(const MainForm &window)
{
    QStringList texts;
    const auto *list = window.findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"));
    for (const QLabel *label : list->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

TabsWidget *tabsOf(const MainForm &window)
{
    return window.findChild<TabsWidget *>();
}

QString hostOf(const HttpFixture &server)
{
    return server.baseUrl();
}

// The documents a test serves or stores, by name.
QByteArray namedDocument(const QString &name)
{
    const QJsonObject builtIn = builtInObject();
    if (name == QLatin1String("builtin"))
        return documentOf(builtIn);
    if (name == QLatin1String("persona")) {
        QJsonObject other = builtIn;
        other.insert(QStringLiteral("urlPersona"),
                     QStringLiteral("https://served.korvelia.example/"));
        return documentOf(other);
    }
    if (name == QLatin1String("stored-newer")) {
        return documentOf(withVersion(builtIn, QStringLiteral("3.0.0.0"),
                                      QStringLiteral("<p>STORED-UPDATE</p>")));
    }
    if (name.startsWith(QLatin1String("kind"))) // "kindN": kind N's links changed
        return documentOf(withChangedLinks(builtIn, name.mid(4).toInt()));
    return name.toUtf8();
}

// An HttpFixture that runs on a thread of its own, stopped when it goes
// (also when a check ends the test early).
struct ServerThread
{
    ServerThread() : server(new HttpFixture)
    {
        server->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, server, &QObject::deleteLater);
        thread.start();
    }
    ~ServerThread()
    {
        thread.quit();
        thread.wait();
    }
    QThread thread;
    HttpFixture *server;
};

// A server on a thread of its own, seen from the test's thread: it goes on
// writing while the window's thread is busy or waits.
class OwnThreadServer
{
public:
    // Runs work on the server's thread and waits for it.
    void run(const std::function<void(HttpFixture &)> &work)
    {
        HttpFixture *server = mThread.server;
        QMetaObject::invokeMethod(
            server, [&] { work(*server); }, Qt::BlockingQueuedConnection);
    }
    // Listens, lets setUp choose what it answers; the "host" that reaches it,
    // empty when it cannot listen.
    QString start(const std::function<void(HttpFixture &)> &setUp)
    {
        QString host;
        run([&](HttpFixture &server) {
            if (!server.start())
                return;
            setUp(server);
            host = server.baseUrl();
        });
        return host;
    }
    int requests()
    {
        int count = 0;
        run([&](HttpFixture &server) { count = server.requests.size(); });
        return count;
    }
    int connections()
    {
        int count = 0;
        run([&](HttpFixture &server) { count = server.connections; });
        return count;
    }
    int closedByClient()
    {
        int count = 0;
        run([&](HttpFixture &server) { count = server.closedByClient; });
        return count;
    }
    qint64 headWritten()
    {
        qint64 bytes = 0;
        run([&](HttpFixture &server) { bytes = server.headWritten; });
        return bytes;
    }

private:
    ServerThread mThread;
};

// Keeps this thread from serving events, as a busy window would, until the
// server on its own thread has written at least target bytes of an endless
// body or has written nothing more for a second (nobody takes it).
void busyWhileServerWrites(const HttpFixture &server, qint64 target)
{
    QElapsedTimer total, still;
    total.start();
    still.start();
    qint64 last = server.endlessWritten;
    while (server.endlessWritten < target && still.elapsed() < 1000 && total.elapsed() < 30000) {
        QThread::msleep(10);
        const qint64 now = server.endlessWritten;
        if (now != last) {
            last = now;
            still.restart();
        }
    }
}

// The first window of a process loads fonts, images and the network stack;
// that must not count against a download.
void warmUpOnce()
{
    static bool warm = false;
    if (warm)
        return;
    warm = true;
    writeSettings({{QStringLiteral("host"),
                    QStringLiteral("http://127.0.0.1:%1/dovave/").arg(closedPort())}});
    {
        MainForm window(0, nullptr);
        waitForEndStep(window);
    }
    QFile::remove(iniPath());
}

} // namespace

class TestMainFormConfig : public QObject
{
    Q_OBJECT

private:
private slots:
    void initTestCase()
    {
        initResources();
        QVERIFY(!builtInObject().isEmpty());
    }

    void init()
    {
        QFile::remove(iniPath());
        setConfigTransferTimeoutForTests(0);
        setConfigDeadlineForTests(0);
    }

    // Nothing listens: the built-in copy is stored and read, nothing is shown.
    void firstStartWithoutServer()
    {
        writeSettings({{QStringLiteral("host"),
                        QStringLiteral("http://127.0.0.1:%1/dovave/").arg(closedPort())}});
        MessageRecorder messages;
        QTest::ignoreMessage(QtDebugMsg, "MainForm::downloadError");
        QTest::ignoreMessage(QtDebugMsg, "MainForm::downloadFinished");
        QTest::ignoreMessage(QtDebugMsg, "HTTP STATUS = 0");
        MainForm window(0, nullptr);
        QCOMPARE(enabledConfigControls(window), 0);
        QVERIFY(waitForEndStep(window));

        QCOMPARE(storedCopy(), builtInBytes());
        QVERIFY(messages.texts.isEmpty());
        QVERIFY(!blinking(window));
        QVERIFY(shownLinks(window).contains(QStringLiteral("Информация об услуге")));
    }

    // A good download whose groups equal the built-in ones: stored, no blink.
    void goodDownloadIsStored()
    {
        HttpFixture server;
        QVERIFY(server.start());
        const QByteArray served = namedDocument(QStringLiteral("persona"));
        server.answer(200, served);
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        MessageRecorder messages;
        QTest::ignoreMessage(QtDebugMsg, "HTTP STATUS = 200");
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));

        QCOMPARE(server.requests, QStringList{QStringLiteral("GET /dovave/config2.json HTTP/1.1")});
        QCOMPARE(storedCopy(), served);
        QVERIFY(!blinking(window));
        QVERIFY(messages.texts.isEmpty());
    }

    // Only a change of the current kind's links blinks at once.
    void changedLinksBlink_data()
    {
        QTest::addColumn<int>("changedKind");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("blinks");
        QTest::newRow("kind 1 on tab 1") << 1 << 1 << true;
        QTest::newRow("kind 0 on tab 0") << 0 << 0 << true;
        QTest::newRow("kind 2 on tab 2") << 2 << 2 << true;
        QTest::newRow("kind 1 on tab 0") << 1 << 0 << false;
        QTest::newRow("kind 0 on tab 1") << 0 << 1 << false;
        QTest::newRow("kind 2 on tab 1") << 2 << 1 << false;
    }

    void changedLinksBlink()
    {
        QFETCH(int, changedKind);
        QFETCH(int, tab);
        QFETCH(bool, blinks);
        HttpFixture server;
        QVERIFY(server.start());
        const QByteArray served = namedDocument(QStringLiteral("kind%1").arg(changedKind));
        server.answer(200, served);
        writeSettings(
            {{QStringLiteral("host"), hostOf(server)}, {QStringLiteral("tabIndex"), tab}});
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));
        QCOMPARE(tabsOf(window)->mCurrentIndex, tab);
        QCOMPARE(blinking(window), blinks);
        QCOMPARE(storedCopy(), served);
    }

    // The blink clears the current kind's flag; another kind's flag waits
    // until its page is shown.
    void changeFlagsAfterTheEndStep()
    {
        HttpFixture server;
        QVERIFY(server.start());
        QJsonObject both = withChangedLinks(withChangedLinks(builtInObject(), 0), 1);
        server.answer(200, documentOf(both));
        writeSettings({{QStringLiteral("host"), hostOf(server)}, {QStringLiteral("tabIndex"), 1}});
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));
        QVERIFY(blinking(window));
        QTRY_VERIFY_WITH_TIMEOUT(!blinking(window), 8000);

        tabsOf(window)->setCurrentIndex(2);
        QVERIFY(!blinking(window)); // kind 2 did not change
        tabsOf(window)->setCurrentIndex(1);
        QVERIFY(!blinking(window)); // kind 1's flag went with the first blink
        tabsOf(window)->setCurrentIndex(0);
        QVERIFY(blinking(window)); // kind 0's flag waited for its page
    }

    // A stored copy that is no document: every kind counts as changed.
    void unreadableStoredCopy_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("tab 0") << 0;
        QTest::newRow("tab 1") << 1;
        QTest::newRow("tab 2") << 2;
    }

    void unreadableStoredCopy()
    {
        QFETCH(int, tab);
        HttpFixture server;
        QVERIFY(server.start());
        const QByteArray served = namedDocument(QStringLiteral("builtin"));
        server.answer(200, served);
        writeSettings({{QStringLiteral("host"), hostOf(server)},
                       {QStringLiteral("tabIndex"), tab},
                       {QStringLiteral("config2.json"), QByteArray("not a document").toBase64()}});
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^FAILED load JSON")));
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));
        QVERIFY(blinking(window));
        QCOMPARE(storedCopy(), served);
    }

    // Any answer but a readable 200 leaves the stored copy in charge; here it
    // names a newer version, so its update message shows that it was read.
    void failedDownloadUsesStoredCopy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headerName");
        QTest::addColumn<QByteArray>("headerValue");
        QTest::addColumn<bool>("errorLine");
        QTest::addColumn<QString>("readingLine");
        QTest::newRow("404") << 404 << namedDocument(QStringLiteral("persona")) << QByteArray()
                             << QByteArray() << true << QString();
        QTest::newRow("500") << 500 << namedDocument(QStringLiteral("persona")) << QByteArray()
                             << QByteArray() << true << QString();
        // The redirect names a real document on the same server: not followed.
        QTest::newRow("redirect") << 302 << QByteArray() << QByteArray("Location")
                                  << QByteArray("/dovave/config2.json") << false << QString();
        QTest::newRow("empty 200")
            << 200 << QByteArray() << QByteArray() << QByteArray() << false << QString();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << QByteArray()
                                  << QByteArray() << false << "^FAILED load JSON";
        QTest::newRow("array root") << 200 << QByteArray("[1, 2]") << QByteArray() << QByteArray()
                                    << false << "^FAILED load JSON";
        QTest::newRow("no templates")
            << 200 << QByteArray(R"({"groups": [{"items": ["a"]}]})") << QByteArray()
            << QByteArray() << false << "^FAILED load defApp";
    }

    void failedDownloadUsesStoredCopy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headerName);
        QFETCH(QByteArray, headerValue);
        QFETCH(bool, errorLine);
        QFETCH(QString, readingLine);
        HttpFixture server;
        QVERIFY(server.start());
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!headerName.isEmpty())
            headers << qMakePair(headerName, headerValue);
        server.answer(status, body, headers);
        const QByteArray stored = namedDocument(QStringLiteral("stored-newer"));
        writeSettings({{QStringLiteral("host"), hostOf(server)},
                       {QStringLiteral("config2.json"), stored.toBase64()}});

        MessageRecorder messages;
        if (errorLine)
            QTest::ignoreMessage(QtDebugMsg, "MainForm::downloadError");
        QTest::ignoreMessage(QtDebugMsg, "MainForm::downloadFinished");
        QTest::ignoreMessage(QtDebugMsg, QByteArray("HTTP STATUS = " + QByteArray::number(status)));
        if (!readingLine.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(readingLine));
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));

        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(storedCopy(), stored);
        QCOMPARE(messages.texts, QStringList{QStringLiteral("STORED-UPDATE")});
        QVERIFY(!blinking(window));
    }

    // Answers that are no HTTP or break off: status 0 or a cut 200, and the
    // built-in copy when nothing is stored.
    void brokenAnswerUsesBuiltInCopy_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("garbage") << QByteArray("\x00\x01garbage\r\n\r\n", 13);
        // A complete, readable document behind a length it never reaches.
        QTest::newRow("cut 200") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 999999\r\n\r\n" +
                                               namedDocument(QStringLiteral("stored-newer")));
    }

    void brokenAnswerUsesBuiltInCopy()
    {
        QFETCH(QByteArray, answer);
        HttpFixture server;
        QVERIFY(server.start());
        server.garbage(answer);
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        MessageRecorder messages;
        QTest::ignoreMessage(QtDebugMsg, "MainForm::downloadError");
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));
        QCOMPARE(storedCopy(), builtInBytes());
        QVERIFY(messages.texts.isEmpty());
    }

    // A server that takes the request and never answers: the time-out ends the
    // reply as failed and the controls come on.
    void silentServerTimesOut()
    {
        HttpFixture server;
        QVERIFY(server.start());
        server.silent();
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        // Long enough for the request to leave on a busy machine before the
        // time-out ends it; the checks below hold whenever the time-out runs out.
        setConfigTransferTimeoutForTests(2000);
        QTest::ignoreMessage(QtDebugMsg, "MainForm::downloadError");
        QTest::ignoreMessage(QtDebugMsg, "DOWNLOAD TIMED OUT after 2000 ms");
        QTest::ignoreMessage(QtDebugMsg, "HTTP STATUS = 0");
        QElapsedTimer clock;
        clock.start();
        MainForm window(0, nullptr);
        QCOMPARE(enabledConfigControls(window), 0);
        // The controls come on once the time-out has ended the reply: its
        // debug line above comes first. Never before it: Qt runs the time-out
        // on a coarse timer, which may fire up to 5 % early.
        QVERIFY(waitForEndStep(window, 60000));
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(storedCopy(), builtInBytes());
        QTRY_COMPARE(server.requests.size(), 1);
        QTRY_COMPARE(server.closedByClient, 1);
    }

    // The window may go while its request is out: the reply goes with the
    // network manager and nothing reaches the half-destroyed window.
    void windowDestroyedDuringDownload()
    {
        HttpFixture server;
        QVERIFY(server.start());
        server.silent();
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        {
            MainForm window(0, nullptr);
            QTRY_COMPARE(server.requests.size(), 1);
        }
        QTRY_COMPARE(server.closedByClient, 1);
        QVERIFY(storedCopy().isNull());
    }

    // The default time-out is the one of the real program.
    void defaultTimeout()
    {
        QCOMPARE(configRequest(QStringLiteral("https://h.example/")).transferTimeout(),
                 ConfigRequest::transferTimeoutMs);
        QCOMPARE(configRequest(QStringLiteral("https://h.example/d/")).url(),
                 QUrl(QStringLiteral("https://h.example/d/config2.json")));
        setConfigTransferTimeoutForTests(250);
        QCOMPARE(configRequest(QStringLiteral("http://h/")).transferTimeout(), 250);
        QCOMPARE(configDeadlineMs(), ConfigRequest::deadlineMs);
    }

    // A body without end, however it is framed, is cut at the bound and the
    // built-in copy is used, also while the window's thread is kept busy; how
    // much the client takes in meanwhile is a figure of bench/
    // (bench_config_memory).
    void endlessBodyIsCut_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("until close") << false;
        QTest::newRow("chunked") << true;
    }

    void endlessBodyIsCut()
    {
        QFETCH(bool, chunked);
        // The server writes from a thread of its own, so that it goes on while
        // the window's thread is busy.
        ServerThread serverThread;
        HttpFixture *server = serverThread.server;
        auto onServer = [server](const std::function<void()> &work) {
            QMetaObject::invokeMethod(server, work, Qt::BlockingQueuedConnection);
        };
        bool listening = false;
        QString host;
        onServer([&] {
            listening = server->start();
            host = server->baseUrl();
            if (chunked)
                server->endlessChunked();
            else
                server->endless();
        });
        QVERIFY(listening);
        writeSettings({{QStringLiteral("host"), host}});
        QTest::ignoreMessage(QtDebugMsg, QByteArray("DOWNLOAD TOO LARGE, limit " +
                                                    QByteArray::number(maxRemoteConfigBytes)));
        QTest::ignoreMessage(QtDebugMsg, "HTTP STATUS = 200");
        MainForm window(0, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(server->endlessWritten > 0, 20000);
        busyWhileServerWrites(*server, 8 * qint64(maxRemoteConfigBytes));
        QVERIFY(waitForEndStep(window, 60000));
        QVERIFY(server->endlessWritten > maxRemoteConfigBytes);
        QCOMPARE(storedCopy(), builtInBytes());
        auto closedByClient = [&] {
            int closed = 0;
            onServer([&] { closed = server->closedByClient; });
            return closed;
        };
        QTRY_COMPARE_WITH_TIMEOUT(closedByClient(), 1, 120000);
    }

    // The body is asked for as it is. A reply compressed anyway is refused,
    // whether small or a few kilobytes that would inflate far past the bound,
    // and none of it is inflated; an explicit identity is an ordinary reply.
    void encodedReplyIsRefused_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<int>("windowBits");
        QTest::addColumn<qint64>("padding");
        QTest::addColumn<bool>("taken");
        const qint64 inflated = 128 * 1024 * 1024;
        QTest::newRow("gzip") << QByteArray("gzip") << 31 << qint64(0) << false;
        QTest::newRow("deflate") << QByteArray("deflate") << 15 << qint64(0) << false;
        QTest::newRow("gzip, 128 MiB inflated") << QByteArray("gzip") << 31 << inflated << false;
        QTest::newRow("deflate, 128 MiB inflated")
            << QByteArray("deflate") << 15 << inflated << false;
        QTest::newRow("identity") << QByteArray("identity") << 0 << qint64(0) << true;
        QTest::newRow("Identity") << QByteArray("Identity") << 0 << qint64(0) << true;
    }

    void encodedReplyIsRefused()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(int, windowBits);
        QFETCH(qint64, padding);
        QFETCH(bool, taken);
        warmUpOnce();
        const QByteArray document = namedDocument(QStringLiteral("stored-newer"));
        const QByteArray body = windowBits ? packedBody(document, padding, windowBits) : document;
        QVERIFY(body.size() < 1024 * 1024);
        HttpFixture server;
        QVERIFY(server.start());
        server.answer(200, body, {qMakePair(QByteArray("Content-Encoding"), encoding)});
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        MessageRecorder messages;
        if (!taken)
            QTest::ignoreMessage(QtDebugMsg, "DOWNLOAD ENCODED, refused");
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window, 60000));
        // Asked for as it is, so Qt inflates nothing by itself; what the
        // inflated body would cost in memory is a figure of bench/.
        QCOMPARE(server.requestHeader(0, "Accept-Encoding"), QByteArray("identity"));
        QCOMPARE(storedCopy(), taken ? document : builtInBytes());
        QCOMPARE(messages.texts,
                 taken ? QStringList{QStringLiteral("STORED-UPDATE")} : QStringList());
    }

    // A server that sends its answer a byte at a time never lets the
    // inactivity time-out run out; the deadline ends the road all the same.
    void trickledReplyMeetsTheDeadline()
    {
        HttpFixture server;
        QVERIFY(server.start());
        const QByteArray document = namedDocument(QStringLiteral("stored-newer"));
        server.trickle(document, 200);
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        setConfigDeadlineForTests(1500);
        MessageRecorder messages;
        QTest::ignoreMessage(QtDebugMsg, "MainForm::downloadError");
        QTest::ignoreMessage(QtDebugMsg, "DOWNLOAD DEADLINE PASSED after 1500 ms");
        QTest::ignoreMessage(QtDebugMsg, "HTTP STATUS = 200");
        QElapsedTimer clock;
        clock.start();
        MainForm window(0, nullptr);
        QTRY_COMPARE(server.requests.size(), 1);
        QVERIFY(waitForEndStep(window, 20000));
        // The deadline runs on a precise timer: never before it.
        QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(server.trickleWritten > 0);
        QVERIFY(server.trickleWritten < document.size());
        QCOMPARE(storedCopy(), builtInBytes());
        QVERIFY(messages.texts.isEmpty());
        QTRY_COMPARE(server.closedByClient, 1);
    }

    // However a download ends early, its connection ends with it. The server
    // here never closes: it sends header lines for ever, a body past the
    // bound, or an encoded head and then nothing. Each must see the client
    // hang up, which without the download's own end it never does; how soon
    // after the road's end is a figure of bench/ (bench_download_end).
    // It writes from a thread of its own, so that a window that waits on Qt's
    // network thread cannot pause it and so let that thread catch up.
    void endedDownloadClosesItsConnection_data()
    {
        QTest::addColumn<QString>("serve");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QByteArray>("line");
        const int never = 600000;
        QTest::newRow("time-out") << "head" << 500 << never
                                  << QByteArray("DOWNLOAD TIMED OUT after 500 ms");
        QTest::newRow("deadline") << "head" << never << 1500
                                  << QByteArray("DOWNLOAD DEADLINE PASSED after 1500 ms");
        QTest::newRow("cut") << "body" << never << never
                             << QByteArray("DOWNLOAD TOO LARGE, limit " +
                                           QByteArray::number(maxRemoteConfigBytes));
        QTest::newRow("refusal") << "encoded" << never << never
                                 << QByteArray("DOWNLOAD ENCODED, refused");
    }

    void endedDownloadClosesItsConnection()
    {
        QFETCH(QString, serve);
        QFETCH(int, timeoutMs);
        QFETCH(int, deadlineMs);
        QFETCH(QByteArray, line);
        OwnThreadServer server;
        const QString host = server.start([&](HttpFixture &fixture) {
            if (serve == QLatin1String("head"))
                fixture.endlessHead();
            else if (serve == QLatin1String("body"))
                fixture.endless();
            else
                fixture.hold("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"
                             "Content-Length: 4096\r\n\r\n\x1f\x8b");
        });
        QVERIFY(!host.isEmpty());
        writeSettings({{QStringLiteral("host"), host}});
        setConfigTransferTimeoutForTests(timeoutMs);
        setConfigDeadlineForTests(deadlineMs);
        QTest::ignoreMessage(QtDebugMsg, line.constData());
        MainForm window(0, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(), 1, 20000);
        // Far inside the time-out and deadline of minutes that would
        // otherwise end the road, far past a busy machine's delays.
        QTRY_VERIFY2_WITH_TIMEOUT(server.closedByClient() == 1, "the connection stayed open",
                                  60000);
        QVERIFY(waitForEndStep(window));
        QCOMPARE(server.connections(), 1);
        QCOMPARE(storedCopy(), builtInBytes());
    }

    // A window that goes while header lines pour in ends that connection too.
    void windowDestroyedDuringEndlessHead()
    {
        OwnThreadServer server;
        const QString host = server.start([](HttpFixture &fixture) { fixture.endlessHead(); });
        QVERIFY(!host.isEmpty());
        writeSettings({{QStringLiteral("host"), host}});
        {
            MainForm window(0, nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(server.headWritten() > 0, 20000);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(server.closedByClient() == 1, "the connection stayed open",
                                  60000);
        QCOMPARE(server.connections(), 1);
        QVERIFY(storedCopy().isNull());
    }

    // Only the download's own connection is ended: one that the process held
    // to the same server before the request stays usable.
    void earlierConnectionToTheServerIsKept()
    {
        OwnThreadServer server;
        const QString host = server.start([](HttpFixture &fixture) { fixture.endlessHead(); });
        QVERIFY(!host.isEmpty());
        QTcpSocket earlier;
        earlier.connectToHost(QHostAddress::LocalHost, quint16(QUrl(host).port()));
        QVERIFY(earlier.waitForConnected(10000));
        QTRY_COMPARE_WITH_TIMEOUT(server.connections(), 1, 10000);
        writeSettings({{QStringLiteral("host"), host}});
        setConfigTransferTimeoutForTests(500);
        QTest::ignoreMessage(QtDebugMsg, "DOWNLOAD TIMED OUT after 500 ms");
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window, 20000));
        QTRY_VERIFY_WITH_TIMEOUT(server.closedByClient() == 1, 10000);
        // A connection shut down with the download's could not carry this.
        earlier.write("GET /dovave/other HTTP/1.1\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(), 2, 10000);
        QCOMPARE(server.closedByClient(), 1);
    }

    // A readable document announced larger than the bound is not taken.
    void oversizedDocumentIsRefused()
    {
        HttpFixture server;
        QVERIFY(server.start());
        QByteArray padded = namedDocument(QStringLiteral("stored-newer"));
        padded.append(QByteArray(maxRemoteConfigBytes + 1 - padded.size(), ' '));
        server.answer(200, padded);
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        MessageRecorder messages;
        QTest::ignoreMessage(QtDebugMsg, QByteArray("DOWNLOAD TOO LARGE, limit " +
                                                    QByteArray::number(maxRemoteConfigBytes)));
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window, 30000));
        QCOMPARE(storedCopy(), builtInBytes());
        QVERIFY(messages.texts.isEmpty());
    }

    // TLS: a certificate the system does not trust is a failed download; the
    // request never reaches the server.
    void untrustedCertificateIsRefused()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS library");
        QFile certFile(QStringLiteral(KORVEL_TEST_DATA_DIR "/tls-test-only.crt"));
        QFile keyFile(QStringLiteral(KORVEL_TEST_DATA_DIR "/tls-test-only.key"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        HttpFixture server;
        server.useTls(QSslCertificate(&certFile), QSslKey(&keyFile, QSsl::Rsa));
        QVERIFY(server.start());
        server.answer(200, namedDocument(QStringLiteral("stored-newer")));
        writeSettings({{QStringLiteral("host"),
                        QStringLiteral("https://127.0.0.1:%1/dovave/").arg(server.serverPort())}});
        MessageRecorder messages;
        QTest::ignoreMessage(QtDebugMsg, "MainForm::downloadError");
        QTest::ignoreMessage(QtDebugMsg, "HTTP STATUS = 0");
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));
        QCOMPARE(server.connections, 1);
        QVERIFY(server.requests.isEmpty());
        QCOMPARE(storedCopy(), builtInBytes());
        QVERIFY(messages.texts.isEmpty());
    }

    // The version test is an inequality of texts.
    void updateMessage_data()
    {
        QTest::addColumn<bool>("hasVer");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QString>("verMsg");
        QTest::addColumn<QString>("shown");
        const QString fallback = QStringLiteral("Требуется обновление\n\nОбновите программу.");
        QTest::newRow("same") << true << builtInVersion << "<p>NEW</p>" << QString();
        QTest::newRow("newer with text") << true << "2.1.45.22"
                                         << "<p>NEW</p>"
                                         << "NEW";
        QTest::newRow("newer without text") << true << "2.1.46.0"
                                            << "" << fallback;
        QTest::newRow("older") << true << "2.1.45.20"
                               << "" << fallback;
        QTest::newRow("leading zero") << true << "2.01.45.21"
                                      << "" << fallback;
        QTest::newRow("trailing blank") << true << "2.1.45.21 "
                                        << "<b>B</b>"
                                        << "B";
        QTest::newRow("empty") << true << ""
                               << "" << fallback;
        QTest::newRow("missing") << false << ""
                                 << "" << fallback;
    }

    void updateMessage()
    {
        QFETCH(bool, hasVer);
        QFETCH(QString, ver);
        QFETCH(QString, verMsg);
        QFETCH(QString, shown);
        QJsonObject document = withVersion(builtInObject(), ver, verMsg);
        if (!hasVer)
            document.remove(QStringLiteral("ver"));
        HttpFixture server;
        QVERIFY(server.start());
        server.answer(200, documentOf(document));
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        MessageRecorder messages;
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));
        QCOMPARE(messages.texts, shown.isNull() ? QStringList() : QStringList{shown});
        if (shown.startsWith(QLatin1String("Требуется")))
            QVERIFY(messages.htmls.first().contains(QLatin1String("<hr")));
    }

    // The announcement comes first, once, then the update message, then the blink.
    void announcementFirst_data()
    {
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("with update")
            << QStringLiteral("9.9")
            << QStringList{QStringLiteral("ANON"), QStringLiteral("UPDATE")};
        QTest::newRow("alone") << builtInVersion << QStringList{QStringLiteral("ANON")};
    }

    void announcementFirst()
    {
        QFETCH(QString, ver);
        QFETCH(QStringList, shown);
        QJsonObject document =
            withVersion(withChangedLinks(builtInObject(), 0), ver, QStringLiteral("<p>UPDATE</p>"));
        document.insert(QStringLiteral("anon"), base64Html(QStringLiteral("<p>ANON</p>")));
        HttpFixture server;
        QVERIFY(server.start());
        server.answer(200, documentOf(document));
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        MessageRecorder messages;
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));
        QCOMPARE(messages.texts, shown);
        QVERIFY(blinking(window));
    }

    // A stored copy whose messages Qt could not lay out (tables nested 5,000
    // and 20 deep) still gives a usable start: both messages come up as their
    // text, in order, and the controls are enabled.
    void unlayableMessagesInStoredCopy()
    {
        const auto nested = [](int levels, const QString &text) {
            QString html;
            for (int i = 0; i < levels; ++i)
                html += QLatin1String("<table><tr><td>");
            html += text;
            for (int i = 0; i < levels; ++i)
                html += QLatin1String("</td></tr></table>");
            return html;
        };
        QJsonObject document = withVersion(builtInObject(), QStringLiteral("9.9"),
                                           nested(20, QStringLiteral("ОБНОВЛЕНИЕ")));
        document.insert(QStringLiteral("anon"),
                        base64Html(nested(5000, QStringLiteral("ОБЪЯВЛЕНИЕ"))));
        const QByteArray stored = documentOf(document);
        writeSettings({{QStringLiteral("host"),
                        QStringLiteral("http://127.0.0.1:%1/dovave/").arg(closedPort())},
                       {QStringLiteral("config2.json"), stored.toBase64()}});
        MessageRecorder messages;
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window, 30000));
        QCOMPARE(messages.texts,
                 (QStringList{QStringLiteral("ОБЪЯВЛЕНИЕ"), QStringLiteral("ОБНОВЛЕНИЕ")}));
        for (const QString &html : qAsConst(messages.htmls))
            QVERIFY(!html.contains(QLatin1String("<table")));
        QCOMPARE(storedCopy(), stored);
    }

    // "--config": every match is read in order, the last argument never is,
    // and a read document makes the download unnecessary.
    void configOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("fileReads");
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QString>("stored");
        QTest::newRow("alone") << QStringList{QStringLiteral("--config"), QStringLiteral("A")} << 1
                               << false << QStringLiteral("A");
        QTest::newRow("twice") << QStringList{QStringLiteral("--config"), QStringLiteral("A"),
                                              QStringLiteral("--config"), QStringLiteral("B")}
                               << 2 << false << "B";
        QTest::newRow("last") << QStringList{QStringLiteral("A"), QStringLiteral("--config")} << 0
                              << true << QStringLiteral("served");
        QTest::newRow("config config path")
            << QStringList{QStringLiteral("--config"), QStringLiteral("--config"),
                           QStringLiteral("A")}
            << 2 << false << QStringLiteral("A");
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("--config"), QStringLiteral("MISSING")} << 1 << true
            << QStringLiteral("served");
        QTest::newRow("junk file")
            << QStringList{QStringLiteral("--config"), QStringLiteral("JUNK")} << 1 << true
            << QStringLiteral("served");
        QTest::newRow("good then junk")
            << QStringList{QStringLiteral("--config"), QStringLiteral("A"),
                           QStringLiteral("--config"), QStringLiteral("JUNK")}
            << 2 << true << QStringLiteral("served");
        QTest::newRow("other case") << QStringList{QStringLiteral("--Config"), QStringLiteral("A")}
                                    << 0 << true << QStringLiteral("served");
        QTest::newRow("cyrillic path")
            << QStringList{QStringLiteral("--config"), QStringLiteral("CYR")} << 1 << false
            << QStringLiteral("CYR");
    }

    void configOption()
    {
        QFETCH(QStringList, args);
        QFETCH(int, fileReads);
        QFETCH(bool, downloads);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Настройки")));
        QMap<QString, QString> paths{
            {QStringLiteral("A"), dir.filePath(QStringLiteral("a.json"))},
            {QStringLiteral("B"), dir.filePath(QStringLiteral("b.json"))},
            {QStringLiteral("JUNK"), dir.filePath(QStringLiteral("junk.json"))},
            {QStringLiteral("MISSING"), dir.filePath(QStringLiteral("missing.json"))},
            {QStringLiteral("CYR"), dir.filePath(QStringLiteral("Настройки/конфигурация.json"))}};
        QMap<QString, QByteArray> contents{
            {QStringLiteral("A"), namedDocument(QStringLiteral("kind0"))},
            {QStringLiteral("B"), namedDocument(QStringLiteral("kind1"))},
            {QStringLiteral("JUNK"), "{not json"},
            {QStringLiteral("CYR"), namedDocument(QStringLiteral("kind2"))},
            {QStringLiteral("served"), namedDocument(QStringLiteral("persona"))}};
        for (const char *name : {"A", "B", "JUNK", "CYR"}) {
            QFile file(paths[QLatin1String(name)]);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents[QLatin1String(name)]);
        }
        QStringList argv;
        for (const QString &arg : args)
            argv << paths.value(arg, arg);

        HttpFixture server;
        QVERIFY(server.start());
        server.answer(200, contents[QStringLiteral("served")]);
        writeSettings({{QStringLiteral("host"), hostOf(server)}});
        for (int i = 0; i < fileReads; ++i)
            QTest::ignoreMessage(QtDebugMsg, "MainForm::setLocalCfgFile");
        Arguments arguments(argv);
        MainForm window(arguments.argc(), arguments.argv());
        if (!downloads) // the end step ran inside the constructor
            QCOMPARE(enabledConfigControls(window), 4);
        QVERIFY(waitForEndStep(window));
        QCOMPARE(server.requests.size(), downloads ? 1 : 0);
        QCOMPARE(storedCopy(), contents[stored]);
    }

    // Two files read: the side panel holds the groups of both.
    void twoConfigFilesAddUp()
    {
        QTemporaryDir dir;
        QJsonObject first = builtInObject();
        QJsonObject second = withChangedLinks(builtInObject(), 2);
        QJsonArray groups = second.value(QStringLiteral("groups")).toArray();
        QJsonObject group0 = groups.at(0).toObject();
        group0.insert(QStringLiteral("items"), QJsonArray{QStringLiteral("Вторая ссылка")});
        group0.insert(QStringLiteral("urls"),
                      QJsonArray{QStringLiteral("https://second.example/")});
        groups.replace(0, group0);
        second.insert(QStringLiteral("groups"), groups);
        const QString a = dir.filePath(QStringLiteral("a.json")),
                      b = dir.filePath(QStringLiteral("b.json"));
        for (const auto &pair : {qMakePair(a, first), qMakePair(b, second)}) {
            QFile file(pair.first);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(documentOf(pair.second));
        }
        Arguments arguments({QStringLiteral("--config"), a, QStringLiteral("--config"), b});
        MainForm window(arguments.argc(), arguments.argv());
        const QStringList links = shownLinks(window);
        QVERIFY(links.contains(QStringLiteral("Информация об услуге")));
        QVERIFY(links.contains(QStringLiteral("Вторая ссылка")));
    }

    // A file read with "--config" is compared with the previous stored copy.
    void configFileComparedWithStoredCopy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(namedDocument(QStringLiteral("kind1")));
        file.close();
        writeSettings(
            {{QStringLiteral("tabIndex"), 1},
             {QStringLiteral("config2.json"), namedDocument(QStringLiteral("kind1")).toBase64()}});
        Arguments same({QStringLiteral("--config"), path});
        {
            MainForm window(same.argc(), same.argv());
            QVERIFY(!blinking(window));
        }
        writeSettings({{QStringLiteral("config2.json"),
                        namedDocument(QStringLiteral("builtin")).toBase64()}});
        MainForm window(same.argc(), same.argv());
        QVERIFY(blinking(window));
    }

    // The stored tab; anything outside 0..2 gives the first page.
    void storedTabIndex_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("tab");
        QTest::newRow("none") << QVariant() << 0;
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("3") << QVariant(3) << 0;
        QTest::newRow("-1") << QVariant(-1) << 0;
        QTest::newRow("text") << QVariant(QStringLiteral("server")) << 0;
    }

    void storedTabIndex()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, tab);
        QVariantMap values{
            {QStringLiteral("host"), QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())}};
        if (stored.isValid())
            values.insert(QStringLiteral("tabIndex"), stored);
        writeSettings(values);
        MainForm window(0, nullptr);
        QCOMPARE(tabsOf(window)->mCurrentIndex, tab);
        QCOMPARE(
            window.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex(),
            tab);
        QVERIFY(waitForEndStep(window));
    }

    // The base address always ends in "/"; the file name follows it directly.
    void hostAddress_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("used");
        QTest::newRow("with slash") << "/dovave/"
                                    << "/dovave/";
        QTest::newRow("without slash") << "/dovave"
                                       << "/dovave/";
        QTest::newRow("root without slash") << ""
                                            << "/";
        QTest::newRow("deeper") << "/a/b/"
                                << "/a/b/";
    }

    void hostAddress()
    {
        QFETCH(QString, path);
        QFETCH(QString, used);
        HttpFixture server;
        QVERIFY(server.start());
        server.answer(404, QByteArray());
        writeSettings({{QStringLiteral("host"), server.baseUrl(path)}});
        QTest::ignoreMessage(QtDebugMsg,
                             QStringLiteral("host \"%1\"").arg(server.baseUrl(used)).toUtf8());
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window));
        QCOMPARE(server.requests,
                 QStringList{QStringLiteral("GET %1config2.json HTTP/1.1").arg(used)});
    }

    // Without a stored "host" the provider's address is used, over TLS.
    void defaultHost()
    {
        QVERIFY(QUrl(QString::fromUtf8(korvel_config::configBaseUrl)).scheme() ==
                QStringLiteral("https"));
        QTest::ignoreMessage(QtDebugMsg, QStringLiteral("host \"%1\"")
                                             .arg(QString::fromUtf8(korvel_config::configBaseUrl))
                                             .toUtf8());
        setConfigTransferTimeoutForTests(300);
        MainForm window(0, nullptr);
        QVERIFY(waitForEndStep(window, 20000));
    }
};

QTEST_MAIN(TestMainFormConfig)
#include "test_mainform_config.moc"
