// Protection of the Remote Desktop password for the current user.
#include "corefiles.h"
#include "platform/dataprotection.h"
#include "core/lowerhex.h"
#include "core/passwordprotection.h"
#include "core/utf16le.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// Runs the blob through dataprotection::unprotectData and returns the plaintext bytes, or a null
// QByteArray when the result is not ok. The error code is written through error whenever a pointer
// is given, on success as well, so callers can compare it with dataprotection constants.
QByteArray unprotect(const QByteArray &blob, std::uint32_t *error = nullptr)
{
    const dataprotection::Result result = dataprotection::unprotectData(
        reinterpret_cast<const unsigned char *>(blob.constData()), std::size_t(blob.size()));
    if (error)
        *error = result.error;
    if (!result.ok)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(result.bytes.data()),
                      int(result.bytes.size()));
}

bool setMode(const QString &path, int mode)
{
    return chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Another user's uid, for files that root hands over.
constexpr uid_t otherUser = 4242;

// Makes otherUser the owner and group of path itself; lchown does not follow a symbolic link. Only
// root may do this, which is why the foreign rows are skipped otherwise.
bool giveAway(const QString &path)
{
    return lchown(QFile::encodeName(path).constData(), otherUser, otherUser) == 0;
}

// Lists every name in folder, hidden and system ones included, but not . and .. entries. The tests
// compare it with exactly {"protection.key"} to show that no temporary or extra file was left, and
// with an empty list to show that nothing was made through a link.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// Each test and data row gets a fresh XDG_DATA_HOME. The tests check the blobs protectPassword
// returns, the key file and its two folders, refusals and the round trip through unprotect.
class TestPasswordProtection : public QObject
{
    Q_OBJECT

private:
    // Holds every data folder, probe home and helper file the tests make, so one removal of mDir
    // clears them all.
    QTemporaryDir mDir;
    // XDG_DATA_HOME as found at start, written back after each test so one test's folder never
    // carries over into the next.
    QByteArray mDataHome;
    // Where the key must appear under the current data folder; useDataHome keeps it in step with
    // the environment.
    QString mKeyFile;
    // Bumped by init, so the data folders are data-1, data-2 and so on. untrustedKeyOrFolder also
    // uses it to name its open- and victim- paths per row.
    int mRun = 0;

    // The tests rely on a changed XDG_DATA_HOME taking effect for the next protectPassword or
    // unprotect call in this process.
    void useDataHome(const QString &folder)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
        mKeyFile = folder + QStringLiteral("/Korvelia/KORVELIA/protection.key");
    }

private slots:
    void initTestCase()
    {
        // Every later path lies inside mDir, so nothing can run without it.
        QVERIFY(mDir.isValid());
        mDataHome = qgetenv("XDG_DATA_HOME");
    }

    // A data folder of its own for every test and row.
    void init() { useDataHome(mDir.filePath(QStringLiteral("data-%1").arg(++mRun))); }
    void cleanup() { qputenv("XDG_DATA_HOME", mDataHome); }

    // The form of "password 51:b:": two lower-case digits for every byte value; no bytes give
    // an empty string, not the null one of a failure.
    void hexOfEveryByte()
    {
        // Bytes 0 to 255 in order with their expected text. For example, 10 gives "0a" and 255
        // gives "ff", so 256 bytes must become 512 characters.
        std::vector<unsigned char> all;
        QString expected;
        for (int value = 0; value < 256; ++value) {
            all.push_back(static_cast<unsigned char>(value));
            expected += QString::asprintf("%02x", value);
        }
        QCOMPARE(lowerHex(all.data(), all.size()), expected);
        // A null pointer with length zero must give "" rather than QString(), which is how a
        // failed protection is reported.
        const QString none = lowerHex(nullptr, 0);
        QVERIFY(none.isEmpty());
        QVERIFY(!none.isNull());
    }

    // The rows cover no characters, Cyrillic text, a character outside the Basic Multilingual
    // Plane, an embedded zero and a long value.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("Latin") << QStringLiteral("Pilot_Entry728");
        QTest::newRow("Cyrillic") << QStringLiteral("Пароль-№1");
        // One code point but two UTF-16 units, so this password's size() is 5.
        QTest::newRow("surrogate pair") << QString::fromUcs4(U"key\U0001F511");
        // The length is given explicitly so the zero stays inside: three units, a, 0 and b.
        QTest::newRow("0 inside") << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("long") << QString(500, QLatin1Char('p'));
    }

    void roundTrip()
    {
        QFETCH(QString, password);
        QString hex;
        QString again;
        {
            // The recorder lives only across the two calls, and its messages() must be empty
            // afterwards.
            MessageRecorder recorder;
            hex = protectPassword(password);
            again = protectPassword(password);
        }

        QVERIFY(!hex.isNull());
        // Only lower-case hex in whole bytes is accepted; the hex itself is printed on failure.
        QVERIFY2(QRegularExpression(QStringLiteral("^([0-9a-f]{2})+$")).match(hex).hasMatch(),
                 qPrintable(hex));
        const QByteArray blob = QByteArray::fromHex(hex.toLatin1());
        // Two characters per byte. For "Pilot_Entry728", 14 units give 1 + 12 + 28 + 16 = 57
        // bytes, and the empty row gives 29.
        QCOMPARE(hex.size(), 2 * blob.size());
        // version byte, 12-byte nonce, the UTF-16 code units enciphered, 16-byte tag
        QCOMPARE(blob.size(), 1 + 12 + 2 * password.size() + 16);
        // Decryption must give the UTF-16LE bytes of the password, so a zero unit or a surrogate
        // pair comes back unchanged.
        QCOMPARE(unprotect(blob), utf16LeBytes(password));
        QVERIFY(again != hex); // a fresh nonce every time
        QCOMPARE(unprotect(QByteArray::fromHex(again.toLatin1())), utf16LeBytes(password));
        QVERIFY(MessageRecorder::messages().isEmpty());
    }

    // The key is made on first use, owner-only, and used from then on.
    void keyFile()
    {
        // Each test has its own data folder, so no key may exist before the first call.
        QVERIFY(!QFile::exists(mKeyFile));
        const QString first = protectPassword(QStringLiteral("secret"));
        QVERIFY(!first.isNull());
        // The key is owner read and write only, and its folder owner only.
        QCOMPARE(fileMode(mKeyFile), 0600);
        QCOMPARE(fileMode(QFileInfo(mKeyFile).absolutePath()), 0700);
        const QByteArray key = readAll(mKeyFile);
        // The key is 32 raw bytes.
        QCOMPARE(key.size(), 32);

        QVERIFY(!protectPassword(QStringLiteral("other")).isNull());
        // A second protection reuses the key byte for byte, and the first blob still decrypts
        // under it.
        QCOMPARE(readAll(mKeyFile), key);
        QCOMPARE(unprotect(QByteArray::fromHex(first.toLatin1())),
                 utf16LeBytes(QStringLiteral("secret")));
    }

    // Without an absolute XDG_DATA_HOME the folder is $HOME/.local/share.
    void homeFallback()
    {
        // A relative value is treated as if the variable were unset. This test works in the real
        // home of the account running it, since that path is not under mDir.
        qputenv("XDG_DATA_HOME", "relative/path");
        const QString key =
            QDir::homePath() + QStringLiteral("/.local/share/Korvelia/KORVELIA/protection.key");
        // Removing a key from an earlier run means the exists check below proves that this call
        // made it.
        QFile::remove(key);
        const QString hex = protectPassword(QStringLiteral("secret"));
        QVERIFY(!hex.isNull());
        QVERIFY(QFile::exists(key));
        QCOMPARE(unprotect(QByteArray::fromHex(hex.toLatin1())),
                 utf16LeBytes(QStringLiteral("secret")));
    }

    // Four ways the key cannot be had; each must give a null result and exactly one message.
    void protectionFails_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("folder cannot be made") << QStringLiteral("file-in-the-way");
        QTest::newRow("key file is a symbolic link") << QStringLiteral("symlink");
        QTest::newRow("key file of the wrong size") << QStringLiteral("short-key");
        QTest::newRow("key file is a folder") << QStringLiteral("folder");
    }

    void protectionFails()
    {
        QFETCH(QString, obstacle);
        const QString folder = QFileInfo(mKeyFile).absolutePath();
        if (obstacle == QLatin1String("file-in-the-way")) {
            // A regular file stands where a folder must go, so no folder can be made below it.
            const QString file = mDir.filePath(QStringLiteral("in-the-way"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            useDataHome(file + QStringLiteral("/data"));
        } else {
            // The other rows first make the key folder, then put the obstacle where the key goes.
            QVERIFY(QDir().mkpath(folder));
            if (obstacle == QLatin1String("symlink")) {
                const QString target = mDir.filePath(QStringLiteral("elsewhere.key"));
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // The link target is a well-formed 32-byte key, so the refusal comes from the link
                // and not from the content.
                QCOMPARE(f.write(QByteArray(32, 'k')), qint64(32));
                f.close();
                QVERIFY(QFile::link(target, mKeyFile));
            } else if (obstacle == QLatin1String("short-key")) {
                QFile f(mKeyFile);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // Nine bytes where 32 are expected.
                f.write("too short");
            } else {
                // A folder bearing the key's name.
                QVERIFY(QDir().mkpath(mKeyFile));
            }
        }
        QString hex;
        {
            MessageRecorder recorder;
            hex = protectPassword(QStringLiteral("Pilot_Entry728"));
        }
        // Failure shows as a null string and the exact text "CryptProtectData failed 5".
        QVERIFY(hex.isNull());
        QCOMPARE(MessageRecorder::messages(),
                 QStringList{QStringLiteral("CryptProtectData failed 5")});
    }

    // The key and its two folders must be the user's alone. What others
    // could read or change is not used; what the user did not make is left
    // alone and refused.
    void untrustedKeyOrFolder_data()
    {
        // Holds "<target> <change>" with an optional third word, link. The target is key, app (the
        // key folder) or org (the folder above it). The change is an octal mode, link, foreign or
        // fifo.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("outcome"); // "kept", "replaced" or "refused"
        // A key that group or others may read is not used again, and a fresh key takes its place.
        QTest::newRow("key of mode 0644") << "key 0644"
                                          << "replaced";
        QTest::newRow("key of mode 0666") << "key 0666"
                                          << "replaced";
        QTest::newRow("key of mode 0640") << "key 0640"
                                          << "replaced";
        // Folders others may only read or enter, as 0755 and 0711, keep the key. Any write bit for
        // group or others, as 0777, 0730 or 0775, leads to a new key.
        QTest::newRow("key folder of mode 0755") << "app 0755"
                                                 << "kept";
        QTest::newRow("key folder of mode 0711") << "app 0711"
                                                 << "kept";
        QTest::newRow("upper key folder of mode 0755") << "org 0755"
                                                       << "kept";
        QTest::newRow("key folder of mode 0777") << "app 0777"
                                                 << "replaced";
        QTest::newRow("key folder of mode 0730") << "app 0730"
                                                 << "replaced";
        QTest::newRow("upper key folder of mode 0775") << "org 0775"
                                                       << "replaced";
        // After the folder is opened, the key itself becomes a link to a victim file, and the
        // victim's bytes must stay as they were.
        QTest::newRow("open key folder holding a link as key") << "app 0777 link"
                                                               << "replaced";
        // Links to folders, things owned by another user and a FIFO are not touched, and
        // protection fails.
        QTest::newRow("key folder is a link to an open folder") << "app link"
                                                                << "refused";
        QTest::newRow("upper key folder is a link to an open folder") << "org link"
                                                                      << "refused";
        QTest::newRow("key of another user") << "key foreign"
                                             << "refused";
        QTest::newRow("key folder of another user") << "app foreign"
                                                    << "refused";
        QTest::newRow("upper key folder of another user") << "org foreign"
                                                          << "refused";
        QTest::newRow("key is a FIFO") << "key fifo"
                                       << "refused";
    }

    void untrustedKeyOrFolder()
    {
        QFETCH(QString, setup);
        QFETCH(QString, outcome);
        // Only root can lchown to otherUser, so the foreign rows are skipped for other users.
        if (setup.endsWith(QLatin1String("foreign")) && geteuid() != 0)
            QSKIP("handing a file to another user needs root");

        const QString appFolder = QFileInfo(mKeyFile).absolutePath();
        const QString orgFolder = QFileInfo(appFolder).absolutePath();
        // A normal key is made first and kept as before. Its bytes later tell a kept key from a
        // replaced one.
        QVERIFY(!protectPassword(QStringLiteral("first")).isNull());
        const QByteArray before = readAll(mKeyFile);
        QCOMPARE(before.size(), 32);

        const QStringList parts = setup.split(QLatin1Char(' '));
        // The first word picks the path to change.
        const QString target = parts[0] == QLatin1String("key")   ? mKeyFile
                               : parts[0] == QLatin1String("app") ? appFolder
                                                                  : orgFolder;
        // Named per row through mRun, so rows never clash inside mDir.
        const QString open = mDir.filePath(QStringLiteral("open-%1").arg(mRun));
        const QString victim = mDir.filePath(QStringLiteral("victim-%1").arg(mRun));
        if (parts[1] == QLatin1String("link")) {
            // An open folder with a key folder's content, and a link to it.
            QVERIFY(QDir().mkpath(open));
            QVERIFY(setMode(open, 0777));
            // The real folder, key and all, is removed and replaced by a link to the empty open
            // folder. For "app link", the key folder becomes a link to an open-N folder of mode
            // 0777.
            QVERIFY(QDir(target).removeRecursively());
            QVERIFY(QFile::link(open, target));
        } else if (parts[1] == QLatin1String("foreign")) {
            QVERIFY(giveAway(target));
        } else if (parts[1] == QLatin1String("fifo")) {
            // The FIFO already has mode 0600, so the refusal rests on the file type alone.
            QVERIFY(QFile::remove(mKeyFile));
            QCOMPARE(mkfifo(QFile::encodeName(mKeyFile).constData(), 0600), 0);
        } else {
            // The mode is read as octal, so "0730" gives the bits 0730 (472 decimal).
            QVERIFY(setMode(target, parts[1].toInt(nullptr, 8)));
        }
        // Only "app 0777 link" has a third word. Its key is swapped for a link to a 32-byte victim
        // file.
        if (parts.value(2) == QLatin1String("link")) {
            QVERIFY(writeFile(victim, QByteArray(32, 'v')));
            QVERIFY(QFile::remove(mKeyFile));
            QVERIFY(QFile::link(victim, mKeyFile));
        }

        QString hex;
        {
            MessageRecorder recorder;
            hex = protectPassword(QStringLiteral("Pilot_Entry728"));
        }
        // A refusal gives a null result and exactly the one message.
        if (outcome == QLatin1String("refused")) {
            QVERIFY(hex.isNull());
            QCOMPARE(MessageRecorder::messages(),
                     QStringList{QStringLiteral("CryptProtectData failed 5")});
            // Nothing made through the link, nothing of the user's removed.
            if (parts[1] == QLatin1String("link")) {
                // Nothing was written into the linked folder, and the link was not turned back
                // into a real folder.
                QVERIFY(folderEntries(open).isEmpty());
                QVERIFY(QFileInfo(target).isSymLink());
            } else {
                // A foreign key or the FIFO is still in place.
                QVERIFY(QFileInfo::exists(mKeyFile));
            }
            return;
        }
        // Otherwise the call succeeds without messages, leaving the key 0600, both folders 0700,
        // and only the key in its folder.
        QVERIFY(!hex.isNull());
        QVERIFY(MessageRecorder::messages().isEmpty());
        QCOMPARE(fileMode(mKeyFile), 0600);
        QCOMPARE(fileMode(appFolder), 0700);
        QCOMPARE(fileMode(orgFolder), 0700);
        QCOMPARE(folderEntries(appFolder), QStringList{QStringLiteral("protection.key")});
        const QByteArray after = readAll(mKeyFile);
        QCOMPARE(after.size(), 32);
        // The bytes are the same only for kept rows. Replaced rows must end with a different
        // 32-byte key.
        QCOMPARE(after == before, outcome == QLatin1String("kept"));
        QCOMPARE(unprotect(QByteArray::fromHex(hex.toLatin1())),
                 utf16LeBytes(QStringLiteral("Pilot_Entry728")));
        // The victim is unchanged, so the new key was not written through the link.
        if (parts.value(2) == QLatin1String("link"))
            QCOMPARE(readAll(victim), QByteArray(32, 'v'));
    }

    // Reading back never trusts a key that others could have read or set,
    // and never repairs anything on the way.
    void unprotectRefusesUntrustedKey_data()
    {
        QTest::addColumn<QString>("path"); // relative to the key folder
        QTest::addColumn<int>("mode");
        QTest::newRow("key of mode 0644") << "protection.key" << 0644;
        // "." is the key folder itself and ".." the folder above it.
        QTest::newRow("key folder of mode 0777") << "." << 0777;
        QTest::newRow("upper key folder of mode 0755") << ".." << 0755;
    }

    void unprotectRefusesUntrustedKey()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        const QString hex = protectPassword(QStringLiteral("secret"));
        const QByteArray blob = QByteArray::fromHex(hex.toLatin1());
        QCOMPARE(unprotect(blob), utf16LeBytes(QStringLiteral("secret")));
        // cleanPath resolves "." and "..", so ".../KORVELIA/.." becomes ".../Korvelia".
        const QString changed =
            QDir::cleanPath(QFileInfo(mKeyFile).absolutePath() + QLatin1Char('/') + path);
        QVERIFY(setMode(changed, mode));
        std::uint32_t error = 0;
        // Reading back must fail with AccessDenied and give no plaintext.
        QVERIFY(unprotect(blob, &error).isNull());
        QCOMPARE(error, std::uint32_t(dataprotection::AccessDenied));
        // The mode stays as set, so unprotect changes nothing.
        QCOMPARE(fileMode(changed), mode);
    }

    // Processes that protect a password at the same moment on an account
    // without a key: each gets a blob under one and the same whole key.
    // Up to maxRounds rounds, and at least minRounds: no new round starts
    // once the budget is spent. A probe costs five times the processor time
    // in the sanitizer build, and a busy machine stretches that again.
    void firstKeyRace()
    {
        constexpr int maxRounds = 100;
        constexpr int minRounds = 10;
        constexpr qint64 budgetMs = 60000;
        // A start of the probe may take long; its end is an event to wait for.
        constexpr int probeWaitMs = 120000;
        constexpr int processes = 2;
        QStringList failures;
        QElapsedTimer clock;
        clock.start();
        int round = 0;
        // At least 10 rounds always run. Past them, a round starts only while under 60 s and under
        // 100 rounds. For example, rounds of 8 s stop after round 10 at 80 s.
        for (; round < maxRounds && (round < minRounds || clock.elapsed() < budgetMs); ++round) {
            // Each round has a new home without a key, so both probes must make the first one.
            const QString home = mDir.filePath(QStringLiteral("race-%1").arg(round));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
            QProcess probes[processes];
            for (QProcess &probe : probes) {
                probe.setProcessEnvironment(environment);
                // The probe's path comes from the build through KORVEL_PROTECT_PROBE_PATH.
                probe.start(QStringLiteral(KORVEL_PROTECT_PROBE_PATH), QStringList());
            }
            // Every probe must report "ready" before any gets "go", so both have started before
            // either proceeds.
            for (QProcess &probe : probes)
                QVERIFY(probe.waitForReadyRead(probeWaitMs) && probe.readLine() == "ready\n");
            // Written out at once, not when the event loop next runs.
            for (QProcess &probe : probes) {
                probe.write("go\n");
                probe.waitForBytesWritten(probeWaitMs);
            }

            // The test process switches to the same home, so unprotect uses whichever key
            // remained.
            useDataHome(home);
            for (QProcess &probe : probes) {
                QVERIFY(probe.waitForFinished(probeWaitMs));
                QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
                QCOMPARE(probe.exitCode(), 0);
                const QByteArray line = probe.readAll().trimmed();
                // A probe answers "ok " followed by hex. Any other line is kept as a failure, and
                // the other probes are still checked.
                if (!line.startsWith("ok ")) {
                    failures << QString::fromLatin1(line);
                    continue;
                }
                // mid(3) drops "ok ", and decryption must give the four bytes race.
                if (unprotect(QByteArray::fromHex(line.mid(3))) != "race")
                    failures << QStringLiteral("blob not under the key that stayed");
            }
            // No half-made key and no temporary file left behind.
            QCOMPARE(readAll(mKeyFile).size(), 32);
            QCOMPARE(fileMode(mKeyFile), 0600);
            QCOMPARE(folderEntries(QFileInfo(mKeyFile).absolutePath()),
                     QStringList{QStringLiteral("protection.key")});
        }
        // All failures are reported together, against rounds times two calls.
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 calls failed: %3")
                                                    .arg(failures.size())
                                                    .arg(round * processes)
                                                    .arg(failures.join(QStringLiteral(", ")))));
        qDebug("%d rounds in %lld ms", round, clock.elapsed());
    }

    void unprotectRejects_data()
    {
        QTest::addColumn<int>("position"); // byte to flip; -1: cut the tag, -2: another key
        QTest::newRow("version byte") << 0;
        // Bytes 1 to 12 hold the nonce.
        QTest::newRow("nonce") << 5;
        // Byte 14 lies past the version and nonce, in the cipher text.
        QTest::newRow("cipher text") << 14;
        // With "secret", the blob has 1 + 12 + 12 + 16 = 41 bytes, so 1000 is clamped to byte 40
        // of the tag.
        QTest::newRow("tag") << 1000;
        QTest::newRow("cut short") << -1;
        QTest::newRow("another user's key") << -2;
    }

    void unprotectRejects()
    {
        QFETCH(int, position);
        const QString hex = protectPassword(QStringLiteral("secret"));
        QByteArray blob = QByteArray::fromHex(hex.toLatin1());
        QVERIFY(!unprotect(blob).isEmpty());
        if (position == -1)
            blob.chop(1);
        else if (position == -2) {
            // A different data folder gets its own key, so the unchanged blob meets a key it was
            // not made under.
            useDataHome(mDir.filePath(QStringLiteral("another-user")));
            QVERIFY(!protectPassword(QStringLiteral("makes a key")).isNull());
        } else {
            const int at = qMin(position, blob.size() - 1);
            // Flips the lowest bit of the chosen byte.
            blob[at] = char(blob.at(at) ^ 0x01);
        }
        std::uint32_t error = 0;
        QVERIFY(unprotect(blob, &error).isNull());
        // Every kind of change must give InvalidData and no plaintext.
        QCOMPARE(error, std::uint32_t(dataprotection::InvalidData));
    }
};

QTEST_GUILESS_MAIN(TestPasswordProtection)
#include "test_passwordprotection.moc"
