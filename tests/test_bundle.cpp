// The built-in resource bundle and the constants fixed before start-up.
#include "core/globals.h"
#include "resources/initresources.h"

#include <QFile>
#include <QImage>
#include <QResource>
#include <QSet>
#include <QtTest>

class TestBundle : public QObject
{
    Q_OBJECT

private slots:
    // initResources is expected to return 1 here.
    void initTestCase() { QCOMPARE(initResources(), 1); }

    void images_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QFile list(QStringLiteral(KORVEL_TEST_DATA_DIR "/bundle-images.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        int rows = 0;
        while (!list.atEnd()) {
            // simplified() drops the newline and collapses runs of spaces, so split(' ') yields
            // exactly name, width and height; any other line shape is skipped.
            const QList<QByteArray> fields = list.readLine().simplified().split(' ');
            if (fields.size() != 3 || fields[0].startsWith('#'))
                continue;
            QTest::newRow(fields[0].constData())
                << QString::fromLatin1(fields[0]) << QSize(fields[1].toInt(), fields[2].toInt());
            ++rows;
        }
        // The count matches the number of entries that bundleHoldsNothingElseUnderImg expects
        // under :/img.
        QCOMPARE(rows, 42);
    }

    void images()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString path = QStringLiteral(":/img/") + name;

        QResource entry(path);
        QVERIFY(entry.isValid());
        // The image must be stored in the resource as is, not compressed.
        QCOMPARE(entry.compressionAlgorithm(), QResource::NoCompression);

        // 8-bit RGBA: the PNG header's bit depth 8 and colour type 6.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // 26 bytes cover the 8-byte signature, the IHDR chunk's length and type (type at 12),
        // width and height (16 to 23), bit depth (24) and colour type (25).
        const QByteArray head = file.read(26);
        QCOMPARE(head.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
        QCOMPARE(head.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(int(uchar(head[24])), 8);
        QCOMPARE(int(uchar(head[25])), 6);

        const QImage image(path);
        QCOMPARE(image.size(), size);
        QVERIFY(image.hasAlphaChannel());
        // A drawn picture, not a flat fill: something opaque, in several colours.
        QSet<QRgb> colours;
        bool opaque = false;
        // Samples every second pixel in each direction, a quarter of the image; a 24×24 picture
        // gives 144 samples.
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb pixel = image.pixel(x, y);
                colours.insert(pixel);
                opaque = opaque || qAlpha(pixel) == 255;
            }
        }
        QVERIFY(opaque);
        // On failure the message shows how many distinct colours were found.
        QVERIFY2(colours.size() >= 8, qPrintable(QString::number(colours.size())));
    }

    void bundleHoldsNothingElseUnderImg()
    {
        QCOMPARE(QDir(QStringLiteral(":/img")).entryList().size(), 42);
    }

    void programWideConstants()
    {
        // QStringList equality is ordered, so these keys must also appear in this order.
        QCOMPARE(connTypeKeys, QStringList({QStringLiteral("1c"), QStringLiteral("server"),
                                            QStringLiteral("prof")}));
        QCOMPARE(tarifNames, QStringList({QStringLiteral("СТАНДАРТ"), QStringLiteral("КОМФОРТ")}));
        QCOMPARE(UiMetrics::cornerSize, 12);
        QCOMPARE(UiMetrics::rightStripWidth, 29);
        QCOMPARE(UiMetrics::tabsWidth, 24);
        QCOMPARE(UiMetrics::tabFontPixelSize, 11);
        QCOMPARE(UiMetrics::listRowHeight, 24);
        QCOMPARE(UiMetrics::bigCornerSize, 41);
    }
};

QTEST_GUILESS_MAIN(TestBundle)
#include "test_bundle.moc"
