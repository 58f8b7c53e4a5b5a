// The detached start of a program: its arguments, the lookup on PATH, the
// failures, the state the new process starts in, and that it neither hangs
// while other threads run nor leaves a zombie behind.
#include "clientstandin.h"
#include "corefiles.h"
#include "platform/processlaunch.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// A program that writes its blocked signals, each of its arguments followed
// by a 0 byte and its session, then marks the run done. The signal mask is
// read with shell builtins before anything else: the shell blocks every
// signal around each external command it starts and clears the mask after
// the first one, so a mask read later says nothing about the one it got.
bool writeRecorder(const QString &path, const QString &record)
{
    const QByteArray out = QFile::encodeName(record);
    const QByteArray body = "#!/bin/sh\n"
                            "out='" + out + "'\n"
                            "while read -r key value; do\n"
                            "  case $key in SigBlk:) printf '%s\\n' \"$value\" > \"$out.blocked\" ;; esac\n"
                            "done < /proc/$$/status\n"
                            "for a; do printf '%s\\0' \"$a\"; done > \"$out.args\"\n"
                            "cut -d' ' -f6 /proc/$$/stat > \"$out.session\"\n"
                            "touch \"$out.done\"\n";
    return writeFile(path, body) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}

// Every child of this process, running or ended but not yet waited for, as
// "pid state". Once a test starts no more, this can only shrink: a test waits
// for it to be empty. A list of the ended ones alone would be empty while the
// children still run and again after each is reaped, so it can hold, fail and
// hold again.
QStringList childrenLeft()
{
    QStringList children;
    const QString self = QString::number(getpid());
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString stat = QString::fromLatin1(readAll(it.next() + QStringLiteral("/stat")));
        // "pid (name) state ppid ...": the name may hold blanks, so read after it.
        const QStringList fields = stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2)
                                       .split(QLatin1Char(' '));
        if (fields.size() > 1 && fields[1] == self)
            children << it.fileName() + QLatin1Char(' ') + fields[0];
    }
    return children;
}

} // namespace

class TestProcessLaunch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;
    QString mFolder;
    QString mRecord;

    bool waitForRun() const
    {
        return QTest::qWaitFor(
            [this] { return QFile::exists(mRecord + QStringLiteral(".done")); }, 15000);
    }

    void forgetRun() const
    {
        for (const char *suffix : {".args", ".session", ".blocked", ".done"})
            QFile::remove(mRecord + QLatin1String(suffix));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        mFolder = mDir.filePath(QStringLiteral("bin"));
        mRecord = mDir.filePath(QStringLiteral("record"));
        QVERIFY(QDir().mkpath(mFolder));
        QVERIFY(writeRecorder(mFolder + QStringLiteral("/recorder"), mRecord));
    }

    void init() { forgetRun(); }

    void argumentsArriveUnchanged_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("a path with blanks")
            << QStringList{QStringLiteral("/tmp/my files/office 7 (8441270).rdp")};
        QTest::newRow("shell characters")
            << QStringList{QStringLiteral("$(touch x); `id` | * > y"), QStringLiteral("'\"\\")};
        QTest::newRow("empty and dashes")
            << QStringList{QString(), QStringLiteral("-v"), QStringLiteral("--")};
        QTest::newRow("Cyrillic") << QStringList{QStringLiteral("Аренда сервера.rdp")};
    }

    void argumentsArriveUnchanged()
    {
        QFETCH(QStringList, arguments);
        const PathGuard path(mFolder);
        std::vector<std::u16string> given;
        for (const QString &argument : arguments)
            given.push_back(u16(argument));
        std::uint32_t error = 1;
        QVERIFY(startDetachedProcess(u"recorder", given, error));
        QCOMPARE(error, 0u);
        QVERIFY(waitForRun());

        QStringList received;
        const QByteArray bytes = readAll(mRecord + QStringLiteral(".args"));
        for (const QByteArray &part : bytes.split('\0'))
            received << QFile::decodeName(part);
        received.removeLast(); // after the last terminator
        QCOMPARE(received, arguments);
    }

    void programByFullPath()
    {
        std::uint32_t error = 1;
        QVERIFY(startDetachedProcess(u16(mFolder + QStringLiteral("/recorder")), {u"full"}, error));
        QVERIFY(waitForRun());
        QCOMPARE(readAll(mRecord + QStringLiteral(".args")), QByteArray("full", 5));
    }

    void programNotStarted_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("expected");
        QTest::newRow("not on PATH") << QStringLiteral("no-such-program") << QString() << ENOENT;
        QTest::newRow("no name") << QString() << QString() << ENOENT;
        QTest::newRow("0 in the name") << QStringLiteral("recorder") + QChar(0) << QString()
                                       << EINVAL;
        QTest::newRow("0 in an argument")
            << QStringLiteral("recorder") << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
            << EINVAL;
    }

    void programNotStarted()
    {
        QFETCH(QString, program);
        QFETCH(QString, argument);
        QFETCH(int, expected);
        const PathGuard path(mFolder);
        std::uint32_t error = 0;
        QVERIFY(!startDetachedProcess(u16(program), {u16(argument)}, error));
        QCOMPARE(int(error), expected);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(mRecord + QStringLiteral(".done")));
    }

    // Not executable: the system's own code comes back.
    void programNotExecutable()
    {
        const QString plain = mDir.filePath(QStringLiteral("plain"));
        QVERIFY(writeFile(plain, "#!/bin/sh\ntouch \"$0.ran\"\n"));
        std::uint32_t error = 0;
        QVERIFY(!startDetachedProcess(u16(plain), {}, error));
        QCOMPARE(int(error), EACCES);
    }

    // Its own session, no signal blocked, even when the calling thread blocks some.
    void startsDetached()
    {
        sigset_t blocked, previous;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        sigaddset(&blocked, SIGTERM);
        QCOMPARE(pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);
        std::uint32_t error = 0;
        const bool started =
            startDetachedProcess(u16(mFolder + QStringLiteral("/recorder")), {}, error);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        QVERIFY(started);
        QVERIFY(waitForRun());

        const QByteArray session = readAll(mRecord + QStringLiteral(".session")).trimmed();
        QVERIFY(!session.isEmpty());
        QVERIFY(session.toLongLong() != getsid(0));
        QCOMPARE(readAll(mRecord + QStringLiteral(".blocked")).trimmed(),
                 QByteArray("0000000000000000"));
    }

    // An ended program is waited for: no zombie stays behind, so in the end
    // no child is left at all.
    void endedProgramsAreReaped()
    {
        const QString program = mFolder + QStringLiteral("/recorder");
        for (int i = 0; i < 5; ++i) {
            forgetRun();
            std::uint32_t error = 0;
            QVERIFY(startDetachedProcess(u16(program), {}, error));
            QVERIFY(waitForRun());
        }
        QTRY_COMPARE_WITH_TIMEOUT(childrenLeft(), QStringList(), 30000);
    }

    // Another thread reading the environment the whole time (as the network
    // threads do for their proxy settings) must not stop a start: a new
    // process that took a lock before exec would wait for it forever.
    void startsWhileAnotherThreadReadsTheEnvironment()
    {
        std::atomic<bool> stop{false};
        QThread *reader = QThread::create([&stop] {
            while (!stop.load())
                qgetenv("PATH");
        });
        reader->start();
        const PathGuard path(mFolder);
        int started = 0;
        for (int i = 0; i < 200; ++i) {
            std::uint32_t error = 0;
            started += startDetachedProcess(u"true", {}, error) ? 1 : 0;
        }
        stop = true;
        reader->wait();
        delete reader;
        QCOMPARE(started, 200);
        QTRY_COMPARE_WITH_TIMEOUT(childrenLeft(), QStringList(), 30000);
    }
};

QTEST_GUILESS_MAIN(TestProcessLaunch)
#include "test_processlaunch.moc"
