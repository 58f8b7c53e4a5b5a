// The stored profile list: the "conns" value, the demo profiles, the
// selections of a load, the copy of an unreadable value, the private file.
#include "core/profilestore.h"
#include "core/settingsfile.h"
#include "core/xorchaincipher.h"
#include "corefiles.h"
#include "korvel_config.h"
#include "sameprofiles.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

// Lets ConnsValue serve as a QTest data column and be fetched with QFETCH in decode.
Q_DECLARE_METATYPE(ConnsValue)

namespace {

// Empty but not null, unlike QString(); the tests tell the two apart after a round trip.
const QString emptyString = QStringLiteral("");

// A full six-field record with kind "1", a null tariff and password "pw", so checks on the other
// fields see a readable profile.
ConnInfo profile(const QString &name, const QString &login, const QString &address)
{
    return {name, QStringLiteral("1"), QString(), address, login, QStringLiteral("pw")};
}

QList<ConnInfo> threeProfiles()
{
    return {profile(QStringLiteral("one"), QStringLiteral("u1"), QStringLiteral("h1")),
            profile(QStringLiteral("two"), QStringLiteral("u2"), QStringLiteral("h2")),
            profile(QStringLiteral("three"), QStringLiteral("u3"), QStringLiteral("h3"))};
}

// With another key the result is a well-formed envelope that the profile key cannot read, which
// the store must report as unreadable.
QByteArray envelope(const QByteArray &plain, quint64 key = korvel_config::profileCipherKey)
{
    return XorChainCipher(key).encrypt(plain);
}

// Gives -1 when stat fails, as when no file exists yet; a changed inode shows a file was replaced
// rather than rewritten in place.
qint64 inode(const QString &path)
{
    struct stat st;
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

// Lists the copies a load keeps beside the settings file; keptPath shows their names as
// korvelrdp.ini.conns- followed by 16 hex digits and .bak.
QStringList backups(const QDir &dir)
{
    return dir.entryList({QStringLiteral("korvelrdp.ini.conns-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// Tests the "conns" value's encoding, the demo seeding, the selections a load restores, the copies
// of unreadable or over-long values, and the owner-only, whole-file writes of the settings file.
class TestProfileStore : public QObject
{
    Q_OBJECT
private slots:
    // Every test of the class shares one temporary directory; only the path of the settings file
    // inside it is set here.
    void init()
    {
        QVERIFY(mDir.isValid());
        mIni = mDir.filePath(QStringLiteral("korvelrdp.ini"));
    }
    void cleanup()
    {
        // Removes every file, hidden ones included, so each test starts without settings, lock or
        // kept copies; directories stay, which is why the test that makes one removes it itself.
        for (const QString &name : QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(mDir.filePath(name));
    }

    void settingsPathIsInHome()
    {
        QCOMPARE(settingsFilePath(), QDir::homePath() + QStringLiteral("/korvelrdp.ini"));
    }

    void demoProfilesFromBuildSettings()
    {
        // Exactly two demos: the first with kind "0" and tariff "1", the second with kind "1" and
        // a null tariff, each built from the build's korvel_config values.
        const QList<ConnInfo> demos = demoProfiles();
        QCOMPARE(demos.size(), 2);
        const QStringList first{QStringLiteral("Demo Profile"),
                                QStringLiteral("0"),
                                QStringLiteral("1"),
                                QString::fromUtf8(korvel_config::demo1cAddress),
                                QString::fromUtf8(korvel_config::demo1cLogin),
                                QString::fromUtf8(korvel_config::demo1cPassword)};
        QCOMPARE(demos[0], first);
        QCOMPARE(demos[1].size(), 6);
        QCOMPARE(demos[1][0], QStringLiteral("Demo Profile"));
        QCOMPARE(demos[1][1], QStringLiteral("1"));
        QVERIFY(demos[1][2].isNull());
        QCOMPARE(demos[1][3], QString::fromUtf8(korvel_config::demoSrvAddress));
        QCOMPARE(demos[1][4], QString::fromUtf8(korvel_config::demoSrvLogin));
        QCOMPARE(demos[1][5], QString::fromUtf8(korvel_config::demoSrvPassword));
        // Both demo logins from the build settings must hold a backslash.
        QVERIFY(demos[0][4].contains(QLatin1Char('\\')));
        QVERIFY(demos[1][4].contains(QLatin1Char('\\')));
    }

    // Null and empty names, a null tariff and a third selection go through
    // a save and a load unchanged, down to the bytes of the plain text.
    void roundTripKeepsNullAndEmpty()
    {
        // The first record has a null name and tariff "0"; the second an empty name, an empty
        // password and a null tariff, so every null/empty pairing is covered.
        const QList<ConnInfo> profiles{
            {QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("h1"),
             QStringLiteral("u1"), QStringLiteral("p1")},
            {emptyString, QStringLiteral("1"), QString(), QStringLiteral("h2"),
             QStringLiteral("u2"), emptyString},
        };
        // Three selections, one of them -1, to show the value is not limited to two.
        const QVector<int> selected{1, -1, 0};
        const QByteArray value = encodeConns(profiles, selected);
        QVERIFY(value.size() >= 5);
        QList<ConnInfo> readProfiles;
        QVector<int> readSelected;
        QCOMPARE(decodeConns(value, readProfiles, readSelected), ConnsValue::Readable);
        QVERIFY(readProfiles[0][0].isNull());
        QVERIFY(!readProfiles[1][0].isNull());
        QVERIFY(readProfiles[1][0].isEmpty());
        QVERIFY(readProfiles[1][2].isNull());
        QCOMPARE(readSelected, selected);
        // Comparing the regenerated plain text byte for byte proves that nothing, not even the
        // null/empty distinction, changed on the way.
        QCOMPARE(writeConnsPlainText(readProfiles, readSelected),
                 writeConnsPlainText(profiles, selected));
        QByteArray plain = XorChainCipher(korvel_config::profileCipherKey).decrypt(value);
        QVERIFY(plain.contains(QByteArray::fromHex("00000006FFFFFFFF")));
        QVERIFY(plain.contains(QByteArray::fromHex("0000000600000000")));
    }

    void emptyListIsNeverAbsent()
    {
        // Even an empty list encodes to bytes, so a saved empty list is never taken for the absent
        // value that decode_data's "empty" row reports as Absent.
        const QByteArray value = encodeConns({}, {-1, -1});
        QVERIFY(!value.isEmpty());
        // Both outputs start filled, so the result shows decodeConns replaces them: no profiles
        // and exactly the two stored -1 selections.
        QList<ConnInfo> profiles = threeProfiles();
        QVector<int> selected{4};
        QCOMPARE(decodeConns(value, profiles, selected), ConnsValue::Readable);
        QVERIFY(profiles.isEmpty());
        QCOMPARE(selected, QVector<int>({-1, -1}));
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<ConnsValue>("expected");
        QTest::addColumn<int>("profileCount");
        QTest::addColumn<QVector<int>>("selected");
        QTest::addColumn<bool>("notAnEnvelope");
        // list is the bare profile stream, plain the full conns text with selections {2, 0}; the
        // rows wrap them whole, cut or under another key.
        const QByteArray list = writeProfileStream(threeProfiles());
        const QByteArray plain = writeConnsPlainText(threeProfiles(), {2, 0});
        QTest::newRow("empty") << QByteArray() << ConnsValue::Absent << 0 << QVector<int>()
                               << false;
        QTest::newRow("one byte") << QByteArray("\x03", 1) << ConnsValue::Unreadable << 0
                                  << QVector<int>() << false;
        QTest::newRow("two bytes")
            << QByteArray("\x03\x02", 2) << ConnsValue::Unreadable << 0 << QVector<int>() << false;
        QTest::newRow("not an envelope") << QByteArray("garbage in the file")
                                         << ConnsValue::Unreadable << 0 << QVector<int>() << true;
        QTest::newRow("another key") << envelope(plain, 0x1122334455667788ull)
                                     << ConnsValue::Unreadable << 0 << QVector<int>() << false;
        QByteArray flipped = envelope(plain);
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x40);
        QTest::newRow("damaged byte")
            << flipped << ConnsValue::Unreadable << 0 << QVector<int>() << false;
        QTest::newRow("envelope of nothing")
            << envelope(QByteArray()) << ConnsValue::Unreadable << 0 << QVector<int>() << false;
        QTest::newRow("profile list cut") << envelope(list.left(list.size() - 3))
                                          << ConnsValue::Unreadable << 0 << QVector<int>() << false;
        QTest::newRow("whole") << envelope(plain) << ConnsValue::Readable << 3
                               << QVector<int>({2, 0}) << false;
        QTest::newRow("no selections")
            << envelope(list) << ConnsValue::Readable << 3 << QVector<int>() << false;
        // Losing part of the selections keeps the value readable: the three profiles load and the
        // selections come back empty.
        QTest::newRow("selections cut") << envelope(plain.left(plain.size() - 2))
                                        << ConnsValue::Readable << 3 << QVector<int>() << false;
    }

    void decode()
    {
        QFETCH(QByteArray, value);
        QFETCH(ConnsValue, expected);
        QFETCH(int, profileCount);
        QFETCH(QVector<int>, selected);
        QFETCH(bool, notAnEnvelope);
        if (notAnEnvelope)
            QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
        // The outputs start filled; every Absent or Unreadable row expects no profiles and no
        // selections, so decodeConns clears both on failure.
        QList<ConnInfo> profiles = threeProfiles();
        QVector<int> readSelected{9, 9};
        QCOMPARE(decodeConns(value, profiles, readSelected), expected);
        QCOMPARE(profiles.size(), profileCount);
        if (profileCount)
            QVERIFY(sameProfiles(profiles, threeProfiles()));
        QCOMPARE(readSelected, selected);
    }

    void tariff_data()
    {
        QTest::addColumn<ConnInfo>("info");
        QTest::addColumn<int>("index");
        const auto with = [](const QString &tariff) {
            return ConnInfo{QStringLiteral("n"), QStringLiteral("0"), tariff,
                            QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")};
        };
        // From these rows: "0" gives 0, any other number, -1 and 2147483647 included, gives 1, and
        // a null, empty, non-numeric or missing tariff gives 0.
        QTest::newRow("0") << with(QStringLiteral("0")) << 0;
        QTest::newRow("1") << with(QStringLiteral("1")) << 1;
        QTest::newRow("2") << with(QStringLiteral("2")) << 1;
        QTest::newRow("-1") << with(QStringLiteral("-1")) << 1;
        QTest::newRow("2147483647") << with(QStringLiteral("2147483647")) << 1;
        QTest::newRow("null") << with(QString()) << 0;
        QTest::newRow("empty") << with(emptyString) << 0;
        QTest::newRow("not a number") << with(QStringLiteral("x1")) << 0;
        QTest::newRow("two fields") << ConnInfo{QStringLiteral("n"), QStringLiteral("0")} << 0;
        QTest::newRow("three fields")
            << ConnInfo{QStringLiteral("n"), QStringLiteral("0"), QStringLiteral("1")} << 1;
    }

    void tariff()
    {
        QFETCH(ConnInfo, info);
        QFETCH(int, index);
        QCOMPARE(tariffIndex(info), index);
    }

    void selections_data()
    {
        QTest::addColumn<QVector<int>>("stored");
        QTest::addColumn<QList<ConnInfo>>("profiles");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVector<int>>("checked");
        const QList<ConnInfo> three = threeProfiles();
        // From these rows: a list shorter than two is padded with -1 to two, an index below 0 or
        // not below rows becomes -1, and a three-entry list comes back unchanged, 7 included.
        QTest::newRow("[7, 1]") << QVector<int>{7, 1} << three << 3 << QVector<int>{-1, 1};
        QTest::newRow("[2]") << QVector<int>{2} << three << 3 << QVector<int>{2, -1};
        QTest::newRow("none") << QVector<int>() << three << 3 << QVector<int>{-1, -1};
        QTest::newRow("three entries")
            << QVector<int>{0, 2, 7} << three << 3 << QVector<int>{0, 2, 7};
        QTest::newRow("below zero") << QVector<int>{-5, -1} << three << 3 << QVector<int>{-1, -1};
        QTest::newRow("equal to the count")
            << QVector<int>{3, 0} << three << 3 << QVector<int>{-1, 0};
        QTest::newRow("empty list")
            << QVector<int>{0, 1} << QList<ConnInfo>() << 0 << QVector<int>{-1, -1};
        // Two stored profiles merged into one row: index 2 is no row.
        QTest::newRow("merged duplicate")
            << QVector<int>{2, 1} << three << 2 << QVector<int>{-1, 1};
        // The second record has only four fields and the expected rows drop to 2; both selections
        // of stored index 1 come back -1.
        QList<ConnInfo> shortRecord = three;
        shortRecord[1] =
            ConnInfo{QStringLiteral("cut"), QStringLiteral("1"), QString(), QStringLiteral("h")};
        QTest::newRow("short record")
            << QVector<int>{1, 1} << shortRecord << 2 << QVector<int>{-1, -1};
    }

    void selections()
    {
        QFETCH(QVector<int>, stored);
        QFETCH(QList<ConnInfo>, profiles);
        QFETCH(int, rows);
        QFETCH(QVector<int>, checked);
        QCOMPARE(checkedSelections(stored, profiles, rows), checked);
    }

    void firstLoadSeedsDemos()
    {
        // No file exists yet, so this is a first start: the two demos are seeded, both selected,
        // and demoCreated is written, which QSettings stores as "true".
        QSettings settings(mIni, QSettings::IniFormat);
        const StoredProfiles store = loadStoredProfiles(settings, mIni);
        QVERIFY(store.seeded);
        QVERIFY(sameProfiles(store.profiles, demoProfiles()));
        QCOMPARE(store.selected, QVector<int>({0, 1}));
        QCOMPARE(settings.value(QStringLiteral("demoCreated")).toString(), QStringLiteral("true"));
    }

    // A store emptied by the user stays empty; demoCreated alone keeps them
    // away too.
    void demosComeOnlyOnce_data()
    {
        QTest::addColumn<bool>("writeConns");
        QTest::addColumn<bool>("demoCreated");
        QTest::newRow("empty list saved") << true << true;
        QTest::newRow("empty list saved, demoCreated lost") << true << false;
        QTest::newRow("demoCreated without conns") << false << true;
    }

    void demosComeOnlyOnce()
    {
        QFETCH(bool, writeConns);
        QFETCH(bool, demoCreated);
        {
            QSettings settings(mIni, QSettings::IniFormat);
            if (writeConns)
                storeProfiles(settings, {}, {-1, -1});
            if (demoCreated)
                settings.setValue(QStringLiteral("demoCreated"), true);
        }
        QSettings settings(mIni, QSettings::IniFormat);
        const StoredProfiles store = loadStoredProfiles(settings, mIni);
        QVERIFY(!store.seeded);
        QVERIFY(store.profiles.isEmpty());
        // The load neither adds nor removes demoCreated: only a seeding writes it.
        QCOMPARE(settings.contains(QStringLiteral("demoCreated")), demoCreated);
    }

    void storedListLoads()
    {
        {
            QSettings settings(mIni, QSettings::IniFormat);
            storeProfiles(settings, threeProfiles(), {7, 1});
        }
        QSettings settings(mIni, QSettings::IniFormat);
        const StoredProfiles store = loadStoredProfiles(settings, mIni);
        QVERIFY(!store.seeded);
        QVERIFY(sameProfiles(store.profiles, threeProfiles()));
        QCOMPARE(store.selected, QVector<int>({7, 1}));
        // A readable list within the bound leaves no copy beside the file.
        QVERIFY(backups(QDir(mDir.path())).isEmpty());
    }

    // Of a stored list over the bound a load takes the head and keeps the
    // whole value beside the file; a store then writes the list as loaded.
    // A list at the bound is the program's own and needs no copy.
    void listOverTheBound_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("at the bound") << maxProfiles;
        QTest::newRow("one over") << maxProfiles + 1;
        QTest::newRow("far over") << 5 * maxProfiles;
    }

    void listOverTheBound()
    {
        QFETCH(int, count);
        // Each profile has a null name and its index as login, so the head can be matched;
        // selection count - 1 points past the head when the list is cut, yet comes back as stored.
        const bool cut = count > maxProfiles;
        QList<ConnInfo> profiles;
        for (int i = 0; i < count; ++i)
            profiles << profile(QString(), QString::number(i), QStringLiteral("h"));
        const QByteArray value = encodeConns(profiles, {count - 1, 2});
        // writeUnreadable writes any bytes as the conns value; here they are a readable list.
        writeUnreadable(value);
        if (cut)
            QTest::ignoreMessage(QtDebugMsg,
                                 qPrintable(QStringLiteral("conns holds %1 profiles: the first %2 "
                                                           "are loaded")
                                                .arg(count)
                                                .arg(maxProfiles)));
        const StoredProfiles store = loadFile();
        QVERIFY(sameProfiles(store.profiles, profiles.mid(0, maxProfiles)));
        QCOMPARE(store.selected, QVector<int>({count - 1, 2}));
        QVERIFY(!store.seeded);
        // storedCount is the length of the whole stored list, not of the loaded head; cut() is
        // true exactly when it exceeds maxProfiles.
        QCOMPARE(store.storedCount, count);
        QCOMPARE(store.cut(), cut);
        const QStringList copies = backups(QDir(mDir.path()));
        QCOMPARE(copies.size(), cut ? 1 : 0);
        QCOMPARE(store.fullListCopy.isEmpty(), !cut);
        if (cut) {
            // The copy is the path the load reports and holds the value byte for byte.
            QCOMPARE(QDir(mDir.path()).filePath(copies.first()), store.fullListCopy);
            QFile copy(store.fullListCopy);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), value);
        }

        {
            QSettings settings(mIni, QSettings::IniFormat);
            // Storing the head minus its first profile must write maxProfiles - 1 profiles, not
            // restore the cut tail, and must neither add nor remove a copy.
            QVERIFY(storeProfiles(settings, store.profiles.mid(1), {0, 1}));
        }
        const QByteArray now =
            QSettings(mIni, QSettings::IniFormat).value(QStringLiteral("conns")).toByteArray();
        QList<ConnInfo> read;
        QVector<int> selected;
        int stored = 0;
        // The fourth argument receives the stored count, here checked without relying on a head
        // limit.
        QCOMPARE(decodeConns(now, read, selected, &stored), ConnsValue::Readable);
        QCOMPARE(stored, maxProfiles - 1);
        QCOMPARE(backups(QDir(mDir.path())), copies);
    }

    // An unreadable value is no list of the user's that could be cut: a store
    // writes over it (a load kept a copy).
    void storeReplacesAnUnreadableValue()
    {
        // Key 42 makes a well-formed envelope that the profile key cannot read.
        writeUnreadable(envelope(writeProfileStream(threeProfiles()), 42));
        QSettings settings(mIni, QSettings::IniFormat);
        QVERIFY(storeProfiles(settings, threeProfiles(), {0, 1}));
        QList<ConnInfo> read;
        QVector<int> selected;
        QCOMPARE(decodeConns(settings.value(QStringLiteral("conns")).toByteArray(), read, selected),
                 ConnsValue::Readable);
        QVERIFY(sameProfiles(read, threeProfiles()));
    }

    // The unreadable value is copied once, privately, and nothing is seeded.
    void unreadableValueIsKept()
    {
        const QByteArray damaged = envelope(writeProfileStream(threeProfiles()), 42);
        writeUnreadable(damaged);
        // The copy's name is derived from the hash of the value, so it is known before the load
        // and identical bytes always map to the same name.
        const QString copy = keptPath(damaged);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("conns unreadable, kept in \"") +
                                                    copy + QStringLiteral("\"")));
        StoredProfiles store = loadFile();
        QVERIFY(!store.seeded);
        QVERIFY(store.profiles.isEmpty());
        QVERIFY(store.selected.isEmpty());
        QCOMPARE(readAll(copy), damaged);
        QCOMPARE(fileMode(copy), 0600);
        QCOMPARE(backups(QDir(mDir.path())).size(), 1);
        // Nothing was seeded, so demoCreated was not written either.
        QVERIFY(!QSettings(mIni, QSettings::IniFormat).contains(QStringLiteral("demoCreated")));

        // Found again: the copy is left as it is.
        QVERIFY(writeFile(copy, "first copy"));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("conns unreadable, kept in \"") +
                                                    copy + QStringLiteral("\"")));
        store = loadFile();
        QCOMPARE(readAll(copy), QByteArray("first copy"));
        QCOMPARE(backups(QDir(mDir.path())).size(), 1);

        // Other unreadable bytes get a copy of their own.
        const QByteArray other = "not an envelope at all";
        writeUnreadable(other);
        // These bytes are no envelope, so the cipher's warning is logged as well as the debug line
        // naming the new copy.
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("conns unreadable, kept in \"") +
                                                    keptPath(other) + QStringLiteral("\"")));
        store = loadFile();
        QCOMPARE(readAll(keptPath(other)), other);
        QCOMPARE(readAll(copy), QByteArray("first copy"));
        QCOMPARE(backups(QDir(mDir.path())).size(), 2);
    }

    void unkeepableValueStillLoadsEmpty()
    {
        const QByteArray damaged("\x03\x02\x01\x00", 4);
        writeUnreadable(damaged);
        // Something that is not a file stands where the copy would go.
        QVERIFY(QDir(mDir.path()).mkdir(QFileInfo(keptPath(damaged)).fileName()));
        // When the copy cannot be made the message names the settings file instead of a copy, and
        // the load still returns an empty, unseeded store.
        QTest::ignoreMessage(
            QtDebugMsg, qPrintable(QStringLiteral("conns unreadable, could not be kept beside \"") +
                                   mIni + QStringLiteral("\"")));
        const StoredProfiles store = loadFile();
        QVERIFY(!store.seeded);
        QVERIFY(store.profiles.isEmpty());
        // cleanup removes only files, so the directory made above is removed here.
        QDir(mDir.path()).rmdir(QFileInfo(keptPath(damaged)).fileName());
    }

    void newPrivateFileNeverReplaces()
    {
        const QString path = mDir.filePath(QStringLiteral("copy.bak"));
        // A leftover .part file neither blocks the write nor survives it.
        QVERIFY(writeFile(path + QStringLiteral(".part"), "left by a crash"));
        QVERIFY(writeNewPrivateFile(path, "bytes"));
        QCOMPARE(readAll(path), QByteArray("bytes"));
        QCOMPARE(fileMode(path), 0600);
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        // A second write to a path that already exists fails and leaves the first bytes untouched.
        QVERIFY(!writeNewPrivateFile(path, "other"));
        QCOMPARE(readAll(path), QByteArray("bytes"));
    }

    // Owner-only from the first write on, whatever the umask or the mode an
    // earlier build left; the write replaces the file as a whole.
    void settingsFileIsPrivate_data()
    {
        QTest::addColumn<int>("earlierMode"); // -1: no file yet
        QTest::addColumn<int>("mask");
        QTest::newRow("new file, umask 022") << -1 << 022;
        QTest::newRow("new file, umask 0") << -1 << 0;
        QTest::newRow("file of mode 0644") << 0644 << 022;
        QTest::newRow("file of mode 0666") << 0666 << 0;
    }

    void settingsFileIsPrivate()
    {
        QFETCH(int, earlierMode);
        QFETCH(int, mask);
        // The earlier file holds a host key, which must survive the store as well.
        if (earlierMode >= 0) {
            QVERIFY(writeFile(mIni, "[General]\nhost=http://h/\n"));
            QVERIFY(chmod(QFile::encodeName(mIni).constData(), mode_t(earlierMode)) == 0);
        }
        // umask is process-wide, so it is set only around the SettingsFile and restored right
        // after.
        const mode_t previousMask = umask(mode_t(mask));
        // For a new file this is -1, so the inode check below only shows a replacement where a
        // file existed before.
        const qint64 before = inode(mIni);
        {
            SettingsFile settings(mIni);
            QCOMPARE(settings.format(), QSettings::IniFormat);
            QVERIFY(settings.isAtomicSyncRequired());
            // Mode 0600 holds right after construction, before any profile is written, whatever
            // the umask.
            QCOMPARE(fileMode(mIni), 0600);
            storeProfiles(settings, threeProfiles(), {0, 1});
        }
        umask(previousMask);
        QCOMPARE(fileMode(mIni), 0600);
        QVERIFY(inode(mIni) != before);
        QSettings reread(mIni, QSettings::IniFormat);
        QList<ConnInfo> profiles;
        QVector<int> selected;
        QCOMPARE(
            decodeConns(reread.value(QStringLiteral("conns")).toByteArray(), profiles, selected),
            ConnsValue::Readable);
        QVERIFY(sameProfiles(profiles, threeProfiles()));
        if (earlierMode >= 0)
            QCOMPARE(reread.value(QStringLiteral("host")).toString(), QStringLiteral("http://h/"));
    }

    // A save killed at any moment leaves a whole file, old or new: the
    // next start reads one complete round of profiles, and no settings data
    // in the folder, a left-over temporary file included, is readable by
    // others.
    void killedSaveLeavesWholeFile()
    {
        const int count = maxProfiles;
        // A fixed seed repeats the same kill delays, 0 to 59 ms after the first output, on every
        // run.
        QRandomGenerator random(1107);
        int previousRound = -1;
        for (int kill = 0; kill < 40; ++kill) {
            QProcess saver;
            saver.start(QStringLiteral(KORVEL_SAVER_PATH), {mIni, QString::number(count)});
            QVERIFY(saver.waitForStarted());
            // The test waits for the saver's first output, after which, as the comment below
            // states, its first round is on disk.
            QVERIFY(saver.waitForReadyRead(20000));
            QTest::qSleep(int(random.bounded(60)));
            saver.kill();
            QVERIFY(saver.waitForFinished());
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            QSettings settings(mIni, QSettings::IniFormat);
            QCOMPARE(settings.status(), QSettings::NoError);
            // -1 when no round was stored, so the first kill must leave at least round 0.
            const int round = settings.value(QStringLiteral("round"), -1).toInt();
            // The saver's first round of this start is on disk at least.
            QVERIFY(round > previousRound);
            previousRound = round;
            StoredProfiles store = loadStoredProfiles(settings, mIni);
            QVERIFY(!store.seeded);
            QCOMPARE(store.profiles.size(), count);
            // The saver's selections are {round % count, -1}, so they must belong to the same
            // round as the names.
            QCOMPARE(store.selected, QVector<int>({round % count, -1}));
            const QString prefix = QString::number(round) + QLatin1Char('/');
            // Every name is "round/n", so a file that mixed two rounds, or held a partial one,
            // fails here.
            for (int n = 0; n < count; ++n)
                QCOMPARE(store.profiles[n][0], prefix + QString::number(n));
            // QSettings' lock file names the process and the host only.
            const QDir dir(mDir.path());
            for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
                // Every other file, a temporary one left by the kill included, must be owner-only.
                if (entry.fileName() != QStringLiteral("korvelrdp.ini.lock"))
                    QCOMPARE(fileMode(entry.filePath()), 0600);
            }
        }
    }

    // What a process killed at the start of a write leaves: an empty lock.
    // Qt takes such a lock for stale only half a minute after its time
    // stamp; kept fresh, as here, it would hold the write for good. The
    // write runs on a thread of its own, so that a held one can be waited for.
    void ownerlessLockDoesNotHoldTheWrite()
    {
        const QString lock = mIni + QStringLiteral(".lock");
        // An empty lock file, as a process killed before writing its name would leave.
        QVERIFY(writeFile(lock, QByteArray()));
        const QByteArray lockName = QFile::encodeName(lock);
        const QString ini = mIni;
        std::atomic<bool> written{false};
        std::thread writer([&written, ini] {
            {
                SettingsFile settings(ini);
                storeProfiles(settings, threeProfiles(), {0, 1});
            }
            written = true;
        });
        // A fresh stamp while the lock is there; a path that is gone stays gone.
        QTimer stamp;
        // utimensat with a null time sets the stamp to now; on a path that no longer exists it
        // fails without creating anything.
        connect(&stamp, &QTimer::timeout,
                [&lockName] { utimensat(AT_FDCWD, lockName.constData(), nullptr, 0); });
        stamp.start(100);
        // The write gets up to a minute; stamp is stopped afterwards either way so that a held
        // write can end.
        const bool ended = QTest::qWaitFor([&written] { return written.load(); }, 60000);
        stamp.stop();
        writer.join(); // a held write goes on half a minute after the last stamp
        QVERIFY(ended);
        QVERIFY(QSettings(mIni, QSettings::IniFormat).contains(QStringLiteral("conns")));
        // The write also removes the ownerless lock once it is done.
        QVERIFY(!QFile::exists(lock));
    }

    // A lock that names its process is left to Qt's own judgement.
    void namedLockIsKept()
    {
        QLockFile held(mIni + QStringLiteral(".lock"));
        // tryLock(0) takes the lock at once or fails; taken, the file names this process, so it is
        // not empty.
        QVERIFY(held.tryLock(0));
        const QByteArray before = readAll(mIni + QStringLiteral(".lock"));
        QVERIFY(!before.isEmpty());
        SettingsFile settings(mIni);
        // Opening SettingsFile while a live process holds the lock leaves the lock file's contents
        // untouched.
        QCOMPARE(readAll(mIni + QStringLiteral(".lock")), before);
    }

private:
    void writeUnreadable(const QByteArray &value)
    {
        // Writes any bytes as conns; the destructor writes them to disk before the caller reads
        // the file.
        QSettings settings(mIni, QSettings::IniFormat);
        settings.setValue(QStringLiteral("conns"), value);
    }

    StoredProfiles loadFile()
    {
        // A fresh QSettings, so the load sees the file exactly as it is on disk.
        QSettings settings(mIni, QSettings::IniFormat);
        return loadStoredProfiles(settings, mIni);
    }

    QString keptPath(const QByteArray &value) const
    {
        // The first 16 hex digits of the value's SHA-256 make the name, so equal values share one
        // copy and other values get one of their own.
        return mIni + QStringLiteral(".conns-") +
               QString::fromLatin1(
                   QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex().left(16)) +
               QStringLiteral(".bak");
    }

    // One temporary directory lives for the whole test object; cleanup empties it between tests.
    QTemporaryDir mDir;
    QString mIni;
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "test_profilestore.moc"
