// The mailbox seen from the first instance: this test process is the first
// instance (its application object is a SingleApplication on the program's
// key), and real later starts post into it.
#include "singleapplication.h"

#include <QProcess>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString key = QStringLiteral("KORVELIA.runguard.key");

SingleApplication *singleApp()
{
    return static_cast<SingleApplication *>(qApp);
}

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
    if (!probe.waitForFinished(10000)) {
        probe.kill();
        probe.waitForFinished();
        return {QStringLiteral("probe did not end")};
    }
    const QByteArray errorOutput = probe.readAllStandardError();
    if (errors)
        *errors = errorOutput;
    QStringList lines =
        QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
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

    QSharedMemory mView{key};

    QByteArray mailbox(int bytes)
    {
        mView.lock();
        QByteArray copy(static_cast<const char *>(mView.constData()), bytes);
        mView.unlock();
        return copy;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!singleApp()->alreadyRunning());
        QVERIFY(mView.attach(QSharedMemory::ReadWrite));
        QCOMPARE(mView.size() >= SingleApplication::mailboxSize, true);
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
                 QStringList({"running", "true", "true"}));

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
        QCOMPARE(runProbe({QStringLiteral("first")}), QStringList({"running", "true"}));
        singleApp()->checkForMessage();
        QCOMPARE(runProbe({QStringLiteral("ab")}), QStringList({"running", "true"}));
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
        QTest::newRow("empty") << QStringList{""} << QStringList{"false"};
        QTest::newRow("127 bytes") << QStringList{"@127"} << QStringList{"true"};
        QTest::newRow("128 bytes") << QStringList{"@128"} << QStringList{"false"};
        // 64 two-byte letters are 128 bytes although only 64 characters.
        QTest::newRow("64 Cyrillic letters")
            << QStringList{QString(64, QChar(0x0416))} << QStringList{"false"};
        QTest::newRow("63 Cyrillic letters")
            << QStringList{QString(63, QChar(0x0416))} << QStringList{"true"};
        // 39 records of 128 bytes end at 4992: 8 bytes are left for a length
        // byte, the text and the end marker.
        QTest::newRow("full mailbox") << (repeat("@127", 40)) << (repeat("true", 39) << "false");
        QTest::newRow("exact fit") << (repeat("@127", 39) << "@7"
                                                          << "@6")
                                   << (repeat("true", 39) << "false"
                                                          << "true");
    }

    void refusals()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, results);
        QCOMPARE(runProbe(texts), QStringList("running") + results);

        QSignalSpy spy(singleApp(), SIGNAL(messageAvailable(QStringList)));
        singleApp()->checkForMessage();
        const int accepted = results.count("true");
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

    // The start that goes on without a mailbox (no block can be made or
    // found): reading the mailbox does nothing there, and posting fails.
    void pollWithoutMailbox()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), notAFolder);

        QByteArray errors;
        QCOMPARE(
            runProbe({QStringLiteral("--poll"), QStringLiteral("text"), QStringLiteral("--poll")},
                     environment, &errors),
            QStringList({"first", "polled", "false", "polled"}));
        QVERIFY(errors.contains("SingleApp error"));
    }

    void wakeUpFromRealSecondStart()
    {
        QSignalSpy spy(singleApp(), SIGNAL(messageAvailable(QStringList)));
        QProcess second;
        second.setProcessChannelMode(QProcess::SeparateChannels);
        second.start(QStringLiteral(KORVEL_BINARY_PATH), QStringList());
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardError().contains("another instance of app is exists."));

        // The 200-ms poll delivers it without any help from the test.
        QVERIFY(spy.wait(2000));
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
