// Marking the settings file: owner-only here, never through a planted link.
#include "platform/fileattributes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>

class TestFileAttributes : public QObject
{
    Q_OBJECT
private slots:
    void marksOwnerOnly();
    void missingFileReportsError();
    void linkIsNotFollowed();
};

namespace {
mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}
} // namespace

void TestFileAttributes::marksOwnerOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("korvelrdp.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\n");
    file.close();
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0666) == 0);
    std::uint32_t error = 99;
    QVERIFY(markSettingsFile(path.toStdU16String(), error));
    QCOMPARE(error, 0u);
    QCOMPARE(int(modeOf(path)), 0600);
}

void TestFileAttributes::missingFileReportsError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("absent.ini");
    std::uint32_t error = 0;
    QVERIFY(!markSettingsFile(path.toStdU16String(), error));
    QCOMPARE(error, std::uint32_t(ENOENT));
    QVERIFY(!QFile::exists(path));
}

void TestFileAttributes::linkIsNotFollowed()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(chmod(QFile::encodeName(target).constData(), 0644) == 0);
    const QString link = dir.filePath("korvelrdp.ini");
    QVERIFY(QFile::link(target, link));
    std::uint32_t error = 0;
    QVERIFY(!markSettingsFile(link.toStdU16String(), error));
    QCOMPARE(error, std::uint32_t(ELOOP));
    QCOMPARE(int(modeOf(target)), 0644);
}

QTEST_MAIN(TestFileAttributes)
#include "test_fileattributes.moc"
