// Reading Remote Desktop settings texts into a SettingsMap.
#include "corefiles.h"
#include "core/settingsmap.h"
#include "core/utf16le.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Builds a UTF-16 input as the parser meets it in a file: the little-endian byte-order mark, then
// the text's UTF-16LE bytes from utf16LeBytes.
QByteArray withBom(const QString &text)
{
    return QByteArray("\xFF\xFE", 2) + utf16LeBytes(text);
}

QByteArray fixture(const char *name)
{
    // KORVEL_TEST_DATA_DIR must be a string literal, since it is joined to "/" by literal
    // concatenation at compile time.
    QFile file(QStringLiteral(KORVEL_TEST_DATA_DIR "/") + QLatin1String(name));
    // A missing or unreadable fixture gives an empty array; desktopTemplate checks for that first,
    // so it fails there rather than in the parse.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Swallows the parser's debug lines while it runs over thousands of inputs.
bool gSwallowing = false;
// Set from qInstallMessageHandler's return value, so messages outside the swallowing window still
// reach whatever handled them before.
QtMessageHandler gPreviousHandler = nullptr;

// Installed only around the random loop in arbitraryBytes. While gSwallowing is set, every message
// is dropped; otherwise it is passed on unchanged.
void swallow(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!gSwallowing)
        gPreviousHandler(type, context, message);
}

} // namespace

// Each case feeds raw bytes to parseRdpSettings and compares its return value, its log lines and
// the map it leaves.
class TestSettingsMap : public QObject
{
    Q_OBJECT

private slots:
    // A key runs up to and including the line's second colon, and the value is the rest of the
    // line. For example, "full address:s:host.example:9991" splits after "s:".
    void parse_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<SettingsMap>("expected");

        QTest::newRow("int setting")
            << QByteArray("screen mode id:i:2\r\n")
            << SettingsMap{{QStringLiteral("screen mode id:i:"), QStringLiteral("2")}};
        QTest::newRow("port stays in the value")
            << QByteArray("full address:s:host.example:9991\r\n")
            << SettingsMap{
                   {QStringLiteral("full address:s:"), QStringLiteral("host.example:9991")}};
        QTest::newRow("empty value")
            << QByteArray("username:s:\r\n")
            << SettingsMap{{QStringLiteral("username:s:"), QStringLiteral("")}};
        QTest::newRow("keys kept as written")
            << QByteArray(" Full Address :s: x \r\nfull address:s:y\r\n")
            << SettingsMap{{QStringLiteral(" Full Address :s:"), QStringLiteral(" x ")},
                           {QStringLiteral("full address:s:"), QStringLiteral("y")}};
        // Each of the four endings, including LF followed by CR, ends exactly one line.
        QTest::newRow("CR LF, LF CR, CR, LF")
            << QByteArray("a:i:1\r\nb:i:2\n\rc:i:3\rd:i:4\ne:i:5\r\n")
            << SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")},
                           {QStringLiteral("b:i:"), QStringLiteral("2")},
                           {QStringLiteral("c:i:"), QStringLiteral("3")},
                           {QStringLiteral("d:i:"), QStringLiteral("4")},
                           {QStringLiteral("e:i:"), QStringLiteral("5")}};
        // A doubled ending leaves an empty line between, which adds no entry, so the map matches
        // single endings.
        QTest::newRow("CR CR and LF LF are two line ends")
            << QByteArray("a:i:1\r\rb:i:2\n\nc:i:3\r\n\r\nd:i:4\n\r\n\re:i:5\r\n")
            << SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")},
                           {QStringLiteral("b:i:"), QStringLiteral("2")},
                           {QStringLiteral("c:i:"), QStringLiteral("3")},
                           {QStringLiteral("d:i:"), QStringLiteral("4")},
                           {QStringLiteral("e:i:"), QStringLiteral("5")}};
        // A final line without an ending is dropped, so only a is read.
        QTest::newRow("last line without line end")
            << QByteArray("a:i:1\r\nb:i:2")
            << SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")}};
        // The map holds one value per key; the second k line overwrites the first, and x in
        // between is unaffected.
        QTest::newRow("later duplicate wins")
            << QByteArray("k:s:first\r\nx:i:0\r\nk:s:second\r\n")
            << SettingsMap{{QStringLiteral("k:s:"), QStringLiteral("second")},
                           {QStringLiteral("x:i:"), QStringLiteral("0")}};
        // "::" has two colons, so it becomes a key with an empty value, while ":" and "name:value"
        // have too few.
        QTest::newRow("lines with fewer than two colons add nothing")
            << QByteArray("plain\r\n\r\nname:value\r\n:\r\na:i:1\r\n::\r\n")
            << SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")},
                           {QStringLiteral("::"), QStringLiteral("")}};
        // The explicit length 22 keeps the bytes after the 0 in the array; the parser stops at
        // that byte, so c is never read.
        QTest::newRow("UTF-8 read up to the 0 byte")
            << QByteArray("a:i:1\r\nb:i:2\r\n\0c:i:3\r\n", 22)
            << SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")},
                           {QStringLiteral("b:i:"), QStringLiteral("2")}};
        QTest::newRow("UTF-8 text") << QByteArray("alternate shell:s:\xD0\x91\xD1\x83\xD1\x85\r\n")
                                    << SettingsMap{{QStringLiteral("alternate shell:s:"),
                                                    QString::fromUtf8("\xD0\x91\xD1\x83\xD1\x85")}};
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << SettingsMap();
        QTest::newRow("no complete line") << QByteArray("a:i:1") << SettingsMap();
    }

    void parse()
    {
        QFETCH(QByteArray, data);
        QFETCH(SettingsMap, expected);
        // The stale entry is in no expected map. Every row, including those that return false,
        // therefore shows that the map is cleared before filling.
        SettingsMap map{{QStringLiteral("stale:s:"), QStringLiteral("left from before")}};
        // An ignored message that never arrives fails the row, so the parser must log the encoding
        // it chose and then the entry count.
        QTest::ignoreMessage(QtDebugMsg, "UTF-8");
        QTest::ignoreMessage(
            QtDebugMsg, qPrintable(QStringLiteral("RDP file were parsed %1").arg(expected.size())));
        // True exactly when at least one entry was read.
        QCOMPARE(parseRdpSettings(data, map), !expected.isEmpty());
        QCOMPARE(map, expected);
    }

    // The same rows as UTF-16 with a byte-order mark give the same maps.
    void utf16EqualsUtf8_data() { parse_data(); }

    void utf16EqualsUtf8()
    {
        QFETCH(QByteArray, data);
        QFETCH(SettingsMap, expected);
        // The text is cut at the first 0 byte because the UTF-8 parse stops there; converting the
        // rest would add lines the expected map lacks.
        const int zero = data.indexOf('\0');
        const QString text = QString::fromUtf8(data.left(zero < 0 ? data.size() : zero));
        // The second input ends in one stray byte, giving an odd length; expecting the same map
        // shows that trailing half unit is ignored.
        for (const QByteArray &utf16 : {withBom(text), withBom(text) + 'x'}) {
            SettingsMap map;
            QTest::ignoreMessage(QtDebugMsg, "UTF-16");
            QTest::ignoreMessage(
                QtDebugMsg,
                qPrintable(QStringLiteral("RDP file were parsed %1").arg(expected.size())));
            QCOMPARE(parseRdpSettings(utf16, map), !expected.isEmpty());
            QCOMPARE(map, expected);
        }
    }

    void desktopTemplate()
    {
        const QByteArray utf8 = fixture("desktop-template.rdp");
        QVERIFY(!utf8.isEmpty());
        SettingsMap fromUtf8;
        SettingsMap fromUtf16;
        QTest::ignoreMessage(QtDebugMsg, "UTF-8");
        // The fixture holds 46 entries; the same count is expected from its UTF-16 form.
        QTest::ignoreMessage(QtDebugMsg, "RDP file were parsed 46");
        QVERIFY(parseRdpSettings(utf8, fromUtf8));
        QTest::ignoreMessage(QtDebugMsg, "UTF-16");
        QTest::ignoreMessage(QtDebugMsg, "RDP file were parsed 46");
        QVERIFY(parseRdpSettings(withBom(QString::fromUtf8(utf8)), fromUtf16));
        QCOMPARE(fromUtf16, fromUtf8);
        QCOMPARE(fromUtf8.value(QStringLiteral("full address:s:")),
                 QStringLiteral("rdp.korvelia.example:9991"));
        // Keys with the b type parse like any other.
        QVERIFY(fromUtf8.contains(QStringLiteral("password 51:b:")));
    }

    // Two bytes or fewer: false, nothing logged, the map as it was.
    void tooShortKeepsMap_data()
    {
        // Every row is at most two bytes. A byte-order mark with nothing after it is also too
        // short.
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("byte-order mark") << QByteArray("\xFF\xFE");
        QTest::newRow("two colons") << QByteArray("::");
    }

    void tooShortKeepsMap()
    {
        QFETCH(QByteArray, data);
        // Non-empty, so any clearing would show in the comparison below.
        const SettingsMap before{{QStringLiteral("username:s:"), QStringLiteral("kept")}};
        SettingsMap map = before;
        bool parsed = true;
        {
            MessageRecorder recorder;
            parsed = parseRdpSettings(data, map);
        }
        QVERIFY(!parsed);
        QCOMPARE(map, before);
        QVERIFY(MessageRecorder::messages().isEmpty());
    }

    // Any byte string: no crash, and every entry is a key with exactly two
    // colons, the second at its end, and no line end in key or value.
    void arbitraryBytes()
    {
        static const char alphabet[] = {':',        '\r',       '\n',       'a',
                                        ' ',        '\0',       char(0xFF), char(0xFE),
                                        char(0xD0), char(0x80), char(0xD8), char(0xDC)};
        // A fixed seed draws the same inputs on every run, so a failure repeats; the failing bytes
        // are printed as hex.
        QRandomGenerator random(20240611);
        QByteArray bad;
        int entries = 0;
        gPreviousHandler = qInstallMessageHandler(swallow);
        gSwallowing = true;
        // Stops at the first bad input, keeping it for the message.
        for (int round = 0; round < 3000 && bad.isNull(); ++round) {
            // Lengths run from 0 to 119 bytes.
            QByteArray data(int(random.bounded(120)), Qt::Uninitialized);
            for (char &c : data)
                c = alphabet[random.bounded(int(sizeof alphabet))];
            // Every third input starts with the byte-order mark, so the UTF-16 path is exercised
            // as well as UTF-8.
            if (round % 3 == 0 && data.size() >= 2) {
                data[0] = char(0xFF);
                data[1] = char(0xFE);
            }
            SettingsMap map;
            // Same rule as the table rows: the return value must equal whether any entry was read.
            if (parseRdpSettings(data, map) != !map.isEmpty())
                bad = data;
            // entries counts across all rounds, feeding the check that the inputs were not all
            // empty.
            for (auto it = map.cbegin(); it != map.cend(); ++it, ++entries) {
                const QString &key = it.key();
                const QString &value = it.value();
                if (key.count(QLatin1Char(':')) != 2 || !key.endsWith(QLatin1Char(':')) ||
                    key.contains(QLatin1Char('\r')) || key.contains(QLatin1Char('\n')) ||
                    value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
                    bad = data;
            }
        }
        // The previous handler is restored before the checks, so output after the loop is no
        // longer dropped.
        gSwallowing = false;
        qInstallMessageHandler(gPreviousHandler);
        QVERIFY2(bad.isNull(), bad.toHex().constData());
        // Without entries, the key and value checks would pass with nothing tested.
        QVERIFY(entries > 100); // the alphabet does produce entries
    }
};

// Only QtCore is needed, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestSettingsMap)
#include "test_settingsmap.moc"
