#include "core/settingsfile.h"

#include "platform/fileattributes.h"
#include "platform/privatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

const char settingsFileName[] = "korvelrdp.ini";

std::u16string nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdU16String();
}

// Takes over the descriptor of a freshly created private file.
bool openDescriptor(QFile &file, int fd)
{
    return file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
}

// A process killed between creating QSettings' lock file and writing its
// owner into it leaves a lock that no one can prove stale, and every later
// write would wait for it to age (half a minute). The program runs once
// per user and writes its settings only on its own thread, so such a lock
// is never a live one.
void clearOwnerlessLock(const QString &path)
{
    QLockFile lock(path + QLatin1String(".lock"));
    if (lock.tryLock(0))
        return; // released and removed when lock goes
    qint64 pid = 0;
    QString host, application;
    if (lock.error() == QLockFile::LockFailedError && !lock.getLockInfo(&pid, &host, &application))
        lock.removeStaleLockFile();
}

const QString &prepared(const QString &path)
{
    clearOwnerlessLock(path);
    std::uint32_t error = 0;
    const int fd = createPrivateFile(nativePath(path), error);
    if (fd >= 0) {
        QFile file;
        openDescriptor(file, fd);
    } else {
        markSettingsFile(nativePath(path), error);
    }
    return path;
}

bool writeAll(QFile &file, const QByteArray &bytes)
{
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

} // namespace

QString settingsFilePath()
{
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(settingsFileName);
}

SettingsFile::SettingsFile(const QString &path) : QSettings(prepared(path), QSettings::IniFormat)
{
}

bool writeSettings(QSettings &settings)
{
    settings.sync();
    // A file Qt could not parse is still written (FormatError): only a write
    // that did not happen is an access error.
    return settings.status() != QSettings::AccessError;
}

bool writeNewPrivateFile(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo::exists(path))
        return false;
    const QString part = path + QLatin1String(".part");
    QFile::remove(part); // a leftover of an interrupted write
    std::uint32_t error = 0;
    const int fd = createPrivateFile(nativePath(part), error);
    if (fd < 0)
        return false;
    QFile file;
    if (!openDescriptor(file, fd) || !writeAll(file, bytes) || !QFile::rename(part, path)) {
        QFile::remove(part);
        return false;
    }
    return true;
}
