// Real processes of the real program sharing one user's single-instance key.
#include "instanceguard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>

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

    bool start(const QString &runtime = QString(), const QStringList &args = {})
    {
        return start(withRuntimeFolder(runtime), args);
    }
    bool start(const QProcessEnvironment &environment, const QStringList &args = {})
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(KORVEL_BINARY_PATH), args);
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

LaterStart startAgain(const QProcessEnvironment &environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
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

LaterStart startAgain(const QString &runtime = QString())
{
    return startAgain(withRuntimeFolder(runtime));
}

// Waits until a later start (with the given environment) finds the given
// instance and wakes it.
bool wakesUp(Instance &first, const QProcessEnvironment &environment)
{
    const int before = first.readErrors().count(wakeUpLine);
    LaterStart later = startAgain(environment);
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

bool wakesUp(Instance &first, const QString &runtime = QString())
{
    return wakesUp(first, withRuntimeFolder(runtime));
}

// Waits until the mailbox file has the given size again while the instance runs.
bool waitForMailboxSize(Instance &first, qint64 size)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && first.process.state() == QProcess::Running) {
        if (QFileInfo(mailboxPath()).size() == size)
            return true;
        first.process.waitForFinished(20);
    }
    return false;
}

// The folder the guard falls back to: the program's own in the user's data folder.
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Korvelia/KORVELIA");
}

// The built-in configuration document with an announcement: read from a
// "--config" file, it is shown by a modal message inside the window's
// construction, before main has connected the window to the mailbox.
QByteArray documentWithAnnouncement()
{
    QFile file(QStringLiteral(KORVEL_TEST_DATA_DIR "/../../resources/config2.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    bytes.replace("\r\n", "");
    QJsonObject document = QJsonDocument::fromJson(bytes).object();
    if (document.isEmpty())
        return QByteArray();
    document.insert(QStringLiteral("anon"),
                    QString::fromLatin1(QByteArrayLiteral("<p>Announcement</p>").toBase64()));
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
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

    // With XDG_RUNTIME_DIR unset Qt takes a name of the shared temporary
    // folder, which another user can make first. The guard then goes to the
    // program's folder in the user's data folder, and later starts still
    // find the first instance there.
    void foreignRuntimeFolderFallsBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another user's") << "other owner";
        QTest::newRow("another user's, open to all") << "other owner, open";
        QTest::newRow("a link to a folder of ours") << "link";
    }

    void foreignRuntimeFolderFallsBack()
    {
        QFETCH(QString, kind);
        QTemporaryDir temp, target;
        QVERIFY(temp.isValid() && target.isValid());
        const passwd *user = ::getpwuid(::geteuid());
        QVERIFY(user);
        const QString planted =
            temp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name));
        const QByteArray plantedName = QFile::encodeName(planted);
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(target.path(), planted));
        } else {
            QVERIFY(QDir().mkdir(planted));
            const mode_t mode = kind.endsWith(QLatin1String("open")) ? 0777 : 0700;
            QCOMPARE(::chmod(plantedName.constData(), mode), 0);
            if (::chown(plantedName.constData(), 65534, 65534) != 0)
                QSKIP("giving a folder to another user needs root");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), temp.path());

        Instance first;
        QVERIFY(first.start(environment));
        QVERIFY(waitForMailbox(first, dataFolder()));
        QVERIFY(wakesUp(first, environment));
        QVERIFY(wakesUp(first, environment));
        QCOMPARE(first.readErrors().count(wakeUpLine), 2);
        QCOMPARE(first.readErrors().count("the runtime folder is not the user's own"), 1);
        QVERIFY(!first.readErrors().contains("SingleApp error"));
        // Nothing went into the planted folder, and the folder used is closed.
        QVERIFY(QDir(planted).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(QFileInfo(dataFolder()).permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(QFileInfo(dataFolder()).ownerId(), uint(::geteuid()));
        QVERIFY(first.stop());
    }

    // Someone cut or lengthened the running instance's mailbox: it sets it
    // back to its size, and later starts wake it again.
    void wrongSizedMailboxIsSetBack_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("emptied") << 0;
        QTest::newRow("cut") << 100;
        QTest::newRow("lengthened") << 10000;
    }

    void wrongSizedMailboxIsSetBack()
    {
        QFETCH(int, size);
        Instance first;
        QVERIFY(first.start());
        QVERIFY(waitForMailbox(first));
        QVERIFY(wakesUp(first));
        QCOMPARE(::truncate(QFile::encodeName(mailboxPath()).constData(), off_t(size)), 0);
        QVERIFY(waitForMailboxSize(first, 5000));
        QVERIFY(wakesUp(first));
        QVERIFY(first.readErrors().contains("SingleApp: mailbox set back to 5000 bytes"));
        QCOMPARE(first.readErrors().count(wakeUpLine), 2);
        QVERIFY(first.stop());
    }

    // A later start while the first instance shows a message inside its
    // window's construction: the record stays in the mailbox, to be handed
    // to the window once main has connected it, instead of being read into
    // nothing by the message's own loop.
    void wakeUpDuringConstructionIsKept()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray document = documentWithAnnouncement();
        QVERIFY(!document.isEmpty());
        const QString path = dir.filePath(QStringLiteral("announcement.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(document), qint64(document.size()));
        file.close();

        // A HOME of its own: the document is stored as the last good copy,
        // and its announcement must not greet the other cases' instances.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir.path());
        Instance first;
        QVERIFY(first.start(environment, {QStringLiteral("--config"), path}));
        QVERIFY(waitForMailbox(first));
        const LaterStart later = startAgain();
        QCOMPARE(later.exitCode, 0);
        QVERIFY(later.errors.contains("another instance of app is exists."));
        // A poll that has surely run after the post: the one that sets the
        // mailbox back to its size (a cut that leaves the record whole).
        QCOMPARE(::truncate(QFile::encodeName(mailboxPath()).constData(), 4000), 0);
        QVERIFY(waitForMailboxSize(first, 5000));
        const QByteArray record = char(25) + QByteArray("KORVELIA.another.instance") + '\0';
        QCOMPARE(mailboxBytes(record.size()), record);
        QVERIFY(!first.readErrors().contains(wakeUpLine));
        QCOMPARE(first.process.state(), QProcess::Running);
        QVERIFY(first.stop());
    }

    // No block can be made or found (no runtime folder, the temporary folder
    // where one would be made is not a folder, and no data folder either):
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
        // Nor is the home or data folder, where the guard would go instead.
        for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR", "HOME", "XDG_DATA_HOME"})
            environment.insert(QLatin1String(name), notAFolder);
        QVERIFY(alone.start(environment));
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
