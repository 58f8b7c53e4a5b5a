// The bounded expansion of qCompress's form: the same bytes as qUncompress
// for every stream within the bound, a refusal for everything else.
#include "core/boundeduncompress.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Seeding the generator with seed gives each row the same bytes on every run, and random bytes
// compress poorly, so the stream stays large.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Overwrites qCompress's four-byte length field with announced, most significant byte first:
// 0x01020304 gives bytes 01 02 03 04. The stream after it is untouched, and compressed needs at
// least four bytes.
QByteArray withLength(const QByteArray &compressed, quint32 announced)
{
    QByteArray out = compressed;
    for (int i = 0; i < 4; ++i)
        out[i] = char(announced >> (24 - 8 * i));
    return out;
}

// Swallows qUncompress's own warnings while it serves as the reference.
void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

class TestBoundedUncompress : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQUncompress_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("level");
        QTest::newRow("one byte") << QByteArray("x") << 9;
        QTest::newRow("text") << QByteArray("full address:s:rdp.korvelia.example:9991\r\n") << 9;
        QTest::newRow("100 KB of zeros") << QByteArray(100000, '\0') << 9;
        QTest::newRow("random, level 1") << randomBytes(70000, 1) << 1;
        QTest::newRow("random, stored") << randomBytes(5000, 2) << 0;
        QTest::newRow("repeating pattern") << QByteArray("ab\x01").repeated(40000) << 6;
    }

    void sameAsQUncompress()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, level);
        const QByteArray packed = qCompress(plain, level);
        // The announced length is tried as the true size, zero, one and three times the size; the
        // test expects the same bytes each time, as long as the output fits the bound.
        for (const quint32 announced :
             {quint32(plain.size()), quint32(0), quint32(1), quint32(plain.size() * 3)}) {
            const QByteArray data = withLength(packed, announced);
            // Seeding out with junk shows that a success replaces its contents rather than
            // appending to them.
            QByteArray out("junk");
            // 1 << 20 is 1 MiB, above every row; the largest is the pattern, 3 bytes × 40000 =
            // 120000.
            QVERIFY(boundedUncompress(data, 1 << 20, out));
            QCOMPARE(out, plain);
            QCOMPARE(out, qUncompress(data));
        }
        // Exactly at the bound is still fine; one byte less is refused.
        QByteArray out;
        // packed keeps its true length field, equal to plain.size(), so the bound is met exactly.
        QVERIFY(boundedUncompress(packed, plain.size(), out));
        QCOMPARE(out, plain);
        // With the field lowered to 1, the header passes the bound, so the refusal has to come
        // from the stream itself running past plain.size() - 1. For the one-byte row the bound is
        // 0.
        QVERIFY(!boundedUncompress(withLength(packed, 1), plain.size() - 1, out));
        QVERIFY(out.isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("maxSize");
        // The length field says 5000, so the rows bounded at 4999 are exactly one byte under it.
        const QByteArray packed = qCompress(QByteArray(5000, 'q'), 9);
        QTest::newRow("empty") << QByteArray() << 100;
        QTest::newRow("three bytes") << QByteArray("\0\0\0", 3) << 100;
        QTest::newRow("length field alone, not zero") << QByteArray("\0\0\0\x01", 4) << 100;
        QTest::newRow("length field above the bound") << packed << 4999;
        // The largest field value under a 1 GiB bound must be refused, although the stream holds
        // only 5000 bytes.
        QTest::newRow("length field 0xFFFFFFFF") << withLength(packed, 0xFFFFFFFFu) << (1 << 30);
        // The field claims 10, under the bound, yet the stream yields 5000 > 4999, so the field
        // alone decides nothing.
        QTest::newRow("stream runs past the bound") << withLength(packed, 10) << 4999;
        QTest::newRow("cut short") << packed.chopped(1) << 10000;
        QTest::newRow("cut to the header") << packed.left(6) << 10000;
        // 21 is the string's length, and withLength overwrites its first four characters with that
        // field.
        QTest::newRow("not zlib") << withLength("garbage, not a stream", 21) << 10000;
        QByteArray flipped = packed;
        // Flips bit 5 of byte 12, past the length field and the two-byte zlib header, inside the
        // deflate data.
        flipped[12] = char(flipped[12] ^ 0x20);
        QTest::newRow("damaged") << flipped << 10000;
        QByteArray badCheck = packed;
        // The last byte belongs to the zlib trailer's Adler-32 checksum, so the data inflates but
        // the check fails.
        badCheck[badCheck.size() - 1] = char(badCheck[badCheck.size() - 1] ^ 1);
        QTest::newRow("wrong adler-32") << badCheck << 10000;
        // A stream header that asks for a preset dictionary.
        QTest::newRow("needs a dictionary") << QByteArray::fromHex("00000005"
                                                                   "78bb"
                                                                   "00000001"
                                                                   "0300")
                                            << 10000;
    }

    void refused()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, maxSize);
        QByteArray out("junk");
        QVERIFY(!boundedUncompress(data, maxSize, out));
        QVERIFY(out.isEmpty());
        // Whatever qUncompress makes of them within the bound, it is never a
        // result that boundedUncompress withheld.
        const QtMessageHandler previous = qInstallMessageHandler(quiet);
        // qUncompress is only consulted when there is more than a length field and the bound
        // covers the 5000-byte payload; otherwise the reference is empty by construction.
        const QByteArray reference =
            data.size() > 4 && maxSize >= 5000 ? qUncompress(data) : QByteArray();
        qInstallMessageHandler(previous);
        QVERIFY(reference.isEmpty());
    }

    void emptyForms()
    {
        QByteArray out("junk");
        // A zero length field with no stream after it is accepted as empty output.
        QVERIFY(boundedUncompress(QByteArray(4, '\0'), 10, out));
        QVERIFY(out.isEmpty());
        // An empty input compressed and a bound of zero still succeeds.
        QVERIFY(boundedUncompress(qCompress(QByteArray(), 9), 0, out));
        QVERIFY(out.isEmpty());
        // Bytes after the end of the zlib stream are ignored; the bound 3 equals the output size.
        QVERIFY(boundedUncompress(qCompress(QByteArray("abc"), 9) + "tail", 3, out));
        QCOMPARE(out, QByteArray("abc"));
    }
};

QTEST_GUILESS_MAIN(TestBoundedUncompress)
#include "test_boundeduncompress.moc"
