// The mailbox seen from the first instance: this test process is the first
// instance (its application object is a SingleApplication on the program's
// key), and real later starts post into it.
#include "instanceguard.h"
#include "app/singleapplication.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace instanceguard;

namespace {

SingleApplication *singleApp()
{
    return static_cast<SingleApplication *>(qApp);
}

// Room for a later start to end: a start of the sanitized build on a busy
// machine was seen to take more than 15 s. The waits end at the event; this
// is only how long they may take.
constexpr int startWaitMs = 120000;

// Runs a later start that posts the given texts; returns its output lines.
// A probe that does not end normally with 0 (a sanitizer's report included)
// adds a line with its exit code and its error output, which no expected
// output holds.
QStringList
runProbe(const QStringList &texts,
         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
         QByteArray *errors = nullptr)
{
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KORVEL_PROBE_PATH), texts);
    if (!probe.waitForFinished(startWaitMs)) {
        probe.kill();
        probe.waitForFinished();
        return {QStringLiteral("probe did not end")};
    }
    const QByteArray errorOutput = probe.readAllStandardError();
    if (errors)
        *errors = errorOutput;
    QStringList lines = QString::fromUtf8(probe.readAllStandardOutput())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        lines << QStringLiteral("exit %1: %2")
                     .arg(probe.exitCode())
                     .arg(QString::fromLocal8Bit(errorOutput));
    return lines;
}

QStringList repeat(const QString &text, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << text;
    return list;
}
} // namespace

class TestSingleApplication : public QObject
{
    Q_OBJECT

    static QByteArray mailbox(int bytes) { return mailboxBytes(bytes); }

    // What the window is in the program: something that receives what a
    // poll reads. Without one a poll leaves the mailbox as it is.
    std::unique_ptr<QSignalSpy> mReceiver;

private slots:
    void initTestCase()
    {
        mReceiver.reset(new QSignalSpy(singleApp(), SIGNAL(messageAvailable(QStringList))));
        QVERIFY(!singleApp()->alreadyRunning());
        QCOMPARE(QFileInfo(mailboxPath()).size(), qint64(SingleApplication::mailboxSize));
        QVERIFY(isLockHeld(lockPath()));
        QCOMPARE(mailbox(1), QByteArray(1, '\0'));
    }

    void init()
    {
        // Start every case from an empty mailbox.
        singleApp()->checkForMessage();
    }

    void firstInstanceRefusesToSend()
    {
        QVERIFY(!singleApp()->sendMessage(QStringLiteral("KORVELIA.another.instance")));
        QCOMPARE(mailbox(1), QByteArray(1, '\0'));
    }

    void recordsAreLengthPrefixedUtf8()
    {
        const QString cyrillic = QStringLiteral("Привет");
        QCOMPARE(runProbe({QStringLiteral("KORVELIA.another.instance"), cyrillic}),
                 QStringList(
                     {QStringLiteral("running"), QStringLiteral("true"), QStringLiteral("true")}));

        QByteArray expected;
        expected += char(25);
        expected += "KORVELIA.another.instance";
        expected += char(12); // six letters, two bytes each in UTF-8
        expected += cyrillic.toUtf8();
        expected += '\0';
        QCOMPARE(mailbox(expected.size()), expected);

        QSignalSpy spy(singleApp(), SIGNAL(messageAvailable(QStringList)));
        singleApp()->checkForMessage();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(),
                 QStringList({QStringLiteral("KORVELIA.another.instance"), cyrillic}));
        QCOMPARE(mailbox(1), QByteArray(1, '\0'));
    }

    void nextRecordAfterPollStartsAtZero()
    {
        QCOMPARE(runProbe({QStringLiteral("first")}),
                 QStringList({QStringLiteral("running"), QStringLiteral("true")}));
        singleApp()->checkForMessage();
        QCOMPARE(runProbe({QStringLiteral("ab")}),
                 QStringList({QStringLiteral("running"), QStringLiteral("true")}));
        // The new record overwrites the old one from offset 0; the old text's
        // tail lies past the end marker.
        QCOMPARE(mailbox(5), QByteArray("\x02"
                                        "ab\0s",
                                        5));
    }

    void emptyPollEmitsNothing()
    {
        QSignalSpy spy(singleApp(), SIGNAL(messageAvailable(QStringList)));
        singleApp()->checkForMessage();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(mailbox(1), QByteArray(1, '\0'));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("results");
        QTest::newRow("empty") << QStringList{QStringLiteral("")}
                               << QStringList{QStringLiteral("false")};
        QTest::newRow("127 bytes")
            << QStringList{QStringLiteral("@127")} << QStringList{QStringLiteral("true")};
        QTest::newRow("128 bytes")
            << QStringList{QStringLiteral("@128")} << QStringList{QStringLiteral("false")};
        // 64 two-byte letters are 128 bytes although only 64 characters.
        QTest::newRow("64 Cyrillic letters")
            << QStringList{QString(64, QChar(0x0416))} << QStringList{QStringLiteral("false")};
        QTest::newRow("63 Cyrillic letters")
            << QStringList{QString(63, QChar(0x0416))} << QStringList{QStringLiteral("true")};
        // 39 records of 128 bytes end at 4992: 8 bytes are left for a length
        // byte, the text and the end marker.
        QTest::newRow("full mailbox")
            << (repeat(QStringLiteral("@127"), 40))
            << (repeat(QStringLiteral("true"), 39) << QStringLiteral("false"));
        QTest::newRow("exact fit")
            << (repeat(QStringLiteral("@127"), 39) << QStringLiteral("@7") << QStringLiteral("@6"))
            << (repeat(QStringLiteral("true"), 39)
                << QStringLiteral("false") << QStringLiteral("true"));
    }

    void refusals()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, results);
        QCOMPARE(runProbe(texts), QStringList(QStringLiteral("running")) + results);

        QSignalSpy spy(singleApp(), SIGNAL(messageAvailable(QStringList)));
        singleApp()->checkForMessage();
        const int accepted = results.count(QStringLiteral("true"));
        QCOMPARE(spy.count(), accepted ? 1 : 0);
        if (accepted) {
            const QStringList got = spy.at(0).at(0).toStringList();
            QCOMPARE(got.size(), accepted);
            int used = 0;
            for (const QString &text : got)
                used += 1 + text.toUtf8().size();
            QVERIFY(used + 1 <= SingleApplication::mailboxSize);
        }
    }

    // The start that goes on without a mailbox (no private folder to keep
    // it in): reading the mailbox does nothing there, and posting fails.
    void pollWithoutMailbox()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Neither the runtime folder nor the temporary folder (where a
        // runtime folder of its own would be made) is a folder, nor is the
        // home or data folder, where the guard would go instead.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR", "HOME", "XDG_DATA_HOME"})
            environment.insert(QLatin1String(name), notAFolder);

        QByteArray errors;
        QCOMPARE(
            runProbe({QStringLiteral("--poll"), QStringLiteral("text"), QStringLiteral("--poll")},
                     environment, &errors),
            QStringList({QStringLiteral("first"), QStringLiteral("polled"), QStringLiteral("false"),
                         QStringLiteral("polled")}));
        QVERIFY(errors.contains("SingleApp error"));
    }

    // A record posted before anything receives it (the window is still being
    // built and runs a message's loop) is kept, and handed over by the first
    // poll after something is connected.
    void recordsWaitForAReceiver()
    {
        mReceiver.reset();
        auto reconnect = qScopeGuard([this] {
            mReceiver.reset(new QSignalSpy(singleApp(), SIGNAL(messageAvailable(QStringList))));
        });
        QCOMPARE(runProbe({QStringLiteral("KORVELIA.another.instance")}),
                 QStringList({QStringLiteral("running"), QStringLiteral("true")}));
        const QByteArray posted = char(25) + QByteArray("KORVELIA.another.instance") + '\0';
        singleApp()->checkForMessage();
        singleApp()->checkForMessage();
        QCOMPARE(mailbox(posted.size()), posted);

        QSignalSpy window(singleApp(), SIGNAL(messageAvailable(QStringList)));
        singleApp()->checkForMessage();
        QCOMPARE(window.count(), 1);
        QCOMPARE(window.at(0).at(0).toStringList(),
                 QStringList({QStringLiteral("KORVELIA.another.instance")}));
        QCOMPARE(mailbox(1), QByteArray(1, '\0'));
    }

    // Whoever can open a block's file can cut it while its owner holds the
    // block's lock (ftruncate takes none): a read then comes up short, and
    // neither it nor a write ends the process. The owner sets the size back
    // at its next lock.
    void blockCutWhileLocked()
    {
        InstanceBlock block;
        const QString name = QStringLiteral("KORVELIA.cut.key");
        QCOMPARE(block.open(name, SingleApplication::mailboxSize), InstanceBlock::Role::First);
        const QString path = runtimeFolder() + QLatin1Char('/') + name + QLatin1String(".mailbox");
        QVERIFY(block.lock(1000));
        const QByteArray record = char(3) + QByteArray("abc") + '\0';
        QVERIFY(block.write(0, record.constData(), record.size()));
        QVERIFY(::truncate(QFile::encodeName(path).constData(), 2) == 0);
        char bytes[SingleApplication::mailboxSize];
        QCOMPARE(block.read(bytes, SingleApplication::mailboxSize), 2);
        QCOMPARE(QByteArray(bytes, 2), record.left(2));
        QVERIFY(block.write(0, "", 1));
        block.unlock();

        QVERIFY(block.lock(1000));
        QCOMPARE(QFileInfo(path).size(), qint64(SingleApplication::mailboxSize));
        QCOMPARE(block.read(bytes, SingleApplication::mailboxSize), SingleApplication::mailboxSize);
        QCOMPARE(QByteArray(bytes, 3), QByteArray("\0a\0", 3));
        block.unlock();
    }

    // Someone else holds the running instance's mailbox lock and never lets
    // go: a later start gives up within its bound, and a poll leaves the
    // mailbox to the next one. Once the lock is free, posting works again.
    void heldMailboxLockDoesNotHang()
    {
        QSignalSpy spy(singleApp(), SIGNAL(messageAvailable(QStringList)));
        {
            HeldLock someoneElse(mailboxPath());
            QVERIFY(someoneElse.held());
            QCOMPARE(runProbe({QStringLiteral("held")}),
                     QStringList({QStringLiteral("running"), QStringLiteral("false")}));
            singleApp()->checkForMessage();
            QCOMPARE(spy.count(), 0);
        }
        QCOMPARE(runProbe({QStringLiteral("free")}),
                 QStringList({QStringLiteral("running"), QStringLiteral("true")}));
        singleApp()->checkForMessage();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(), QStringList({QStringLiteral("free")}));
    }

    // Something other than the running instance's plain 5000-byte file under
    // the mailbox's name: a later start does not write into it, and still
    // ends as a later start.
    void unfitMailboxFileIsNotUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("shorter") << "shorter";
        QTest::newRow("longer") << "longer";
        QTest::newRow("symbolic link") << "symbolic link";
        QTest::newRow("second name of another file") << "second name";
        QTest::newRow("another user's") << "other owner";
        QTest::newRow("folder") << "folder";
    }

    void unfitMailboxFileIsNotUsed()
    {
        QFETCH(QString, kind);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString name = mailboxPath();
        const QString aside = name + QStringLiteral(".aside");
        QVERIFY(QFile::rename(name, aside));
        auto restore = qScopeGuard([&] {
            if (!QFile::remove(name))
                QDir().rmdir(name);
            QFile::rename(aside, name);
        });

        // The bytes that must stay as they are, and where they are.
        QString watched = name;
        QByteArray bytes(SingleApplication::mailboxSize, '\0');
        if (kind == QLatin1String("shorter"))
            bytes.resize(100);
        else if (kind == QLatin1String("longer"))
            bytes.resize(2 * SingleApplication::mailboxSize);
        if (kind == QLatin1String("symbolic link") || kind == QLatin1String("second name"))
            watched = elsewhere.filePath(QStringLiteral("target"));
        if (kind != QLatin1String("folder")) {
            QFile file(watched);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }
        if (kind == QLatin1String("symbolic link"))
            QVERIFY(QFile::link(watched, name));
        else if (kind == QLatin1String("second name"))
            QCOMPARE(::link(QFile::encodeName(watched).constData(),
                            QFile::encodeName(name).constData()),
                     0);
        else if (kind == QLatin1String("other owner") &&
                 ::chown(QFile::encodeName(name).constData(), 65534, gid_t(-1)) != 0)
            QSKIP("giving a file to another user needs root");
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(name));

        QCOMPARE(runProbe({QStringLiteral("text")}),
                 QStringList({QStringLiteral("running"), QStringLiteral("false")}));
        if (kind != QLatin1String("folder")) {
            QFile file(watched);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
        }
    }

    // A start whose runtime folder is not this test's never finds this
    // instance, whatever the shared temporary folder holds, and never keeps
    // its guard in a folder that others can look into.
    void notFoundFromElsewhere_data()
    {
        QTest::addColumn<bool>("plant");
        QTest::addColumn<int>("mode");
        QTest::newRow("own runtime folder, same temporary folder") << false << 0700;
        QTest::newRow("lookalikes in the temporary folder") << true << 0700;
        QTest::newRow("runtime folder open to others") << false << 0755;
    }

    void notFoundFromElsewhere()
    {
        QFETCH(bool, plant);
        QFETCH(int, mode);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(mode)) == 0);

        // What another user could leave in the temporary folder all users
        // share: the guard's file names, the lock held, a full mailbox, and
        // a shared-memory block under the key.
        const QString temp = QDir::tempPath();
        if (plant && QFileInfo(temp) == QFileInfo(runtimeFolder()))
            QSKIP("the temporary folder is this test's runtime folder");
        std::optional<HeldLock> plantedLock;
        QSharedMemory plantedBlock(key);
        if (plant) {
            plantedLock.emplace(lockPath(temp));
            QVERIFY(plantedLock->held());
            QFile mailboxFile(mailboxPath(temp));
            QVERIFY(mailboxFile.open(QIODevice::WriteOnly));
            mailboxFile.write(QByteArray(SingleApplication::mailboxSize, '\0'));
            mailboxFile.close();
            plantedBlock.create(SingleApplication::mailboxSize);
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QCOMPARE(runProbe({QStringLiteral("text")}, environment),
                 QStringList({QStringLiteral("first"), QStringLiteral("false")}));

        // The guard's files are made in a folder only the user can enter: a
        // folder open to others is either left alone or closed first.
        const QStringList made =
            QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (!made.isEmpty() || !(mode & 077)) {
            QCOMPARE(made, QStringList({key + QStringLiteral(".lock"),
                                        key + QStringLiteral(".mailbox")}));
            QCOMPARE(QFileInfo(runtime.path()).permissions() & 0x0077, QFile::Permissions());
        }
        // Nothing reached this instance's mailbox.
        QCOMPARE(mailbox(1), QByteArray(1, '\0'));
    }

    void wakeUpFromRealSecondStart()
    {
        QSignalSpy spy(singleApp(), SIGNAL(messageAvailable(QStringList)));
        QProcess second;
        second.setProcessChannelMode(QProcess::SeparateChannels);
        QSignalSpy finished(&second, SIGNAL(finished(int, QProcess::ExitStatus)));
        second.start(QStringLiteral(KORVEL_BINARY_PATH), QStringList());
        // The event loop runs while the second start goes: its message may
        // come in before its end.
        QVERIFY(finished.wait(startWaitMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardError().contains("another instance of app is exists."));

        // The 200-ms poll delivers it without any help from the test.
        QVERIFY(QTest::qWaitFor([&spy] { return !spy.isEmpty(); }, startWaitMs));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(),
                 QStringList({QStringLiteral("KORVELIA.another.instance")}));
        QCOMPARE(mailbox(1), QByteArray(1, '\0'));
    }
};

int main(int argc, char **argv)
{
    SingleApplication app(argc, argv, key);
    TestSingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_singleapplication.moc"
