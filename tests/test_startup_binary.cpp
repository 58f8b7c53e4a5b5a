// The real program started with a HOME of its own: its configuration road
// ends with nothing to download, with a server that never answers, and with
// a "--config" file, and the end step writes the stored copy.
#include "configroadfixture.h"
#include "httpfixture.h"
#include "resources/initresources.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace configroad;

namespace {

// One start of the program in its own HOME, ended by the test.
struct Start
{
    QTemporaryDir home;
    QProcess process;
    QByteArray output;

    QString ini() const { return home.filePath(QStringLiteral("korvelrdp.ini")); }

    void writeIni(const QVariantMap &values)
    {
        QSettings settings(ini(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }

    bool start(const QStringList &args = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(KORVEL_BINARY_PATH), args);
        return process.waitForStarted(10000);
    }

    // The end step stores a copy as its last write; the window was shown before.
    // Read from a copy of its own each time: QSettings keeps what it parsed
    // of a path and goes back to the file only when its size or time changed.
    QByteArray storedCopy()
    {
        static int reads = 0;
        const QString copy = home.filePath(QStringLiteral("read-%1.ini").arg(++reads));
        if (!QFile::copy(ini(), copy))
            return QByteArray();
        QByteArray stored;
        {
            QSettings settings(copy, QSettings::IniFormat);
            stored = QByteArray::fromBase64(settings.value(QStringLiteral("config2.json")).toByteArray());
        }
        QFile::remove(copy);
        return stored;
    }

    // Waits for the stored copy while the program runs; its time, or -1.
    qint64 waitForEndStep(int timeout)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout && process.state() == QProcess::Running) {
            QTest::qWait(50); // the test's own server needs the event loop
            output += process.readAll();
            if (!storedCopy().isEmpty()) {
                const qint64 took = clock.elapsed();
                // Lines written just before the copy may still be in the pipe.
                process.waitForReadyRead(500);
                output += process.readAll();
                return took;
            }
        }
        return -1;
    }

    ~Start()
    {
        process.terminate();
        process.waitForFinished(10000);
    }
};

} // namespace

class TestStartupBinary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }

    void freshHomeWithoutServer()
    {
        Start program;
        program.writeIni({{QStringLiteral("host"),
                           QStringLiteral("http://127.0.0.1:%1/dovave/").arg(closedPort())}});
        QVERIFY(program.start());
        QVERIFY2(program.waitForEndStep(60000) >= 0, program.output.constData());
        QCOMPARE(program.storedCopy(), builtInBytes());
        QVERIFY(program.output.contains("HTTP STATUS = 0"));
        QCOMPARE(program.process.state(), QProcess::Running);
    }

    // Nothing in HOME at all: the provider's address, whatever becomes of it,
    // ends within the time-out.
    void freshHomeDefaultAddress()
    {
        Start program;
        QVERIFY(program.start());
        QVERIFY2(program.waitForEndStep(60000) >= 0, program.output.constData());
        QCOMPARE(program.storedCopy(), builtInBytes());
        QVERIFY(program.output.contains("host \"https://"));
    }

    // A server that takes the request and never answers holds the controls
    // back for the time-out, not longer.
    void silentServerEndsAfterTheTimeout()
    {
        HttpFixture server;
        QVERIFY(server.start());
        server.silent();
        Start program;
        program.writeIni({{QStringLiteral("host"), server.baseUrl()}});
        QVERIFY(program.start());
        const qint64 took = program.waitForEndStep(60000);
        QVERIFY2(took >= 0, program.output.constData());
        QVERIFY2(took >= 14000, qPrintable(QString::number(took)));
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(program.output.contains("DOWNLOAD TIMED OUT after 15000 ms"));
        QCOMPARE(program.storedCopy(), builtInBytes());
    }

    // A "--config" path that names no plain file is not read, and never
    // waited on: the download is taken as for a file that cannot be read,
    // and the start becomes the running instance that later starts wake.
    void configPathThatIsNoPlainFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("folder") << "folder";
    }

    void configPathThatIsNoPlainFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.filePath(QStringLiteral("config"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("device"))
            path = QStringLiteral("/dev/zero");
        else
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("config")));
        QJsonObject document = builtInObject();
        document.insert(QStringLiteral("urlPersona"),
                        QStringLiteral("https://served.korvelia.example/"));
        HttpFixture server;
        QVERIFY(server.start());
        server.answer(200, documentOf(document));
        Start program;
        program.writeIni({{QStringLiteral("host"), server.baseUrl()}});
        QVERIFY(program.start({QStringLiteral("--config"), path}));
        QVERIFY2(program.waitForEndStep(60000) >= 0, program.output.constData());
        QCOMPARE(program.storedCopy(), documentOf(document));
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(program.output.contains("CONFIG FILE NOT READ"));

        QProcess later;
        later.setProcessEnvironment(program.process.processEnvironment());
        later.start(QStringLiteral(KORVEL_BINARY_PATH), {QStringLiteral("--config"), path});
        QVERIFY(later.waitForFinished(30000));
        QCOMPARE(later.exitCode(), 0);
        QVERIFY(later.readAllStandardError().contains("another instance of app is exists."));
        QElapsedTimer clock;
        clock.start();
        while (!program.output.contains("(\"KORVELIA.another.instance\")") &&
               clock.elapsed() < 30000 && program.process.state() == QProcess::Running) {
            program.process.waitForReadyRead(100);
            program.output += program.process.readAll();
        }
        QVERIFY2(program.output.contains("(\"KORVELIA.another.instance\")"),
                 program.output.constData());
    }

    // A "--config" path with Cyrillic letters is opened as typed.
    void configFileWithCyrillicPath()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Конфигурация")));
        const QString path = dir.filePath(QStringLiteral("Конфигурация/файл настроек.json"));
        QJsonObject document = builtInObject();
        document.insert(QStringLiteral("urlPersona"),
                        QStringLiteral("https://file.korvelia.example/"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(documentOf(document));
        file.close();
        HttpFixture server;
        QVERIFY(server.start());
        server.silent();
        Start program;
        program.writeIni({{QStringLiteral("host"), server.baseUrl()}});
        QVERIFY(program.start({QStringLiteral("--config"), path}));
        QVERIFY2(program.waitForEndStep(60000) >= 0, program.output.constData());
        QCOMPARE(program.storedCopy(), documentOf(document));
        QVERIFY(server.requests.isEmpty());
    }
};

QTEST_MAIN(TestStartupBinary)
#include "test_startup_binary.moc"
