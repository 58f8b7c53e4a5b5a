// The profile stream of export files and the plain text of "conns": bytes,
// null strings apart from empty ones, and damaged or crafted input.
#include "core/profilestream.h"
#include "sameprofiles.h"

#include <QRandomGenerator>
#include <QtTest>
#include <limits>

namespace {

// An empty string that is not null. Rows set it beside QString(), so a reader that merged the two
// would fail, and workedExample checks the difference directly after a read.
const QString emptyString = QStringLiteral("");

// The stored form of one profile: name "A", kind "1", tariff never set,
// address "h", login "u", password set to empty; selections -1 and 0.
QList<ConnInfo> exampleProfiles()
{
    // The third field is null and the sixth is emptyString, so one record carries both kinds of
    // nothing that the stream must keep apart.
    return {ConnInfo{QStringLiteral("A"), QStringLiteral("1"), QString(), QStringLiteral("h"),
                     QStringLiteral("u"), emptyString}};
}

// The exact bytes writeProfileStream must give for exampleProfiles. The damage tests build inputs
// by splicing it: mid(4) drops the leading four bytes that the "profile count" rows replace.
const QByteArray exampleStream = QByteArray::fromHex("00000001"
                                                     "00000006"
                                                     "00000002"
                                                     "0041"
                                                     "00000002"
                                                     "0031"
                                                     "FFFFFFFF"
                                                     "00000002"
                                                     "0068"
                                                     "00000002"
                                                     "0075"
                                                     "00000000");
// The selection part writeConnsPlainText appends after the stream for the selections {-1, 0};
// tests cut it to damage only that part.
const QByteArray exampleSelection = QByteArray::fromHex("00000002"
                                                        "FFFFFFFF"
                                                        "00000000");

// A non-empty starting value for an output. A reader that appended to it, or left it as it was on
// failure, fails the emptiness and equality checks that follow.
QList<ConnInfo> junk()
{
    return {ConnInfo{QStringLiteral("left"), QStringLiteral("over")}};
}

} // namespace

class TestProfileStream : public QObject
{
    Q_OBJECT

private slots:
    // Checks both writers against the fixed bytes, then reads them back into outputs that hold
    // other values and writes the result again, so a field lost or changed anywhere on the way
    // shows as a byte difference.
    void workedExample()
    {
        QCOMPARE(writeProfileStream(exampleProfiles()).toHex(), exampleStream.toHex());
        QCOMPARE(writeConnsPlainText(exampleProfiles(), {-1, 0}).toHex(),
                 (exampleStream + exampleSelection).toHex());

        QList<ConnInfo> profiles = junk();
        // Three stale entries: after the read there must be exactly the two stored selections, not
        // these plus two more.
        QVector<int> selected{5, 5, 5};
        QVERIFY(readConnsPlainText(exampleStream + exampleSelection, profiles, selected));
        QVERIFY(sameProfiles(profiles, exampleProfiles()));
        // Backs up sameProfiles with direct checks that the never-set field came back null and the
        // empty password came back empty yet not null.
        QVERIFY(profiles[0][2].isNull());
        QVERIFY(!profiles[0][5].isNull());
        QCOMPARE(selected, QVector<int>({-1, 0}));
        QCOMPARE(writeConnsPlainText(profiles, selected), exampleStream + exampleSelection);

        // The list still holds the profiles from the conns read, and readProfileStream must
        // replace them, not add a second copy.
        QVERIFY(readProfileStream(exampleStream, profiles));
        QVERIFY(sameProfiles(profiles, exampleProfiles()));
        QCOMPARE(writeProfileStream(profiles), exampleStream);
    }

    // Rows cover an empty list, null and empty strings in every position, records of 0, 1, 3 and 7
    // fields, no selections, and non-ASCII text with a character outside the basic plane followed
    // by 3000 letters.
    void roundTrip_data()
    {
        QTest::addColumn<QList<ConnInfo>>("profiles");
        QTest::addColumn<QVector<int>>("selected");
        QTest::newRow("no profiles") << QList<ConnInfo>() << QVector<int>{-1, -1};
        QTest::newRow("null and empty everywhere")
            << QList<ConnInfo>{ConnInfo{QString(), emptyString, QString(), emptyString, QString(),
                                        emptyString},
                               ConnInfo{emptyString, QString(), emptyString, QString(), emptyString,
                                        QString()}}
            << QVector<int>{1, 0};
        // Records other than six fields long must survive both formats unchanged, so neither
        // writer nor reader may rely on a fixed record length.
        QTest::newRow("other record lengths")
            << QList<ConnInfo>{ConnInfo(), ConnInfo{QStringLiteral("one")},
                               ConnInfo{QStringLiteral("a"), QString(), QStringLiteral("c")},
                               ConnInfo{QStringLiteral("1"), QStringLiteral("2"),
                                        QStringLiteral("3"), QStringLiteral("4"),
                                        QStringLiteral("5"), QStringLiteral("6"),
                                        QStringLiteral("7")}}
            << QVector<int>{3, -1, 2};
        QTest::newRow("no selections") << exampleProfiles() << QVector<int>();
        QTest::newRow("unicode and long")
            << QList<ConnInfo>{ConnInfo{
                   QStringLiteral("Бухгалтерия"), QStringLiteral("0"), QStringLiteral("1"),
                   QStringLiteral("rdp.korvelia.example:9991"), QStringLiteral("KORVDEMO\\pilot"),
                   QString::fromUcs4(U"\U0001F511") + QString(3000, QLatin1Char('x'))}}
            << QVector<int>{0, -1};
    }

    // For each row the conns text is written, read, compared and written again byte for byte; then
    // the export stream alone goes through the same cycle.
    void roundTrip()
    {
        QFETCH(QList<ConnInfo>, profiles);
        QFETCH(QVector<int>, selected);
        const QByteArray conns = writeConnsPlainText(profiles, selected);
        QList<ConnInfo> readProfiles;
        QVector<int> readSelected;
        QVERIFY(readConnsPlainText(conns, readProfiles, readSelected));
        QVERIFY(sameProfiles(readProfiles, profiles));
        QCOMPARE(readSelected, selected);
        QCOMPARE(writeConnsPlainText(readProfiles, readSelected), conns);

        const QByteArray stream = writeProfileStream(profiles);
        // The conns text is the export stream with the selection part appended, which is why a cut
        // after the stream still leaves a readable list in everyCut.
        QVERIFY(conns.startsWith(stream));
        QVERIFY(readProfileStream(stream, readProfiles));
        QVERIFY(sameProfiles(readProfiles, profiles));
        QCOMPARE(writeProfileStream(readProfiles), stream);
    }

    // Empty input is an empty list, not damage: both readers return true and clear outputs that
    // held other values.
    void emptyData()
    {
        QList<ConnInfo> profiles = junk();
        QVector<int> selected{1};
        QVERIFY(readConnsPlainText(QByteArray(), profiles, selected));
        QVERIFY(profiles.isEmpty());
        QVERIFY(selected.isEmpty());
        profiles = junk();
        QVERIFY(readProfileStream(QByteArray(), profiles));
        QVERIFY(profiles.isEmpty());
    }

    // Counts no data could hold, lengths that cannot be, text cut short: an
    // empty result and false, without sizing anything by the count.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("conns"); // the "conns" reader, else the export reader
        // A count far beyond what the few bytes that follow could hold.
        const QByteArray huge = QByteArray::fromHex("FFFFFFF0");
        for (const bool conns : {false, true}) {
            const char *reader = conns ? "conns" : "export";
            QTest::addRow("%s: profile count 0xFFFFFFF0", reader) << huge << conns;
            // The count is huge while one whole profile follows, so the read must fail on running
            // out of data rather than stop after the first record.
            QTest::addRow("%s: profile count 0xFFFFFFF0 with a profile", reader)
                << huge + exampleStream.mid(4) << conns;
            QTest::addRow("%s: string count 0xFFFFFFF0", reader)
                << QByteArray::fromHex("00000001") + huge + exampleStream.mid(8) << conns;
            QTest::addRow("%s: string length 0xFFFFFFF0", reader)
                << QByteArray::fromHex("0000000100000001") + huge + QByteArray(64, 'x') << conns;
            QTest::addRow("%s: string length beyond the data", reader)
                << QByteArray::fromHex("00000001000000010000000800410042") << conns;
            QTest::addRow("%s: odd string length", reader)
                << QByteArray::fromHex("0000000100000001000000030041") << conns;
            // Three bytes cannot hold even the four-byte profile count.
            QTest::addRow("%s: count cut short", reader) << QByteArray::fromHex("000000") << conns;
            // The count claims two profiles while only one follows.
            QTest::addRow("%s: profile missing", reader)
                << QByteArray::fromHex("00000002") + exampleStream.mid(4) << conns;
        }
    }

    // Every row must return false and leave profiles empty. selected is checked only for the conns
    // reader, since the export reader has no selection output.
    void damaged()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, conns);
        QList<ConnInfo> profiles = junk();
        QVector<int> selected{4, 4};
        const bool ok = conns ? readConnsPlainText(data, profiles, selected)
                              : readProfileStream(data, profiles);
        QVERIFY(!ok);
        QVERIFY(profiles.isEmpty());
        if (conns)
            QVERIFY(selected.isEmpty());
    }

    // A damaged selection part after a whole profile list: the profiles are
    // kept, so that the next save does not write an empty list over them.
    void cutSelections_data()
    {
        // Each row holds a whole example stream followed by a damaged selection part.
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("selection count 0xFFFFFFF0")
            << exampleStream + QByteArray::fromHex("FFFFFFF0");
        // The count asks for three selections while only two follow.
        QTest::newRow("selection count beyond the data")
            << exampleStream + QByteArray::fromHex("00000003FFFFFFFF00000000");
        // left(10) cuts inside the last selection, and left(3) cuts inside the selection count
        // itself.
        QTest::newRow("selection cut short") << exampleStream + exampleSelection.left(10);
        QTest::newRow("selection count cut short") << exampleStream + exampleSelection.left(3);
    }

    void cutSelections()
    {
        QFETCH(QByteArray, data);
        QList<ConnInfo> profiles = junk();
        QVector<int> selected{4, 4};
        // The read still returns true: only the selections are dropped, and selected is cleared
        // rather than left at {4, 4}.
        QVERIFY(readConnsPlainText(data, profiles, selected));
        QVERIFY(sameProfiles(profiles, exampleProfiles()));
        QVERIFY(selected.isEmpty());
    }

    // A reader that keeps only the head of a long list: the same head as a
    // full read, the whole list's count, the selections behind the skipped
    // records; damage in a skipped record still makes the text unreadable.
    void keepsTheHead_data()
    {
        QTest::addColumn<int>("keep");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("all but one") << 3;
        QTest::newRow("exactly all") << 4;
        QTest::newRow("more than all") << 5;
        // No bound, which must give the same as a full read.
        QTest::newRow("no bound") << std::numeric_limits<int>::max();
    }

    void keepsTheHead()
    {
        QFETCH(int, keep);
        // Four records of different lengths with null and empty fields, the first being the record
        // of exampleProfiles.
        const QList<ConnInfo> source{
            exampleProfiles().at(0), ConnInfo{QString(), QStringLiteral("0"), QStringLiteral("1")},
            ConnInfo(),
            ConnInfo{QStringLiteral("last"), QStringLiteral(""), QString(), QStringLiteral("h"),
                     QStringLiteral("u"), QStringLiteral("p")}};
        // Three selections for four profiles: the selection count is stored on its own and need
        // not match the profile count.
        const QByteArray conns = writeConnsPlainText(source, {3, -1, 9});
        QList<ConnInfo> profiles = junk();
        QVector<int> selected;
        // Set to -1 so that the check below proves the reader wrote it.
        int count = -1;
        // keep bounds how many records are kept. count receives the number of records in the whole
        // list, and the selections behind the skipped records are still read.
        QVERIFY(readConnsPlainText(conns, profiles, selected, keep, &count));
        QCOMPARE(count, source.size());
        // qMin turns the rows with 5 and with the int maximum into all four records, while 0 keeps
        // none.
        QVERIFY(sameProfiles(profiles, source.mid(0, qMin(keep, source.size()))));
        QCOMPARE(selected, QVector<int>({3, -1, 9}));

        // A string in the last record that runs past the data.
        QByteArray damaged = writeProfileStream(source);
        damaged.chop(2);
        count = -1;
        // Even when keep is 0 and the last record would be skipped, its damage makes the read
        // fail, clears both outputs and sets count to 0.
        QVERIFY(!readConnsPlainText(damaged, profiles, selected, keep, &count));
        QVERIFY(profiles.isEmpty() && selected.isEmpty());
        QCOMPARE(count, 0);
    }

    // Random damage anywhere: either a readable text that writes back to
    // the same bytes up to the part read, or nothing at all.
    void randomDamage()
    {
        QList<ConnInfo> source = exampleProfiles();
        source << ConnInfo{QString(),
                           QStringLiteral("0"),
                           QStringLiteral("1"),
                           QStringLiteral("host:9991"),
                           QStringLiteral("KORVDEMO\\u"),
                           QStringLiteral("pw")}
               << ConnInfo();
        const QByteArray conns = writeConnsPlainText(source, {1, -1});
        // A fixed seed makes every run draw the same rounds.
        QRandomGenerator random(1107);
        int readable = 0;
        for (int round = 0; round < 5000; ++round) {
            QByteArray data = conns;
            // One to three bytes are overwritten with random values, possibly with the value they
            // already had, so some rounds leave the text intact.
            for (int flips = 1 + int(random.bounded(3)); flips > 0; --flips)
                data[int(random.bounded(data.size()))] = char(random.bounded(256));
            QList<ConnInfo> profiles;
            QVector<int> selected;
            if (readConnsPlainText(data, profiles, selected)) {
                ++readable;
                // Whatever was read must write back to a prefix of the damaged bytes, so an
                // accepted text was read as the bytes it actually holds.
                QVERIFY(data.startsWith(writeProfileStream(profiles)));
                // A damaged selection part gives empty selections while the profiles stay, so the
                // whole conns text is compared only when selections survived.
                if (!selected.isEmpty())
                    QVERIFY(data.startsWith(writeConnsPlainText(profiles, selected)));
            } else {
                QVERIFY(profiles.isEmpty());
                QVERIFY(selected.isEmpty());
            }
        }
        // At least one round must be readable, so the prefix checks above run at least once.
        QVERIFY(readable > 0);
    }

    // Every cut of a valid text inside the profile list is unreadable; a cut
    // after it keeps the profiles without selections.
    void everyCut()
    {
        const QByteArray conns = exampleStream + exampleSelection;
        // Size 0 is the readable empty input of emptyData, so cuts start at one byte. The loop
        // stops before the full length, so the selection part is always cut.
        for (int size = 1; size < conns.size(); ++size) {
            QList<ConnInfo> profiles;
            QVector<int> selected;
            const bool ok = readConnsPlainText(conns.left(size), profiles, selected);
            // A cut is readable exactly when the whole stream is present, and then it gives one
            // profile and no selections.
            QCOMPARE(ok, size >= exampleStream.size());
            QCOMPARE(profiles.size(), ok ? 1 : 0);
            QVERIFY(selected.isEmpty());
        }
        for (int size = 1; size < exampleStream.size(); ++size) {
            QList<ConnInfo> profiles;
            QVERIFY(!readProfileStream(exampleStream.left(size), profiles));
            QVERIFY(profiles.isEmpty());
        }
        // An export reader stops after the list.
        QList<ConnInfo> profiles;
        // The export reader returns true on the conns text and leaves the selection bytes after
        // the list unread.
        QVERIFY(readProfileStream(conns, profiles));
        QVERIFY(sameProfiles(profiles, exampleProfiles()));
    }
};

QTEST_GUILESS_MAIN(TestProfileStream)
#include "test_profilestream.moc"
