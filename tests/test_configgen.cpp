// The generator of the built-in configuration document: its output is the same on every run, it
// is what the source tree holds (nobody edits the document by hand), and it reports failures.
#include "corefiles.h"
#include "generatorrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the generator's run of these arguments, passing 60000 as the limit to
// runGeneratorProgram; the tests read only its finished flag, exit code and error text.
GeneratorRun runGenerator(const QStringList &arguments)
{
    return runGeneratorProgram(QStringLiteral(KORVEL_CONFIGGEN_PATH), arguments, 60000);
}

} // namespace

class TestConfigGen : public QObject
{
    Q_OBJECT

private slots:
    // Writes the document twice, as first.json and second.json, before any test runs. The later
    // tests compare the two files and use first.json as an existing file that must not change.
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        for (const char *name : {"first.json", "second.json"}) {
            const GeneratorRun run = runGenerator({mDir.filePath(QLatin1String(name))});
            // The error text is shown as the failure message if the run did not finish.
            QVERIFY2(run.finished, run.errors.constData());
            QCOMPARE(run.exitCode, 0);
        }
    }

    void writesTheCommittedDocument()
    {
        const QByteArray first = readAll(mDir.filePath(QStringLiteral("first.json")));
        // The output must start with the UTF-8 byte order mark, followed directly by the opening
        // brace of a JSON object.
        QVERIFY(first.startsWith("\xEF\xBB\xBF{"));
        QVERIFY2(first == readAll(mDir.filePath(QStringLiteral("second.json"))),
                 "two runs wrote different bytes");
        // Catches a committed document that differs from the generator's current output.
        QVERIFY2(first == readAll(QStringLiteral(KORVEL_CONFIG_DOCUMENT)),
                 "resources/config2.json is not the generator's output: regenerate it");
    }

    // Exit code 2 is expected for a wrong number of arguments (none, or two). Exit code 1 is
    // expected when the path cannot be written: the folder itself, or a path below a regular file.
    void failuresAreReported_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        const QString existing = mDir.filePath(QStringLiteral("first.json"));
        QTest::newRow("no file") << QStringList() << 2;
        QTest::newRow("two files") << QStringList({existing, existing}) << 2;
        QTest::newRow("a directory in the way") << QStringList({mDir.path()}) << 1;
        QTest::newRow("below a file") << QStringList({existing + QStringLiteral("/out.json")}) << 1;
    }

    // Each failing run must finish, return its row's code and print some error text. It must also
    // leave first.json byte for byte as it was, even in the row that names that file twice.
    void failuresAreReported()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const QString existing = mDir.filePath(QStringLiteral("first.json"));
        const QByteArray before = readAll(existing);
        const GeneratorRun run = runGenerator(arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.errors.trimmed().isEmpty());
        QCOMPARE(readAll(existing), before);
    }

private:
    // Lives as long as the test object, so the files written in initTestCase last through every
    // test.
    QTemporaryDir mDir;
};

QTEST_GUILESS_MAIN(TestConfigGen)
#include "test_configgen.moc"
