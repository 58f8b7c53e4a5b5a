// The profile export file: round trips through the envelope, and files that
// are damaged, made with another key or crafted to unpack without end.
#include "korvel_config.h"
#include "core/profilefile.h"
#include "core/xorchaincipher.h"

#include <QtEndian>
#include <QtTest>

namespace {

QList<ConnInfo> sampleProfiles(int count)
{
    QList<ConnInfo> profiles;
    for (int i = 0; i < count; ++i)
        profiles << ConnInfo{QStringLiteral("Офис %1").arg(i),
                             QString::number(i % 2),
                             i % 2 ? QString() : QStringLiteral("1"),
                             QStringLiteral("srv%1.korvelia.example:9991").arg(i),
                             QStringLiteral("KORV\\user%1").arg(i),
                             QStringLiteral("pw%1").arg(i)};
    return profiles;
}

// An envelope of this key around payload, marked packed when packed is true,
// whatever the payload holds.
QByteArray envelopeAround(const QByteArray &payload, bool packed)
{
    // CompressionNever makes encrypt carry the payload as it is, so the bytes inside are exactly
    // the ones given.
    XorChainCipher cipher(korvel_config::profileCipherKey);
    cipher.setCompressionMode(XorChainCipher::CompressionNever);
    QByteArray envelope = cipher.encrypt(payload);
    // Setting bit 0 of the second byte after encryption makes the reader unpack bytes that were
    // never packed; roundTrip checks the same bit as the packed flag.
    if (packed)
        envelope[1] = char(envelope.at(1) | 0x01);
    return envelope;
}

QByteArray withClaimedSize(QByteArray packed, quint32 size)
{
    // qCompress output starts with a 4-byte big-endian size of the unpacked data; overwriting it
    // makes the packed bytes claim any size while the compressed stream itself stays intact.
    qToBigEndian(size, packed.data());
    return packed;
}

} // namespace

// Tests isImportableProfile, readProfileFile with and without a head limit, and the envelope
// written by profileFileBytes, against good, damaged and forged input.
class TestProfileFile : public QObject
{
    Q_OBJECT

private slots:
    // Name, address and login must stay within a line of a connection file;
    // the password is not looked at.
    void importable_data()
    {
        QTest::addColumn<ConnInfo>("info");
        QTest::addColumn<bool>("importable");
        const ConnInfo fit = sampleProfiles(1).first();
        QTest::newRow("sample") << fit << true;
        ConnInfo password = fit;
        // The explicit length 7 keeps the embedded 0 and the U+2028 in the string; the record
        // stays importable because field 5 is never checked.
        password[5] = QString::fromUtf16(u"a\r\nb\0c\u2028", 7);
        QTest::newRow("line breaks in the password") << password << true;
        ConnInfo kind = fit;
        // Field 1 is not checked either, so a line break there still passes.
        kind[1] = QStringLiteral("0\n");
        QTest::newRow("line break in the kind") << kind << true;
        // Fields 0, 3 and 4 are the name, address and login; six bad strings each give 18 refused
        // rows, named by the UTF-8 hex so no control character lands in a row name.
        for (const int field : {0, 3, 4}) {
            for (const QString &bad : {QStringLiteral("x\r\nusername:s:admin"), QStringLiteral("x\n"),
                                       QStringLiteral("\rx"), QString::fromUtf16(u"x\0", 2),
                                       QStringLiteral("x\u2029"), QStringLiteral("x\u0085")}) {
                ConnInfo info = fit;
                info[field] = bad;
                QTest::addRow("field %d holding %s", field, bad.toUtf8().toHex().constData())
                    << info << false;
            }
        }
        // A four-field record is still checked on the fields it has: the break in the address
        // refuses it, while missing fields in the next two rows refuse nothing.
        QTest::newRow("short record, line break in the address")
            << ConnInfo{QStringLiteral("n"), QStringLiteral("1"), QStringLiteral(""),
                        QStringLiteral("h\r\n")}
            << false;
        QTest::newRow("short record, fit")
            << ConnInfo{QStringLiteral("n"), QStringLiteral("1")} << true;
        QTest::newRow("empty record") << ConnInfo{} << true;
    }

    void importable()
    {
        QFETCH(ConnInfo, info);
        QFETCH(bool, importable);
        QCOMPARE(isImportableProfile(info), importable);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("compression");
        QTest::addColumn<bool>("packed");
        // The packed column is the flag expected for each mode: Auto packs one profile but not the
        // empty list, Always packs even the empty list, Never leaves 300 profiles plain.
        QTest::newRow("empty list") << 0 << int(XorChainCipher::CompressionAuto) << false;
        QTest::newRow("one profile") << 1 << int(XorChainCipher::CompressionAuto) << true;
        QTest::newRow("many, packed") << 300 << int(XorChainCipher::CompressionAlways) << true;
        QTest::newRow("many, plain") << 300 << int(XorChainCipher::CompressionNever) << false;
        QTest::newRow("empty list, packed") << 0 << int(XorChainCipher::CompressionAlways) << true;
    }

    void roundTrip()
    {
        QFETCH(int, count);
        QFETCH(int, compression);
        const QList<ConnInfo> profiles = sampleProfiles(count);
        XorChainCipher cipher(korvel_config::profileCipherKey);
        cipher.setCompressionMode(compression);
        const QByteArray bytes = cipher.encrypt(writeProfileStream(profiles));
        QFETCH(bool, packed);
        QCOMPARE(bool(bytes.at(1) & 0x01), packed);
        // The list starts with a stray record, so the compare proves readProfileFile replaces the
        // list rather than appending to it.
        QList<ConnInfo> read{ConnInfo{QStringLiteral("left over")}};
        QVERIFY(readProfileFile(bytes, read));
        QCOMPARE(read, profiles);
    }

    void writtenFileReadsBack()
    {
        const QList<ConnInfo> profiles = sampleProfiles(40);
        QList<ConnInfo> read;
        QVERIFY(readProfileFile(profileFileBytes(writeProfileStream(profiles)), read));
        QCOMPARE(read, profiles);
        // Null tariffs stay null, not empty.
        QVERIFY(read.at(1).at(2).isNull());
    }

    // An import takes only the list's head: the records after it are counted,
    // never built, and damage past the head still refuses the whole file.
    void keepsTheHead()
    {
        const QList<ConnInfo> profiles = sampleProfiles(40);
        QList<ConnInfo> read;
        int count = -1;
        // With a limit of 3 and a count pointer, count gets all 40 records while read holds only
        // the first three.
        QVERIFY(readProfileFile(profileFileBytes(writeProfileStream(profiles)), read, 3, &count));
        QCOMPARE(count, 40);
        QCOMPARE(read, profiles.mid(0, 3));

        QByteArray damaged = writeProfileStream(profiles);
        // Dropping two bytes damages the last record only, far past the three kept; the read must
        // still fail, empty the list and set count to 0.
        damaged.chop(2);
        QVERIFY(!readProfileFile(profileFileBytes(damaged), read, 3, &count));
        QVERIFY(read.isEmpty());
        QCOMPARE(count, 0);
    }

    void emptyListIsNineBytes()
    {
        const QByteArray bytes = profileFileBytes(writeProfileStream({}));
        // The exact size pins the envelope layout: any change to its header or to how an empty
        // stream is written shows up here.
        QCOMPARE(bytes.size(), 9);
        QCOMPARE(bytes.left(2), QByteArray("\x03\x02"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = profileFileBytes(writeProfileStream(sampleProfiles(3)));
        QByteArray flipped = good;
        // One bit of the fifth byte from the end is flipped; the read must detect the damage
        // rather than return altered profiles.
        flipped[flipped.size() - 5] = char(flipped.at(flipped.size() - 5) ^ 0x40);
        XorChainCipher other(0x1122334455667788ull);
        // 32 MiB of zeros compressed at level 9 gives a small input that unpacks to far more; the
        // rows below forge its size claim.
        const QByteArray zeros(32 * 1024 * 1024, '\0');
        const QByteArray bomb = qCompress(zeros, 9);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("two bytes") << QByteArray("\x03\x02");
        QTest::newRow("not an envelope") << QByteArray("hello, profiles");
        QTest::newRow("one bit flipped") << flipped;
        QTest::newRow("cut short") << good.left(good.size() - 3);
        QTest::newRow("another key") << other.encrypt(writeProfileStream(sampleProfiles(3)));
        QTest::newRow("stream cut inside")
            << envelopeAround(writeProfileStream(sampleProfiles(3)).left(30), false);
        QTest::newRow("count without data")
            << envelopeAround(QByteArray::fromHex("7fffffff00000006"), false);
        QTest::newRow("packed garbage")
            << envelopeAround(QByteArray("\0\0\0\x10garbage!", 12), true);
        QTest::newRow("packed, no size") << envelopeAround(QByteArray("\0\0", 2), true);
        // Claims 100 bytes but unpacks to 32 MiB: the unpacker must stop instead of trusting the
        // data.
        QTest::newRow("unpacks past its claim") << envelopeAround(withClaimedSize(bomb, 100), true);
        QTest::newRow("claims more than allowed")
            << envelopeAround(withClaimedSize(bomb, 0x7fffffff), true);
        QTest::newRow("unpacks past the bound")
            << envelopeAround(withClaimedSize(bomb, quint32(maxProfileFileSize)), true);
        QTest::newRow("unpacks short of its claim")
            << envelopeAround(withClaimedSize(qCompress(QByteArray(64, 'x')), 65), true);
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        // The stray record must be gone even when the read fails.
        QList<ConnInfo> read{ConnInfo{QStringLiteral("left over")}};
        QVERIFY(!readProfileFile(bytes, read));
        QVERIFY(read.isEmpty());
    }

    void notAnEnvelopeWarns()
    {
        // ignoreMessage also fails the test if the reader does not log exactly this warning for
        // these bytes.
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
        QList<ConnInfo> read;
        QVERIFY(!readProfileFile(QByteArray("\x02\x01\x00\x00\x00\x00", 6), read));
    }

    void tooLargeFileIsNotOpened()
    {
        // Two profiles make a valid file; the appended zeros only push its size past
        // maxProfileFileSize.
        QByteArray bytes = profileFileBytes(writeProfileStream(sampleProfiles(2)));
        // Trailing bytes are ignored by the stream reader; the size alone refuses it.
        bytes.append(QByteArray(int(maxProfileFileSize), '\0'));
        QList<ConnInfo> read;
        QVERIFY(!readProfileFile(bytes, read));
    }
};

QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profilefile.moc"
