// Protection of the Remote Desktop password for the current user.
#include "corefiles.h"
#include "dataprotection.h"
#include "passwordprotection.h"
#include "utf16le.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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

} // namespace

class TestPasswordProtection : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;
    QByteArray mDataHome;
    QString mKeyFile;
    int mRun = 0;

    void useDataHome(const QString &folder)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
        mKeyFile = folder + QStringLiteral("/Korvelia/KORVELIA/protection.key");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        mDataHome = qgetenv("XDG_DATA_HOME");
    }

    // A data folder of its own for every test and row.
    void init() { useDataHome(mDir.filePath(QStringLiteral("data-%1").arg(++mRun))); }
    void cleanup() { qputenv("XDG_DATA_HOME", mDataHome); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("Latin") << QStringLiteral("Pilot_Entry728");
        QTest::newRow("Cyrillic") << QStringLiteral("Пароль-№1");
        QTest::newRow("surrogate pair") << QString::fromUcs4(U"key\U0001F511");
        QTest::newRow("0 inside") << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("long") << QString(500, QLatin1Char('p'));
    }

    void roundTrip()
    {
        QFETCH(QString, password);
        QString hex;
        QString again;
        {
            MessageRecorder recorder;
            hex = protectPassword(password);
            again = protectPassword(password);
        }

        QVERIFY(!hex.isNull());
        QVERIFY2(QRegularExpression(QStringLiteral("^([0-9a-f]{2})+$")).match(hex).hasMatch(),
                 qPrintable(hex));
        const QByteArray blob = QByteArray::fromHex(hex.toLatin1());
        QCOMPARE(hex.size(), 2 * blob.size());
        // version byte, 12-byte nonce, the UTF-16 code units enciphered, 16-byte tag
        QCOMPARE(blob.size(), 1 + 12 + 2 * password.size() + 16);
        QCOMPARE(unprotect(blob), utf16LeBytes(password));
        QVERIFY(again != hex); // a fresh nonce every time
        QCOMPARE(unprotect(QByteArray::fromHex(again.toLatin1())), utf16LeBytes(password));
        QVERIFY(MessageRecorder::messages().isEmpty());
    }

    // The key is made on first use, owner-only, and used from then on.
    void keyFile()
    {
        QVERIFY(!QFile::exists(mKeyFile));
        const QString first = protectPassword(QStringLiteral("secret"));
        QVERIFY(!first.isNull());
        QCOMPARE(fileMode(mKeyFile), 0600);
        QCOMPARE(fileMode(QFileInfo(mKeyFile).absolutePath()), 0700);
        const QByteArray key = readAll(mKeyFile);
        QCOMPARE(key.size(), 32);

        QVERIFY(!protectPassword(QStringLiteral("other")).isNull());
        QCOMPARE(readAll(mKeyFile), key);
        QCOMPARE(unprotect(QByteArray::fromHex(first.toLatin1())), utf16LeBytes("secret"));
    }

    // Without an absolute XDG_DATA_HOME the folder is $HOME/.local/share.
    void homeFallback()
    {
        qputenv("XDG_DATA_HOME", "relative/path");
        const QString key =
            QDir::homePath() + QStringLiteral("/.local/share/Korvelia/KORVELIA/protection.key");
        QFile::remove(key);
        const QString hex = protectPassword(QStringLiteral("secret"));
        QVERIFY(!hex.isNull());
        QVERIFY(QFile::exists(key));
        QCOMPARE(unprotect(QByteArray::fromHex(hex.toLatin1())), utf16LeBytes("secret"));
    }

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
            const QString file = mDir.filePath(QStringLiteral("in-the-way"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            useDataHome(file + QStringLiteral("/data"));
        } else {
            QVERIFY(QDir().mkpath(folder));
            if (obstacle == QLatin1String("symlink")) {
                const QString target = mDir.filePath(QStringLiteral("elsewhere.key"));
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly));
                QCOMPARE(f.write(QByteArray(32, 'k')), qint64(32));
                f.close();
                QVERIFY(QFile::link(target, mKeyFile));
            } else if (obstacle == QLatin1String("short-key")) {
                QFile f(mKeyFile);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("too short");
            } else {
                QVERIFY(QDir().mkpath(mKeyFile));
            }
        }
        QString hex;
        {
            MessageRecorder recorder;
            hex = protectPassword(QStringLiteral("Pilot_Entry728"));
        }
        QVERIFY(hex.isNull());
        QCOMPARE(MessageRecorder::messages(),
                 QStringList{QStringLiteral("CryptProtectData failed 5")});
    }

    void unprotectRejects_data()
    {
        QTest::addColumn<int>("position"); // byte to flip; -1: cut the tag, -2: another key
        QTest::newRow("version byte") << 0;
        QTest::newRow("nonce") << 5;
        QTest::newRow("cipher text") << 14;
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
            useDataHome(mDir.filePath(QStringLiteral("another-user")));
            QVERIFY(!protectPassword(QStringLiteral("makes a key")).isNull());
        } else {
            const int at = qMin(position, blob.size() - 1);
            blob[at] = char(blob.at(at) ^ 0x01);
        }
        std::uint32_t error = 0;
        QVERIFY(unprotect(blob, &error).isNull());
        QCOMPARE(error, std::uint32_t(dataprotection::InvalidData));
    }
};

QTEST_GUILESS_MAIN(TestPasswordProtection)
#include "test_passwordprotection.moc"
