// Real processes of the real program sharing one user's single-instance key.
#include "instanceguard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace instanceguard;

namespace {
const char wakeUpLine[] = "(\"KORVELIA.another.instance\")";

// Room for a start or an end of the program: one of the sanitized build on a
// busy machine was seen to take more than 15 s. The waits end at the event.
constexpr int startWaitMs = 120000;

QProcessEnvironment withRuntimeFolder(const QString &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!runtime.isEmpty())
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

// The first instance is up once a later start finds it; a started first
// instance stays running, so poll with real later starts.
struct Instance
{
    QProcess process;
    QByteArray errors;

    bool start(const QString &runtime = QString())
    {
        if (!runtime.isEmpty())
            process.setProcessEnvironment(withRuntimeFolder(runtime));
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
        return process.waitForFinished(startWaitMs);
    }
};

struct LaterStart
{
    int exitCode = -1;
    QByteArray errors;
};

LaterStart startAgain(const QString &runtime = QString())
{
    QProcess p;
    p.setProcessEnvironment(withRuntimeFolder(runtime));
    p.start(QStringLiteral(KORVEL_BINARY_PATH), QStringList());
    LaterStart result;
    if (!p.waitForFinished(startWaitMs)) {
        p.kill();
        p.waitForFinished();
        return result;
    }
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.errors = p.readAllStandardError();
    return result;
}

// Waits until a later start (with the given runtime folder) finds the given
// instance and wakes it.
bool wakesUp(Instance &first, const QString &runtime = QString())
{
    const int before = first.readErrors().count(wakeUpLine);
    LaterStart later = startAgain(runtime);
    if (later.exitCode != 0 || !later.errors.contains("another instance of app is exists."))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < startWaitMs) {
        first.process.waitForReadyRead(100);
        if (first.readErrors().count(wakeUpLine) > before)
            return true;
    }
    return false;
}

// Waits until the instance holds the guard's lock in the runtime folder.
bool waitForMailbox(Instance &first, const QString &folder = runtimeFolder())
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < startWaitMs && first.process.state() == QProcess::Running) {
        // The first instance takes its lock before it sizes the mailbox.
        if (isLockHeld(lockPath(folder)) && QFileInfo(mailboxPath(folder)).size() == 5000)
            return true;
        first.process.waitForFinished(20);
    }
    // Say what became of the instance: a wait that ends early is a start that ended.
    qWarning("instance state %d, exit status %d, code %d, error output:\n%s",
             int(first.process.state()), int(first.process.exitStatus()),
             first.process.exitCode(), first.readErrors().right(4000).constData());
    return false;
}
} // namespace

class TestInstances : public QObject
{
    Q_OBJECT

private slots:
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
        // It never cleaned up: its files are still there.
        QVERIFY(QFile::exists(lockPath()));
        QCOMPARE(QFileInfo(mailboxPath()).size(), qint64(5000));

        // That block must not turn the next start into a later start that
        // nobody answers.
        Instance next;
        QVERIFY(next.start());
        QVERIFY(waitForMailbox(next));
        QVERIFY(!next.readErrors().contains("another instance of app is exists."));
        QVERIFY(wakesUp(next));
        QVERIFY(wakesUp(next));
        QVERIFY(next.stop());
    }

    // Someone else holds the running instance's mailbox lock for ever: a
    // later start still ends, as a later start, and once the lock is free
    // the next one wakes the first instance.
    void heldMailboxLockDoesNotHangLaterStart()
    {
        Instance first;
        QVERIFY(first.start());
        QVERIFY(waitForMailbox(first));
        {
            HeldLock someoneElse(mailboxPath(), 10000);
            QVERIFY(someoneElse.held());
            LaterStart later = startAgain();
            QCOMPARE(later.exitCode, 0);
            QVERIFY(later.errors.contains("another instance of app is exists."));
        }
        QVERIFY(wakesUp(first));
        QCOMPARE(first.readErrors().count(wakeUpLine), 1);
        QVERIFY(first.stop());
    }

    // Two sessions of one user with runtime folders of their own but one
    // temporary folder: each start is a first instance of its own.
    void separateRuntimeFoldersNeverMeet()
    {
        QTemporaryDir one, two;
        QVERIFY(one.isValid() && two.isValid());
        Instance a, b;
        QVERIFY(a.start(one.path()));
        QVERIFY(waitForMailbox(a, one.path()));
        QVERIFY(wakesUp(a, one.path()));
        // a is up and answers: b must not take it for its own running instance.
        QVERIFY(b.start(two.path()));
        QVERIFY(waitForMailbox(b, two.path()));
        QVERIFY(wakesUp(b, two.path()));
        QVERIFY(wakesUp(a, one.path()));
        QCOMPARE(a.readErrors().count(wakeUpLine), 2);
        QCOMPARE(b.readErrors().count(wakeUpLine), 1);
        QVERIFY(!a.readErrors().contains("another instance of app is exists."));
        QVERIFY(!b.readErrors().contains("another instance of app is exists."));
        QVERIFY(a.stop());
        QVERIFY(b.stop());
    }

    // The programs an instance starts (the Remote Desktop client among them)
    // must not take its guard's files with them: a lock inherited by a
    // client that outlives the instance would make every later start a
    // later start that nobody answers.
    void guardFilesCloseOnStart()
    {
        Instance first;
        QVERIFY(first.start());
        QVERIFY(waitForMailbox(first));
        const QString fds = QStringLiteral("/proc/%1/fd").arg(first.process.processId());
        QStringList seen;
        for (const QFileInfo &entry : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
            const QString target = entry.symLinkTarget();
            if (target != lockPath() && target != mailboxPath())
                continue;
            QFile info(QStringLiteral("/proc/%1/fdinfo/%2")
                           .arg(first.process.processId())
                           .arg(entry.fileName()));
            QVERIFY(info.open(QIODevice::ReadOnly));
            const QByteArray text = info.readAll();
            const int at = text.indexOf("flags:");
            QVERIFY(at >= 0);
            bool ok = false;
            const uint flags = text.mid(at + 6, text.indexOf('\n', at) - at - 6)
                                   .trimmed()
                                   .toUInt(&ok, 8);
            QVERIFY(ok);
            QVERIFY2(flags & O_CLOEXEC, qPrintable(target));
            seen << QFileInfo(target).fileName();
        }
        seen.sort();
        QCOMPARE(seen, QStringList({key + QStringLiteral(".lock"), key + QStringLiteral(".mailbox")}));
        QVERIFY(first.stop());
    }

    // No block can be made or found (no runtime folder, and the temporary
    // folder where one would be made is not a folder):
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
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), notAFolder);
        environment.insert(QStringLiteral("TMPDIR"), notAFolder);
        alone.process.setProcessEnvironment(environment);
        QVERIFY(alone.start());
        QElapsedTimer clock;
        clock.start();
        while (!alone.readErrors().contains("SingleApp error") && clock.elapsed() < startWaitMs &&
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
