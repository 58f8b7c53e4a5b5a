// The image generator: its output is the same on every run, it is what the source tree holds
// (nobody edits a picture by hand), and it reports the failures it meets.
#include "corefiles.h"
#include "generatorrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

GeneratorRun runGenerator(const QStringList &arguments)
{
    return runGeneratorProgram(QStringLiteral(KORVEL_IMAGEGEN_PATH), arguments, 120000);
}

// Hidden files are listed too and the list is sorted, so a stray dot-file in an output directory
// makes it differ from the expected names.
QStringList pictureFiles(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class TestImageGen : public QObject
{
    Q_OBJECT

private slots:
    // Reads the expected pictures from lines of three fields, name then width then height, after
    // whitespace is collapsed; lines starting with # are skipped. The generator then runs twice,
    // into two fresh directories, so the tests below can compare the runs.
    void initTestCase()
    {
        QFile list(QStringLiteral(KORVEL_TEST_DATA_DIR "/bundle-images.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        while (!list.atEnd()) {
            const QList<QByteArray> fields = list.readLine().simplified().split(' ');
            if (fields.size() != 3 || fields[0].startsWith('#'))
                continue;
            mSizes.insert(QString::fromLatin1(fields[0]),
                          QSize(fields[1].toInt(), fields[2].toInt()));
        }
        // A line of the wrong shape is skipped without a word, so this count is what catches it.
        QCOMPARE(mSizes.size(), 42);

        QVERIFY(mFirst.isValid());
        QVERIFY(mSecond.isValid());
        for (const QTemporaryDir *dir : {&mFirst, &mSecond}) {
            // The single argument is the output directory.
            const GeneratorRun run = runGenerator({dir->path()});
            QVERIFY2(run.finished, run.errors.constData());
            QCOMPARE(run.exitCode, 0);
        }
    }

    void writesExactlyTheBundlePictures()
    {
        QStringList expected = mSizes.keys();
        expected.sort();
        QCOMPARE(pictureFiles(mFirst.path()), expected);
        QCOMPARE(pictureFiles(mSecond.path()), expected);
        // The committed image directory must hold exactly the same names, none missing and none
        // extra.
        QCOMPARE(pictureFiles(QStringLiteral(KORVEL_IMAGE_DIR)), expected);
    }

    void picture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        for (auto it = mSizes.constBegin(); it != mSizes.constEnd(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
    }

    void picture()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QByteArray first = readAll(mFirst.filePath(name));
        QVERIFY(!first.isEmpty());
        QVERIFY2(first == readAll(mSecond.filePath(name)), "two runs drew different bytes");
        QVERIFY2(first == readAll(QStringLiteral(KORVEL_IMAGE_DIR "/") + name),
                 "the committed picture is not the generator's output: regenerate it");

        const QImage image = QImage::fromData(first, "PNG");
        QCOMPARE(image.size(), size);
        // Something is drawn, and the picture carries no text chunks (no dates, no names).
        QVERIFY(image.textKeys().isEmpty());
        // The raw bytes are searched for the chunk type names as well, which also catches chunks
        // such as tIME that textKeys does not list.
        QVERIFY(!first.contains("tEXt") && !first.contains("tIME") && !first.contains("zTXt"));
        // Scanning stops at the first pixel with nonzero alpha; a fully transparent picture fails.
        bool visible = false;
        for (int y = 0; y < image.height() && !visible; ++y) {
            for (int x = 0; x < image.width() && !visible; ++x)
                visible = qAlpha(image.pixel(x, y)) > 0;
        }
        QVERIFY(visible);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // A wrong number of directories gives exit code 2; an output that cannot be written gives
        // 1.
        QTest::newRow("no directory") << QStringList() << 2;
        QTest::newRow("two directories") << QStringList({mFirst.path(), mSecond.path()}) << 2;
        // A plain file where the output directory should be: nothing can be written.
        QTest::newRow("file in the way")
            << QStringList({mFirst.filePath(QStringLiteral("ICON.png"))}) << 1;
        // ICON.png is a plain file written by initTestCase, so no directory can be made below it.
        QTest::newRow("below a file")
            << QStringList({mFirst.filePath(QStringLiteral("ICON.png/out"))}) << 1;
    }

    void failuresAreReported()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        // ICON.png is read before the run and compared after it: a failing run, even one aimed at
        // that file, must leave its bytes unchanged.
        const QByteArray before = readAll(mFirst.filePath(QStringLiteral("ICON.png")));
        const GeneratorRun run = runGenerator(arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.errors.trimmed().isEmpty());
        QCOMPARE(readAll(mFirst.filePath(QStringLiteral("ICON.png"))), before);
    }

private:
    // Keyed by file name. QMap keeps the keys sorted, so picture_data adds its rows in name order.
    QMap<QString, QSize> mSizes;
    QTemporaryDir mFirst;
    QTemporaryDir mSecond;
};

QTEST_GUILESS_MAIN(TestImageGen)
#include "test_imagegen.moc"
