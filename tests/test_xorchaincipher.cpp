// The profile cipher's envelope, checked against an independent reading of
// its layout (chaining, CRC-16, flags) and through round trips.
#include "corefiles.h"
#include "korvel_config.h"
#include "core/profilestream.h"
#include "core/xorchaincipher.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <utility>
#include <zlib.h>

namespace {

// Default key for the helpers and most tests; the lowest byte is used first, so keyByte(testKey,
// 0) is 0xEF and keyByte(testKey, 1) is 0xCD.
constexpr quint64 testKey = 0x0123456789ABCDEFull;

char keyByte(quint64 key, int i)
{
    // Selects byte i modulo 8 of the key, lowest first: i 0 gives bits 0-7 and i 9 gives bits
    // 8-15, so the key repeats every eight positions.
    return char((key >> (8 * (i % 8))) & 0xFF);
}

// c[i] = p[i] ^ k[i mod 8] ^ c[i - 1]
QByteArray chain(const QByteArray &plain, quint64 key)
{
    // Each output byte is XORed with the previous output byte, not the previous input byte, so one
    // changed plain byte alters every later cipher byte; previous starts at 0, so c[0] is p[0] ^
    // k[0].
    QByteArray out(plain.size(), Qt::Uninitialized);
    char previous = 0;
    for (int i = 0; i < plain.size(); ++i)
        previous = out[i] = char(plain[i] ^ keyByte(key, i) ^ previous);
    return out;
}

QByteArray unchain(const QByteArray &block, quint64 key)
{
    QByteArray out(block.size(), Qt::Uninitialized);
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        out[i] = char(block[i] ^ keyByte(key, i) ^ previous);
        // previous takes the cipher byte just read, mirroring chain; with key 0 the block 41 03
        // gives 41 42, and a flipped cipher byte at i disturbs only plain bytes i and i + 1.
        previous = block[i];
    }
    return out;
}

// CRC-16 of ISO 3309, bit by bit.
quint16 crc16(const QByteArray &data)
{
    // Starts from 0xFFFF, takes each byte least-significant bit first by shifting right and
    // folding in 0x8408 whenever a 1 drops out, then returns the complement; empty input folds
    // nothing, so ~0xFFFF gives 0x0000.
    quint16 crc = 0xFFFF;
    for (const char byte : data) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return quint16(~crc);
}

QByteArray bigEndian16(quint16 value)
{
    // Most significant byte first: 0x906E becomes the bytes 90 6E, the order in which the envelope
    // stores its checksum.
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

QByteArray envelopeOf(char flags, const QByteArray &plainBlock, quint64 key = testKey)
{
    // Builds an envelope by hand: version 0x03, the flags byte as given, then the chained block;
    // chaining starts at the block, so key position 0 lines up with the random byte, not with the
    // header.
    return QByteArray(1, 0x03) + flags + chain(plainBlock, key);
}

QByteArray allByteValues()
{
    QByteArray bytes;
    // Each of the 256 byte values once, in order, so round trips cover zero, high-bit and every
    // other byte.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

QByteArray longProfileList()
{
    QList<ConnInfo> profiles;
    // 500 entries with Cyrillic names and numbered hosts, users and passwords give a round-trip
    // input far longer than the others.
    for (int i = 0; i < 500; ++i)
        profiles << ConnInfo{QStringLiteral("Профиль %1").arg(i),
                             QStringLiteral("0"),
                             QStringLiteral("1"),
                             QStringLiteral("host%1.korvelia.example:9991").arg(i),
                             QStringLiteral("KORVDEMO\\user%1").arg(i),
                             QStringLiteral("pw-%1").arg(i * 7919)};
    return writeProfileStream(profiles);
}

QByteArray incompressible(int size)
{
    // Fixed seed 7 gives the same bytes on every run; the incompressible row expects the default
    // mode to store them uncompressed.
    QRandomGenerator random(7);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// qCompress's form of size zero bytes, deflated at level 9 piece by piece so
// that the zeros never have to exist at once; the length field says announced.
QByteArray compressedZeros(qint64 size, quint32 announced)
{
    QByteArray out;
    // The four-byte length header, big-endian, written by hand because qCompress would need the
    // whole input at once; char() keeps only the low eight bits of each shift.
    out.append(char(announced >> 24)).append(char(announced >> 16));
    out.append(char(announced >> 8)).append(char(announced));
    // Zeroed so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream stream = {};
    // On a setup failure the result is empty, not a partial stream.
    if (deflateInit(&stream, 9) != Z_OK)
        return QByteArray();
    // One mebibyte of zeros is fed again and again, so 1 GiB takes 1024 passes and at most 1 MiB
    // of input is ever held; output goes through a 64 KiB stack buffer.
    QByteArray zeros(1 << 20, '\0');
    char buffer[1 << 16];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const qint64 piece = qMin<qint64>(size, zeros.size());
        size -= piece;
        stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
        stream.avail_in = uInt(piece);
        // Only the last piece asks for Z_FINISH; for size 0 the first piece is already empty and
        // final, giving a stream that expands to nothing.
        const int flush = size == 0 ? Z_FINISH : Z_NO_FLUSH;
        // Drains output a buffer at a time until deflate leaves room in it, meaning this piece's
        // input has been consumed; the outer loop ends only when Z_FINISH has produced
        // Z_STREAM_END.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            status = deflate(&stream, flush);
            out.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// 2^30 = 1,073,741,824 bytes, small enough for the quint32 length field.
constexpr qint64 oneGiB = qint64(1) << 30;

// The compressed form of 1 GiB of zeros, made once (it takes a few seconds).
const QByteArray &gibibyteBomb()
{
    // Function-local static, built on first use and shared by expansionBombs_data and
    // bombIsWellFormed, so the slow deflate of 1 GiB runs once per test run.
    static const QByteArray bomb = compressedZeros(oneGiB, quint32(oneGiB));
    return bomb;
}

// A checksummed, compressed envelope around payload, as encrypt makes them.
QByteArray compressedEnvelope(const QByteArray &payload, quint64 key = testKey)
{
    // Flags 0x03 mark a compressed payload with a CRC; the CRC covers payload as given, so a
    // length field rewritten by withLength still checksums correctly and only the expansion is
    // tested.
    return envelopeOf(0x03, "r" + bigEndian16(crc16(payload)) + payload, key);
}

QByteArray withLength(const QByteArray &compressed, quint32 announced)
{
    QByteArray out = compressed;
    for (int i = 0; i < 4; ++i)
        out[i] = char(announced >> (24 - 8 * i));
    return out;
}

} // namespace

class TestXorChainCipher : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("protection");
        const QList<QPair<const char *, QByteArray>> inputs{
            {"empty", QByteArray()},
            {"few bytes", QByteArray("abc")},
            {"all byte values", allByteValues()},
            {"1000 zeros", QByteArray(1000, '\0')},
            {"long profile list", longProfileList()}};
        // Five inputs times three compression modes times three protection modes give 45 rows.
        for (const auto &input : inputs)
            for (int compression = 0; compression < 3; ++compression)
                for (int protection = 0; protection < 3; ++protection)
                    QTest::addRow("%s, compression %d, protection %d", input.first, compression,
                                  protection)
                        << input.second << compression << protection;
    }

    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, compression);
        QFETCH(int, protection);
        // Separate writer and reader, so decryption depends on the key alone and not on state left
        // behind by encrypt.
        XorChainCipher writer(testKey);
        writer.setCompressionMode(compression);
        writer.setProtectionMode(protection);
        const QByteArray envelope = writer.encrypt(plain);
        QCOMPARE(writer.lastError(), 0);
        // Version, flags and the random byte are present even for empty input.
        QVERIFY(envelope.size() >= 3);
        XorChainCipher reader(testKey);
        QCOMPARE(reader.decrypt(envelope), plain);
        QCOMPARE(reader.lastError(), 0);
    }

    void defaults()
    {
        XorChainCipher cipher(testKey);
        QCOMPARE(cipher.compressionMode(), 0);
        // A fresh cipher uses compression mode 0 and protection mode 1, which flags_data shows to
        // mean automatic compression with a CRC-16.
        QCOMPARE(cipher.protectionMode(), 1);
        QCOMPARE(cipher.lastError(), 0);
    }

    // The envelope of "123456789" is exactly 03 02, then the chained block
    // r, the CRC 0x906E big-endian, the nine digits.
    void envelopeLayout()
    {
        const QByteArray digits("123456789");
        // The helper must first give 0x906E for the nine digits before it can be used to judge the
        // cipher's checksum.
        QCOMPARE(crc16(digits), quint16(0x906E));
        QCOMPARE(crc16(QByteArray()), quint16(0x0000));
        const QByteArray envelope = XorChainCipher(testKey).encrypt(digits);
        QCOMPARE(envelope.size(), 2 + 1 + 2 + 9);
        // With previous at 0 the first block byte is r ^ k[0], so XORing the key byte back
        // recovers r, the one byte the test cannot predict.
        const char random = char(envelope[2] ^ keyByte(testKey, 0));
        // Mode 0 leaves nine bytes uncompressed, so the flags are 0x02, CRC only.
        QCOMPARE(envelope, envelopeOf(0x02, random + QByteArray("\x90\x6E") + digits));
    }

    void emptyInput()
    {
        XorChainCipher cipher(testKey);
        const QByteArray envelope = cipher.encrypt(QByteArray());
        // Two header bytes, r, and the two CRC bytes of an empty payload make 5.
        QCOMPARE(envelope.size(), 5);
        QCOMPARE(envelope.left(2), QByteArray("\x03\x02"));
        QCOMPARE(unchain(envelope.mid(2), testKey).mid(1), QByteArray(2, '\0'));
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
        // Version 0x04 gives error 2, set so the next call can be seen to reset it.
        cipher.decrypt(QByteArray("\x04\x02xyz"));
        QCOMPARE(cipher.lastError(), 2);
        // A successful decrypt sets lastError back to 0; an error does not carry over to later
        // calls.
        const QByteArray plain = cipher.decrypt(envelope);
        QVERIFY(plain.isEmpty());
        QCOMPARE(cipher.lastError(), 0);
    }

    void flags_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("protection");
        QTest::addColumn<int>("flags");
        // Mode 0 compresses 1000 zeros but not four bytes or random bytes; mode 1 compresses even
        // four bytes and mode 2 never does; protection 2 replaces the CRC bit 0x02 with the SHA-1
        // bit 0x04, and protection 0 clears both.
        QTest::newRow("1000 zeros") << QByteArray(1000, '\0') << 0 << 1 << 0x03;
        QTest::newRow("a few bytes") << QByteArray("abcd") << 0 << 1 << 0x02;
        QTest::newRow("incompressible") << incompressible(300) << 0 << 1 << 0x02;
        QTest::newRow("always compress") << QByteArray("abcd") << 1 << 1 << 0x03;
        QTest::newRow("never compress") << QByteArray(1000, '\0') << 2 << 1 << 0x02;
        QTest::newRow("SHA-1") << QByteArray(1000, '\0') << 0 << 2 << 0x05;
        QTest::newRow("no integrity data") << QByteArray("abcd") << 0 << 0 << 0x00;
    }

    void flags()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, compression);
        QFETCH(int, protection);
        QFETCH(int, flags);
        XorChainCipher cipher(testKey);
        cipher.setCompressionMode(compression);
        cipher.setProtectionMode(protection);
        const QByteArray envelope = cipher.encrypt(plain);
        QCOMPARE(int(uchar(envelope[1])), flags);

        // Rebuilds the expected block from the flags alone: qCompress at level 9 must match
        // encrypt's compressed form byte for byte, and the integrity field covers the payload
        // after compression, not the plain input.
        const QByteArray payload = (flags & 0x01) ? qCompress(plain, 9) : plain;
        QByteArray integrity;
        if (flags & 0x02)
            integrity = bigEndian16(crc16(payload));
        else if (flags & 0x04)
            integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
        const QByteArray block = unchain(envelope.mid(2), testKey);
        // mid(1) drops the random byte; the integrity field comes before the payload.
        QCOMPARE(block.mid(1), integrity + payload);
    }

    // The random byte enters the chain first, so two envelopes of one input
    // differ by r1 XOR r2 in every enciphered byte.
    void randomByteSpreads()
    {
        // Several encrypts may be needed because two random bytes can be equal; 100 tries bound
        // the loop.
        const QByteArray plain = longProfileList().left(200);
        XorChainCipher cipher(testKey);
        const QByteArray first = cipher.encrypt(plain);
        QByteArray second;
        for (int i = 0; i < 100 && (second.isEmpty() || second == first); ++i)
            second = cipher.encrypt(plain);
        QVERIFY(second != first);
        QCOMPARE(second.size(), first.size());
        QCOMPARE(second.left(2), first.left(2));
        const char r1 = char(first[2] ^ keyByte(testKey, 0));
        const char r2 = char(second[2] ^ keyByte(testKey, 0));
        // Chaining is pure XOR, so the difference r1 ^ r2 at the first block byte carries
        // unchanged into every later byte.
        for (int i = 2; i < first.size(); ++i)
            QCOMPARE(char(first[i] ^ second[i]), char(r1 ^ r2));
    }

    void zeroKey()
    {
        const QByteArray plain("zero key still chains");
        // With key 0 every key byte is 0, so only chaining remains and block[i] ^ block[i - 1]
        // gives back the plain block byte.
        XorChainCipher cipher(0);
        const QByteArray envelope = cipher.encrypt(plain);
        const QByteArray block = envelope.mid(2);
        // block[0] is r itself, since neither a key byte nor a previous byte alters it.
        const QByteArray expected = QByteArray(1, block[0]) + bigEndian16(crc16(plain)) + plain;
        QCOMPARE(block.size(), expected.size());
        for (int i = 1; i < block.size(); ++i)
            QCOMPARE(char(block[i] ^ block[i - 1]), expected[i]);
        QCOMPARE(cipher.decrypt(envelope), plain);
    }

    // A moved-from cipher has no key bytes left.
    void noKeySet()
    {
        XorChainCipher original(testKey);
        const QByteArray envelope = original.encrypt("data");
        // The moved-to object keeps the key; original is left without one.
        XorChainCipher moved(std::move(original));
        QCOMPARE(moved.decrypt(envelope), QByteArray("data"));

        QTest::ignoreMessage(QtWarningMsg, "No key set.");
        // Without a key, encrypt returns empty, warns and sets lastError to 1.
        QVERIFY(original.encrypt("data").isEmpty());
        QCOMPARE(original.lastError(), 1);
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
        // The moved-to cipher answers a bad version with the version warning, not the key warning.
        moved.decrypt("\x02\x02\x01");
        QTest::ignoreMessage(QtWarningMsg, "No key set.");
        // Decrypting a valid envelope without a key also gives empty and error 1.
        QVERIFY(original.decrypt(envelope).isEmpty());
        QCOMPARE(original.lastError(), 1);
    }

    void decrypt_data()
    {
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("warning");
        // unexpanded marks rows whose compressed payload does not expand; decrypt ignores this
        // column and decryptTellsUnexpanded checks it.
        QTest::addColumn<bool>("unexpanded");
        const QString badVersion = QStringLiteral("Invalid version or not a cyphertext.");
        const QByteArray data("payload");
        const QByteArray hashed = QByteArray(20, 'h') + data;
        const QByteArray good = XorChainCipher(testKey).encrypt(data);
        QByteArray flipped = good;
        // good has flags 0x02; flipping bit 4 of its last byte changes only the last plain byte,
        // which the CRC must catch.
        flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 0x10);

        // Any first byte other than 0x03 gives error 2 with the version warning.
        QTest::newRow("version 0x02")
            << QByteArray("\x02\x02\x11\x22\x33") << QByteArray() << 2 << badVersion << false;
        QTest::newRow("version 0x00")
            << (QByteArray(1, '\0') + good.mid(1)) << QByteArray() << 2 << badVersion << false;
        QTest::newRow("version 0xFF") << (QByteArray(1, char(0xFF)) + good.mid(1)) << QByteArray()
                                      << 2 << badVersion << false;
        // Flags 0x02 need two CRC bytes after r; with none or only one the result is error 3 and
        // no warning.
        QTest::newRow("3 bytes, flags 0x02")
            << envelopeOf(0x02, "r") << QByteArray() << 3 << QString() << false;
        QTest::newRow("4 bytes, flags 0x02")
            << envelopeOf(0x02, "rx") << QByteArray() << 3 << QString() << false;
        QTest::newRow("wrong checksum")
            << envelopeOf(0x02, "r" + bigEndian16(crc16(data) ^ 1) + data) << QByteArray() << 3
            << QString() << false;
        QTest::newRow("flipped payload byte") << flipped << QByteArray() << 3 << QString() << false;
        // Two zero bytes match an empty payload, because crc16 of nothing is 0x0000, so this is a
        // valid empty result.
        QTest::newRow("checksum of an empty payload")
            << envelopeOf(0x02, QByteArray("r\0\0", 3)) << QByteArray() << 0 << QString() << false;
        QTest::newRow("flags 0x00")
            << envelopeOf(0x00, "r" + data) << data << 0 << QString() << false;
        QTest::newRow("flags 0x00, random byte only")
            << envelopeOf(0x00, "r") << QByteArray() << 0 << QString() << false;
        // A payload that does not expand is not an error: empty result, lastError 0, unexpanded
        // set; the 12 bytes are r, a length of 5 and the text garbage.
        QTest::newRow("flags 0x01, not a compressed stream")
            << envelopeOf(0x01, QByteArray("r\0\0\0\x05garbage", 12)) << QByteArray() << 0
            << QString() << true;
        QTest::newRow("flags 0x01, stream cut short")
            << envelopeOf(0x01, "r" + qCompress(data, 9).chopped(3)) << QByteArray() << 0
            << QString() << true;
        // Four zero bytes announce nothing and expand to nothing, which counts as expanded.
        QTest::newRow("flags 0x01, empty compressed form")
            << envelopeOf(0x01, QByteArray("r\0\0\0\0", 5)) << QByteArray() << 0 << QString()
            << false;
        QTest::newRow("flags 0x01, length field alone, not zero")
            << envelopeOf(0x01, QByteArray("r\0\0\0\x07", 5)) << QByteArray() << 0 << QString()
            << true;
        // An understated or zero length field still yields the full data, so decrypt goes by the
        // stream, not by the header.
        QTest::newRow("flags 0x01, length field understated")
            << envelopeOf(0x01, "r" + withLength(qCompress(data, 9), 1)) << data << 0 << QString()
            << false;
        QTest::newRow("flags 0x01, length field zero")
            << envelopeOf(0x01, "r" + withLength(qCompress(data, 9), 0)) << data << 0 << QString()
            << false;
        // Bytes after the end of the zlib stream are ignored.
        QTest::newRow("flags 0x01, bytes after the stream")
            << envelopeOf(0x01, "r" + qCompress(data, 9) + "tail") << data << 0 << QString()
            << false;
        QTest::newRow("flags 0x01")
            << envelopeOf(0x01, "r" + qCompress(data, 9)) << data << 0 << QString() << false;
        // A 20-byte SHA-1 digest of the payload sits between r and the payload.
        QTest::newRow("flags 0x04")
            << envelopeOf(0x04,
                          "r" + QCryptographicHash::hash(data, QCryptographicHash::Sha1) + data)
            << data << 0 << QString() << false;
        QTest::newRow("flags 0x04, wrong digest")
            << envelopeOf(0x04, "r" + QByteArray(20, 'x') + data) << QByteArray() << 3 << QString()
            << false;
        // 19 bytes cannot hold a digest, so the result is error 3.
        QTest::newRow("flags 0x04, fewer than 20 bytes")
            << envelopeOf(0x04, "r" + QByteArray(19, 'x')) << QByteArray() << 3 << QString()
            << false;
        // With both bits set only the CRC is checked and no digest is stripped, so all of hashed,
        // the 20 h bytes included, comes back.
        QTest::newRow("flags 0x06: only the checksum counts")
            << envelopeOf(0x06, "r" + bigEndian16(crc16(hashed)) + hashed) << hashed << 0
            << QString() << false;
        QTest::newRow("flags 0x06, wrong checksum, right digest")
            << envelopeOf(0x06, "r" + bigEndian16(crc16(data) ^ 1) +
                                    QCryptographicHash::hash(data, QCryptographicHash::Sha1) + data)
            << QByteArray() << 3 << QString() << false;
        // The CRC is taken over the compressed bytes, as encrypt does.
        const QByteArray packed = qCompress(data, 9);
        QTest::newRow("flags 0x03") << envelopeOf(0x03, "r" + bigEndian16(crc16(packed)) + packed)
                                    << data << 0 << QString() << false;
    }

    void decrypt()
    {
        QFETCH(QByteArray, envelope);
        QFETCH(QByteArray, expected);
        QFETCH(int, error);
        QFETCH(QString, warning);
        // ignoreMessage fails the row if the named warning does not appear.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        XorChainCipher cipher(testKey);
        MessageRecorder recorder;
        QCOMPARE(cipher.decrypt(envelope), expected);
        QCOMPARE(cipher.lastError(), error);
        // The warning named, or nothing at all.
        QCOMPARE(MessageRecorder::messages(),
                 warning.isEmpty() ? QStringList() : QStringList{warning});
    }

    // The same envelopes through the entry point that also tells a packed
    // payload that does not expand; the answer is set either way.
    void decryptTellsUnexpanded_data() { decrypt_data(); }

    void decryptTellsUnexpanded()
    {
        QFETCH(QByteArray, envelope);
        QFETCH(QByteArray, expected);
        QFETCH(int, error);
        QFETCH(QString, warning);
        QFETCH(bool, unexpanded);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        XorChainCipher cipher(testKey);
        // told starts as the opposite of the expected answer, so the row passes only if decrypt
        // actually writes the flag, whether to true or to false.
        bool told = !unexpanded;
        QCOMPARE(cipher.decrypt(envelope, told), expected);
        QCOMPARE(cipher.lastError(), error);
        QCOMPARE(told, unexpanded);
    }

    // Crafted compressed payloads that would expand far beyond any profile
    // list: empty, no error, and nothing near their size is ever allocated.
    void expansionBombs_data()
    {
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<quint64>("key");
        const QByteArray &bomb = gibibyteBomb();
        QTest::newRow("1 GiB of zeros, honest length field")
            << compressedEnvelope(bomb) << quint64(testKey);
        QTest::newRow("1 GiB of zeros, length field says 1000")
            << compressedEnvelope(withLength(bomb, 1000)) << quint64(testKey);
        QTest::newRow("1 GiB of zeros, length field says 0")
            << compressedEnvelope(withLength(bomb, 0)) << quint64(testKey);
        // An announced length equal to the bound is not trusted either.
        QTest::newRow("1 GiB of zeros, length field says the bound")
            << compressedEnvelope(withLength(bomb, XorChainCipher::maxExpandedSize))
            << quint64(testKey);
        // Eight bytes under the program's own key; the length field asks for
        // 954,354,125 bytes.
        QTest::newRow("8 bytes asking for 954 MB")
            << QByteArray::fromHex("03d9cc1cd9cc1c55") << quint64(korvel_config::profileCipherKey);
        // One byte over maxExpandedSize, stated honestly and then understated as 1; both must come
        // back empty, so the limit applies to the output actually produced.
        QTest::newRow("one byte past the bound")
            << compressedEnvelope(compressedZeros(XorChainCipher::maxExpandedSize + 1,
                                                  XorChainCipher::maxExpandedSize + 1))
            << quint64(testKey);
        QTest::newRow("one byte past the bound, length field says 1")
            << compressedEnvelope(compressedZeros(XorChainCipher::maxExpandedSize + 1, 1))
            << quint64(testKey);
    }

    void expansionBombs()
    {
        QFETCH(QByteArray, envelope);
        QFETCH(quint64, key);
        XorChainCipher cipher(key);
        cipher.decrypt("\x03\x02\x01"); // error 3, to see it set back to 0
        QCOMPARE(cipher.lastError(), 3);
        MessageRecorder recorder;
        // A bomb gives empty output and error 0, like any other payload that does not expand, and
        // logs nothing.
        QCOMPARE(cipher.decrypt(envelope), QByteArray());
        QCOMPARE(cipher.lastError(), 0);
        QVERIFY(MessageRecorder::messages().isEmpty());
        bool unexpanded = false;
        // The two-argument form reports the bomb as unexpanded.
        QCOMPARE(cipher.decrypt(envelope, unexpanded), QByteArray());
        QVERIFY(unexpanded);
    }

    // The 1 GiB envelope is the one described: 1,043,653 bytes, a checksum
    // that holds, a length field that tells the truth.
    void bombIsWellFormed()
    {
        const QByteArray envelope = compressedEnvelope(gibibyteBomb());
        // The 1,043,653 bytes are two header bytes, r, two CRC bytes and a compressed stream of
        // 1,043,648 bytes, about a thousandth of the 1 GiB it announces.
        QCOMPARE(envelope.size(), 1043653);
        const QByteArray block = unchain(envelope.mid(2), testKey);
        // block[1] and block[2] hold the big-endian CRC over everything after them.
        QCOMPARE(quint16((uchar(block[1]) << 8) | uchar(block[2])), crc16(block.mid(3)));
        // 0x40000000 is 2^30, the honest length.
        QCOMPARE(block.mid(3, 4), QByteArray::fromHex("40000000"));
    }

    // Up to the bound everything is expanded; encrypt stores larger input
    // uncompressed, so that its envelopes always read back.
    void bound()
    {
        const QByteArray exact(XorChainCipher::maxExpandedSize, 'z');
        XorChainCipher cipher(testKey);
        const QByteArray envelope = cipher.encrypt(exact);
        // Exactly maxExpandedSize copies of one letter are compressed in mode 0 (flags 0x03) and
        // still read back in full.
        QCOMPARE(int(uchar(envelope[1])), 0x03);
        QCOMPARE(cipher.decrypt(envelope), exact);
        QCOMPARE(cipher.lastError(), 0);

        const QByteArray over(XorChainCipher::maxExpandedSize + 1, 'z');
        // One byte more: every mode, even mode 1, stores the input uncompressed with a CRC, making
        // the envelope 5 bytes longer than the input.
        for (int mode = 0; mode < 3; ++mode) {
            cipher.setCompressionMode(mode);
            const QByteArray large = cipher.encrypt(over);
            QCOMPARE(int(uchar(large[1])), 0x02);
            QCOMPARE(large.size(), 2 + 1 + 2 + over.size());
            QCOMPARE(cipher.decrypt(large), over);
        }
    }

    // Shorter than three bytes: empty, silent, the error code as it was.
    void shortEnvelope_data()
    {
        QTest::addColumn<QByteArray>("envelope");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("\x03");
        QTest::newRow("two bytes") << QByteArray("\x03\x02");
        QTest::newRow("two bytes, bad version") << QByteArray("\x07\x02");
    }

    void shortEnvelope()
    {
        QFETCH(QByteArray, envelope);
        XorChainCipher cipher(testKey);
        // Input shorter than three bytes gives empty and leaves lastError as it was.
        QVERIFY(cipher.decrypt(envelope).isEmpty());
        QCOMPARE(cipher.lastError(), 0);
        // Error 3 (flags 0x02 with no CRC bytes) is set so the next call can show that a short
        // envelope leaves it unchanged.
        cipher.decrypt(envelopeOf(0x02, "r"));
        QCOMPARE(cipher.lastError(), 3);
        QVERIFY(cipher.decrypt(envelope).isEmpty());
        QCOMPARE(cipher.lastError(), 3);
    }
};

// QTEST_GUILESS_MAIN runs the tests under QCoreApplication, since none of them needs a widget.
QTEST_GUILESS_MAIN(TestXorChainCipher)
#include "test_xorchaincipher.moc"
