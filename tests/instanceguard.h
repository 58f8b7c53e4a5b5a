#pragma once

// The single-instance guard's two files seen from outside the program: the
// lock file the first instance holds and the mailbox file, both in the
// user's runtime folder. Tests look at them and hold their locks the way
// another process would.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace instanceguard {

inline const QString key = QStringLiteral("KORVELIA.runguard.key");

inline QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

inline QString lockPath(const QString &folder = runtimeFolder())
{
    return folder + QLatin1Char('/') + key + QLatin1String(".lock");
}

inline QString mailboxPath(const QString &folder = runtimeFolder())
{
    return folder + QLatin1Char('/') + key + QLatin1String(".mailbox");
}

// An flock() of the test's own on a file, as another process would hold it.
class HeldLock
{
public:
    // Opens path (making it when missing) and tries its lock for up to
    // timeoutMs; held() tells whether that worked.
    explicit HeldLock(const QString &path, int timeoutMs = 0)
    {
        mFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (mFd < 0)
            return;
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (::flock(mFd, LOCK_EX | LOCK_NB) == 0) {
                mHeld = true;
                return;
            }
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return;
            QThread::msleep(5);
        }
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    bool held() const { return mHeld; }
    int fd() const { return mFd; }
    void release()
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = -1;
        mHeld = false;
    }

private:
    int mFd = -1;
    bool mHeld = false;
};

// Whether some process holds the lock on path (a file that exists).
inline bool isLockHeld(const QString &path)
{
    if (!QFile::exists(path))
        return false;
    HeldLock probe(path);
    return !probe.held();
}

// The first bytes of the mailbox file, read under its lock as a later start
// would; a null array when the lock is not had within 10 s.
inline QByteArray mailboxBytes(int bytes, const QString &path = mailboxPath())
{
    HeldLock lock(path, 10000);
    if (!lock.held())
        return QByteArray();
    QByteArray copy(bytes, '\0');
    const ssize_t got = ::pread(lock.fd(), copy.data(), size_t(bytes), 0);
    return got == bytes ? copy : QByteArray();
}

} // namespace instanceguard
