// Marking the settings file: owner-only here, never through a planted link.
// Every file call of the platform layer refuses a path with a 0 in it.
#include "platform/fileattributes.h"
#include "platform/privatefile.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Each slot works on a file in its own QTemporaryDir, calls one platform function, and checks two
// things: the error code it returns and, through lstat, the mode left on disk.
class TestFileAttributes : public QObject
{
    Q_OBJECT
private slots:
    void marksOwnerOnly();
    void missingFileReportsError();
    void linkIsNotFollowed();
    void pathWithZeroIsRefused_data();
    void pathWithZeroIsRefused();
};

namespace {
// Returns the permission bits of the path itself, not of a link's target, because lstat is used.
// The 07777 mask drops the file-type bits. Returns 0 when lstat fails, and 0 matches none of the
// modes the tests expect.
mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}
} // namespace

void TestFileAttributes::marksOwnerOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvelrdp.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\n");
    file.close();
    // The file is made group- and world-writable first, so a result of 0600 shows that
    // markSettingsFile removed those bits.
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0666) == 0);
    // Starts at 99 so the check for 0 proves a successful call also writes the error.
    std::uint32_t error = 99;
    QVERIFY(markSettingsFile(path.toStdU16String(), error));
    QCOMPARE(error, 0u);
    QCOMPARE(int(modeOf(path)), 0600);
}

void TestFileAttributes::missingFileReportsError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent.ini"));
    std::uint32_t error = 0;
    QVERIFY(!markSettingsFile(path.toStdU16String(), error));
    QCOMPARE(error, std::uint32_t(ENOENT));
    // The failing call must not create the file it was asked to mark.
    QVERIFY(!QFile::exists(path));
}

void TestFileAttributes::linkIsNotFollowed()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The target's 0644 is the check: had the link been followed, the target's mode would change
    // and the last comparison would fail.
    QVERIFY(chmod(QFile::encodeName(target).constData(), 0644) == 0);
    const QString link = dir.filePath(QStringLiteral("korvelrdp.ini"));
    QVERIFY(QFile::link(target, link));
    std::uint32_t error = 0;
    QVERIFY(!markSettingsFile(link.toStdU16String(), error));
    QCOMPARE(error, std::uint32_t(ELOOP));
    QCOMPARE(int(modeOf(target)), 0644);
}

// One row per platform call; the test body picks the call by this string.
void TestFileAttributes::pathWithZeroIsRefused_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("mark") << QStringLiteral("mark");
    QTest::newRow("create private") << QStringLiteral("create");
    QTest::newRow("open regular") << QStringLiteral("open");
}

// The name up to the 0 is a file that is there: a call that stopped at the 0
// would act on it.
void TestFileAttributes::pathWithZeroIsRefused()
{
    QFETCH(QString, call);
    QTemporaryDir dir;
    const QString shorter = dir.filePath(QStringLiteral("korvelrdp.ini"));
    QFile file(shorter);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(chmod(QFile::encodeName(shorter).constData(), 0644) == 0);
    // The path becomes the existing file's name, then a 0, then "x". A call that stopped at the 0
    // would reach the existing file.
    std::u16string path = shorter.toStdU16String();
    path += u'\0';
    path += u"x";
    std::uint32_t error = 0;
    if (call == QLatin1String("mark")) {
        QVERIFY(!markSettingsFile(path, error));
    } else {
        const int fd = call == QLatin1String("create") ? createPrivateFile(path, error)
                                                       : openRegularFile(path, error);
        // The descriptor is closed before the comparison, because a failing QCOMPARE returns at
        // once and would leak it.
        if (fd >= 0)
            ::close(fd);
        QCOMPARE(fd, -1);
    }
    QCOMPARE(error, std::uint32_t(EINVAL));
    // The existing file keeps 0644, so no call touched it.
    QCOMPARE(int(modeOf(shorter)), 0644);
}

QTEST_MAIN(TestFileAttributes)
#include "test_fileattributes.moc"
