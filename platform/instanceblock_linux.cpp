#include "platform/instanceblock.h"

#include "platform/programfolder_linux.h"
#include "platform/unixfd.h"

#include <QDebug>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Two files of the guard's folder, named after the key:
//   <key>.lock     held with flock() by the first instance for its lifetime;
//   <key>.mailbox  the block, read and written with pread()/pwrite(); flock()
//                  on it is the block's lock.
// Neither file is ever removed: removing a lock file while another start has
// it open would let two starts each hold a lock on a different file.
//
// The block is never mapped: ftruncate() takes no flock, so anyone who can
// open the file could take pages away between a size check and a read, and
// a touch past the new end would end the process. A read of a cut file only
// comes up short.

namespace {

// A later start waits this long for the running instance's block lock while
// deciding; the holder only ever keeps it for a few byte copies.
constexpr int openLockTimeoutMs = 2000;

// A folder of this user's that nobody else can enter.
bool isPrivateFolder(int dir)
{
    struct stat st;
    return ::fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// The runtime folder, opened without following a link at its last step, when
// it is a private folder of this user's. Qt gives none when the folder it
// would use is another user's (with XDG_RUNTIME_DIR unset it takes a name of
// the shared temporary folder, which anyone can make first).
UnixFd openRuntimeFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (path.isEmpty())
        return UnixFd();
    UnixFd dir(::open(QFile::encodeName(path).constData(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid() || !isPrivateFolder(dir.get()))
        return UnixFd();
    return dir;
}

// Where the guard's files are kept: the runtime folder when it is the user's
// own, or else the program's folder in the user's data folder, whose name
// nobody else can take first.
UnixFd openGuardFolder()
{
    UnixFd runtime = openRuntimeFolder();
    if (runtime.valid())
        return runtime;
    ProgramFolder folder = openProgramFolder(true);
    if (!folder.fd.valid() || !isPrivateFolder(folder.fd.get()))
        return UnixFd();
    qDebug() << "SingleApp: the runtime folder is not the user's own, the guard is kept in"
             << QFile::decodeName(folder.path.c_str());
    return std::move(folder.fd);
}

// Opens (making it when missing) a file of the folder that is a plain file of
// this user's with no other name and no access for anyone else.
UnixFd openPrivateFile(int dir, const QByteArray &name)
{
    UnixFd file(::openat(dir, name.constData(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
    if (!file.valid())
        return UnixFd();
    struct stat st;
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1)
        return UnixFd();
    if ((st.st_mode & 07077) != 0 && ::fchmod(file.get(), 0600) != 0)
        return UnixFd();
    return file;
}

bool tryLock(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Tries the lock until it is had or timeoutMs have passed; short naps first,
// since the holder lets go within microseconds when all is well.
bool lockWithin(int fd, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    auto nap = std::chrono::milliseconds(1);
    for (;;) {
        if (tryLock(fd))
            return true;
        if (errno != EWOULDBLOCK)
            return false;
        const auto now = clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<clock::duration>(nap, deadline - now));
        nap = std::min(nap * 2, std::chrono::milliseconds(20));
    }
}

bool hasSize(int fd, int size)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == off_t(size);
}

// Sets the file to size bytes: cuts what is beyond, and takes the blocks of
// what is missing now (as 0 bytes), so that a later write into the block
// cannot fail for want of room.
bool setSize(int fd, int size)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_size <= off_t(size) || ::ftruncate(fd, off_t(size)) == 0) &&
           ::posix_fallocate(fd, 0, off_t(size)) == 0;
}

} // namespace

struct InstanceBlock::Private
{
    UnixFd instanceLock; // held by the first instance only
    UnixFd mailbox;
    int size = 0;
    bool first = false;
};

InstanceBlock::InstanceBlock() : d(new Private) {}

InstanceBlock::~InstanceBlock() = default;

InstanceBlock::Role InstanceBlock::open(const QString &key, int size)
{
    if (d->mailbox.valid() || size <= 0)
        return Role::None;
    const QByteArray base = QFile::encodeName(key);
    if (base.isEmpty() || base.contains('/') || base.contains('\0') || base.size() > NAME_MAX - 8)
        return Role::None;

    const UnixFd dir = openGuardFolder();
    if (!dir.valid())
        return Role::None;
    UnixFd instanceLock = openPrivateFile(dir.get(), base + ".lock");
    if (!instanceLock.valid())
        return Role::None;
    // A mailbox file that cannot be had leaves a later start without a block
    // (it ends without posting) and a first start without a guard.
    UnixFd mailbox = openPrivateFile(dir.get(), base + ".mailbox");

    // The decision is made under the block's lock, so that a later start
    // cannot post into the block between a new first instance's taking the
    // instance lock and its emptying the block.
    const bool mailboxLocked = mailbox.valid() && lockWithin(mailbox.get(), openLockTimeoutMs);

    if (!tryLock(instanceLock.get())) {
        if (errno != EWOULDBLOCK)
            return Role::None;
        // Another instance runs. Its block is used only when it has exactly
        // the size asked for: a file of another size is not the block that
        // instance made. Closing it lets go of its lock too.
        if (mailboxLocked && hasSize(mailbox.get(), size)) {
            ::flock(mailbox.get(), LOCK_UN);
            d->mailbox = std::move(mailbox);
            d->size = size;
        }
        return Role::Later;
    }

    // First instance. Without the block's lock the block cannot be set up;
    // the instance lock then goes with the file closed on return.
    if (!mailboxLocked)
        return Role::None;
    if (!setSize(mailbox.get(), size) || ::pwrite(mailbox.get(), "", 1, 0) != 1)
        return Role::None;
    ::flock(mailbox.get(), LOCK_UN);
    d->mailbox = std::move(mailbox);
    d->size = size;
    d->first = true;
    d->instanceLock = std::move(instanceLock);
    return Role::First;
}

bool InstanceBlock::isOpen() const
{
    return d->mailbox.valid();
}

bool InstanceBlock::lock(int timeoutMs)
{
    if (!d->mailbox.valid() || !lockWithin(d->mailbox.get(), timeoutMs))
        return false;
    if (hasSize(d->mailbox.get(), d->size))
        return true;
    // Someone made the file longer or shorter. Left so, every later start
    // would refuse it and nobody could wake this instance again.
    if (d->first && setSize(d->mailbox.get(), d->size)) {
        qDebug() << "SingleApp: mailbox set back to" << d->size << "bytes";
        return true;
    }
    ::flock(d->mailbox.get(), LOCK_UN);
    return false;
}

void InstanceBlock::unlock()
{
    if (d->mailbox.valid())
        ::flock(d->mailbox.get(), LOCK_UN);
}

int InstanceBlock::read(char *buffer, int bytes) const
{
    if (!d->mailbox.valid() || bytes < 0)
        return -1;
    const int wanted = qMin(bytes, d->size);
    int got = 0;
    while (got < wanted) {
        const ssize_t n = ::pread(d->mailbox.get(), buffer + got, size_t(wanted - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break; // the file ends here now
        got += int(n);
    }
    return got;
}

bool InstanceBlock::write(int offset, const char *bytes, int count)
{
    if (!d->mailbox.valid() || offset < 0 || count < 0 || count > d->size - offset)
        return false;
    int done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(d->mailbox.get(), bytes + done, size_t(count - done),
                                   off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

int InstanceBlock::size() const
{
    return d->mailbox.valid() ? d->size : 0;
}
