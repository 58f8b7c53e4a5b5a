// The mailbox's two walks over block bytes, crafted ones included.
#include "app/mailbox.h"

#include <QtTest>

namespace {

// One record as these tests lay it out: a length byte, then the text bytes, so "ab" becomes
// \x02ab.
QByteArray record(const QByteArray &text)
{
    return char(text.size()) + text;
}

// A block of size bytes holding content, the rest filled with 'z'.
QByteArray block(const QByteArray &content, int size)
{
    // Content longer than size is cut, and the padding is 'z' rather than zero, so a reader that
    // runs past the end marker would pick up stray bytes instead of stopping by chance;
    // block(record("ab") + '\0', 6) gives \x02ab\0zz.
    QByteArray bytes = content.left(size);
    bytes.append(QByteArray(size - bytes.size(), 'z'));
    return bytes;
}

} // namespace

// Drives readMailbox and appendToMailbox on plain byte arrays, with no file or running instance.
class TestMailbox : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("texts");
        const QByteArray wake("KORVELIA.another.instance");
        // A single zero byte at the start is the end marker of an empty mailbox.
        QTest::newRow("empty mailbox") << block(QByteArray(1, '\0'), 50) << QStringList();
        QTest::newRow("no bytes at all") << QByteArray() << QStringList();
        QTest::newRow("two records")
            << block(record(wake) + record("Привет") + '\0', 100)
            << QStringList{QString::fromLatin1(wake), QStringLiteral("Привет")};
        // Reading stops at the first zero length byte, so the stale "old" record behind it is
        // never returned.
        QTest::newRow("left-over bytes after the end marker")
            << block(record("ab") + '\0' + record("old"), 20) << QStringList{QStringLiteral("ab")};
        // The record is five bytes long, but its text ends at the zero; the walk still steps the
        // full length and goes on to "e".
        QTest::newRow("0 inside a text ends it")
            << block(record(QByteArray("ab\0cd", 5)) + record("e") + '\0', 20)
            << QStringList{QStringLiteral("ab"), QStringLiteral("e")};
        // A length of 200 at byte 3 of a 20-byte block cannot fit, so the walk keeps what it had
        // and stops.
        QTest::newRow("record reaching past the block")
            << block(record("ab") + char(200) + "xyz", 20) << QStringList{QStringLiteral("ab")};
        // 3 + 5 = 8 bytes with no marker and no padding: the block's end ends the walk.
        QTest::newRow("record ending exactly at the block's end")
            << (record("ab") + record("cdef"))
            << QStringList{QStringLiteral("ab"), QStringLiteral("cdef")};
        // Each pair of \x01 bytes is a one-byte record holding \x01, so 5000 bytes give 2500
        // texts.
        QTest::newRow("no end marker, block full of records")
            << QByteArray(5000, char(1))
            << QStringList(QVector<QString>(2500, QStringLiteral("\x01")).toList());
        // 1 + 255 + 1 = 257 bytes fit in 300, so a full-length record is still read.
        QTest::newRow("length 255, not one of ours, still inside")
            << block(char(255) + QByteArray(255, 'q') + '\0', 300)
            << QStringList{QString(255, QLatin1Char('q'))};
        // Each of the two invalid bytes decodes to one replacement character.
        QTest::newRow("invalid UTF-8") << block(record("\xff\xfe") + '\0', 10)
                                       << QStringList{QString(2, QChar::ReplacementCharacter)};
    }

    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, texts);
        QCOMPARE(readMailbox(bytes.constData(), bytes.size()), texts);
    }

    void append_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("after"); // null: refused, block unchanged
        QTest::newRow("into the empty mailbox")
            << block(QByteArray(1, '\0'), 10) << QByteArray("abc")
            << block(record("abc") + '\0', 10);
        QTest::newRow("after a record") << block(record("ab") + '\0', 10) << QByteArray("c")
                                        << block(record("ab") + record("c") + '\0', 10);
        // 1 length byte + 3 text bytes + 1 end marker = 5, the whole block.
        QTest::newRow("exact fit")
            << block(QByteArray(1, '\0'), 5) << QByteArray("abc") << (record("abc") + '\0');
        // The same append needs 5 bytes but has 4, so it is refused.
        QTest::newRow("one byte short")
            << block(QByteArray(1, '\0'), 4) << QByteArray("abc") << QByteArray();
        QTest::newRow("empty text")
            << block(QByteArray(1, '\0'), 10) << QByteArray() << QByteArray();
        // 128 is refused with plenty of room, while 127 below is taken.
        QTest::newRow("128 bytes")
            << block(QByteArray(1, '\0'), 300) << QByteArray(128, 'x') << QByteArray();
        QTest::newRow("127 bytes") << block(QByteArray(1, '\0'), 300) << QByteArray(127, 'x')
                                   << block(record(QByteArray(127, 'x')) + '\0', 300);
        // An existing record that overruns the block makes any append refused.
        QTest::newRow("a record reaching past the block")
            << block(record("ab") + char(200), 20) << QByteArray("c") << QByteArray();
        QTest::newRow("no end marker")
            << QByteArray(40, char(3)) << QByteArray("c") << QByteArray();
        QTest::newRow("no room at all") << QByteArray() << QByteArray("c") << QByteArray();
    }

    void append()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, after);
        QByteArray changed = bytes;
        // The return value must be true exactly when a new block is expected, and a refusal must
        // leave every byte as it was.
        QCOMPARE(appendToMailbox(changed.data(), changed.size(), text), !after.isNull());
        QCOMPARE(changed, after.isNull() ? bytes : after);
    }

    // What is appended is read back after what was there.
    void appendThenRead()
    {
        QByteArray bytes = block(QByteArray(1, '\0'), 64);
        QStringList posted;
        for (const QByteArray &text : {QByteArray("one"), QByteArray("Два"), QByteArray(40, 't')}) {
            QVERIFY(appendToMailbox(bytes.data(), bytes.size(), text));
            posted << QString::fromUtf8(text);
            // After each append, reading gives every text posted so far, in order.
            QCOMPARE(readMailbox(bytes.constData(), bytes.size()), posted);
        }
        // 52 bytes used: 11 more and an end marker do not fit, 10 do.
        QVERIFY(!appendToMailbox(bytes.data(), bytes.size(), QByteArray(11, 'u')));
        QCOMPARE(readMailbox(bytes.constData(), bytes.size()), posted);
        QVERIFY(appendToMailbox(bytes.data(), bytes.size(), QByteArray(10, 'u')));
        QCOMPARE(readMailbox(bytes.constData(), bytes.size()),
                 posted << QString(10, QLatin1Char('u')));
    }
};

QTEST_GUILESS_MAIN(TestMailbox)
#include "test_mailbox.moc"
