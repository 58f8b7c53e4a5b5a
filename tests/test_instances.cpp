// Real processes of the real program sharing one user's single-instance key.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {
const char wakeUpLine[] = "(\"KORVELIA.another.instance\")";

// The first instance is up once a later start finds it; a started first
// instance stays running, so poll with real later starts.
struct Instance
{
    QProcess process;
    QByteArray errors;

    bool start()
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(KORVEL_BINARY_PATH), QStringList());
        return process.waitForStarted(10000);
    }
    QByteArray readErrors()
    {
        errors += process.readAllStandardError();
        return errors;
    }
    bool stop()
    {
        if (process.state() == QProcess::NotRunning)
            return true;
        process.terminate();
        return process.waitForFinished(10000);
    }
};

struct LaterStart
{
    int exitCode = -1;
    QByteArray errors;
};

LaterStart startAgain()
{
    QProcess p;
    p.start(QStringLiteral(KORVEL_BINARY_PATH), QStringList());
    LaterStart result;
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
        return result;
    }
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.errors = p.readAllStandardError();
    return result;
}

// Waits until a later start finds the given instance and wakes it.
bool wakesUp(Instance &first)
{
    const int before = first.readErrors().count(wakeUpLine);
    LaterStart later = startAgain();
    if (later.exitCode != 0 || !later.errors.contains("another instance of app is exists."))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        first.process.waitForReadyRead(100);
        if (first.readErrors().count(wakeUpLine) > before)
            return true;
    }
    return false;
}

bool blockKeyFileExists()
{
    return !QDir::temp().entryList({QStringLiteral("qipc_sharedmemory_*")}, QDir::Files).isEmpty();
}

bool waitForMailbox(Instance &first)
{
    // Looking at the block through shared memory of our own would take part
    // in its locking; its key file appears when the first instance makes it.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && first.process.state() == QProcess::Running) {
        if (blockKeyFileExists()) {
            first.process.waitForFinished(100);
            return first.process.state() == QProcess::Running;
        }
        first.process.waitForFinished(20);
    }
    return false;
}
} // namespace

class TestInstances : public QObject
{
    Q_OBJECT

private slots:
    // An instance ended by a signal never detaches: its block and the block's
    // lock would stay in the kernel after the temporary folder has gone.
    void cleanup()
    {
        QSharedMemory block(QStringLiteral("KORVELIA.runguard.key"));
        if (block.attach())
            block.detach(); // nobody holds it any more, so this removes it
        // Creating takes the lock over; block and lock go with this object.
        block.create(1);
    }

    void secondStartWakesTheFirst()
    {
        Instance first;
        QVERIFY(first.start());
        QVERIFY(waitForMailbox(first));
        QVERIFY(wakesUp(first));
        // A later start never stays: the first instance is still the only one.
        QCOMPARE(first.process.state(), QProcess::Running);
        QVERIFY(!first.readErrors().contains("another instance of app is exists."));
        QVERIFY(first.stop());
    }

    void twoLaterStartsBothArrive()
    {
        Instance first;
        QVERIFY(first.start());
        QVERIFY(waitForMailbox(first));
        QVERIFY(wakesUp(first));
        QVERIFY(wakesUp(first));
        QCOMPARE(first.readErrors().count(wakeUpLine), 2);
        QVERIFY(first.stop());
    }

    void startsAgainAfterTheFirstDied_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("killed") << int(SIGKILL);
        QTest::newRow("terminated") << int(SIGTERM);
    }

    void startsAgainAfterTheFirstDied()
    {
        QFETCH(int, signal);
        Instance died;
        QVERIFY(died.start());
        QVERIFY(waitForMailbox(died));
        QVERIFY(wakesUp(died));
        ::kill(pid_t(died.process.processId()), signal);
        QVERIFY(died.process.waitForFinished(10000));
        QCOMPARE(died.process.exitStatus(), QProcess::CrashExit);
        // It never detached: its block is still there.
        QVERIFY(blockKeyFileExists());

        // That block must not turn the next start into a later start that
        // nobody answers.
        Instance next;
        QVERIFY(next.start());
        QVERIFY(!next.process.waitForFinished(1500));
        QVERIFY(!next.readErrors().contains("another instance of app is exists."));
        QVERIFY(wakesUp(next));
        QVERIFY(wakesUp(next));
        QVERIFY(next.stop());
    }

    // No block can be made or found (the temporary folder is not a folder):
    // the start says so and still goes on as an instance with its window.
    void withoutMailboxStillStarts()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        Instance alone;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), notAFolder);
        alone.process.setProcessEnvironment(environment);
        QVERIFY(alone.start());
        QElapsedTimer clock;
        clock.start();
        while (!alone.readErrors().contains("SingleApp error") && clock.elapsed() < 10000 &&
               alone.process.state() == QProcess::Running)
            alone.process.waitForReadyRead(100);
        QVERIFY(alone.readErrors().contains("SingleApp error"));
        // A later start would have ended by now.
        QVERIFY(!alone.process.waitForFinished(1500));
        QVERIFY(!alone.readErrors().contains("another instance of app is exists."));
        QVERIFY(alone.stop());
    }
};

QTEST_GUILESS_MAIN(TestInstances)
#include "test_instances.moc"
