#include "instanceblock.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Two files of the user's runtime folder, named after the key:
//   <key>.lock     held with flock() by the first instance for its lifetime;
//   <key>.mailbox  the block, mapped shared; flock() on it is the block's lock.
// Neither file is ever removed: removing a lock file while another start has
// it open would let two starts each hold a lock on a different file.

namespace {

// A later start waits this long for the running instance's block lock while
// deciding; the holder only ever keeps it for a few byte copies.
constexpr int openLockTimeoutMs = 2000;

struct Fd
{
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    void reset(int f = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = f;
    }
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// The runtime folder, opened without following a link at its last step, when
// it is a folder of this user's that nobody else can enter.
int openRuntimeFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (path.isEmpty())
        return -1;
    Fd dir(::open(QFile::encodeName(path).constData(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0)
        return -1;
    struct stat st;
    if (::fstat(dir.fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0)
        return -1;
    return dir.release();
}

// Opens (making it when missing) a file of the folder that is a plain file of
// this user's with no other name and no access for anyone else.
int openPrivateFile(int dir, const QByteArray &name)
{
    Fd file(::openat(dir, name.constData(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
    if (file.fd < 0)
        return -1;
    struct stat st;
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1)
        return -1;
    if ((st.st_mode & 07077) != 0 && ::fchmod(file.fd, 0600) != 0)
        return -1;
    return file.release();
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

} // namespace

struct InstanceBlock::Private
{
    Fd instanceLock; // held by the first instance only
    Fd mailbox;
    char *data = nullptr;
    int size = 0;

    bool map(int bytes)
    {
        void *address =
            ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, mailbox.fd, 0);
        if (address == MAP_FAILED)
            return false;
        data = static_cast<char *>(address);
        size = bytes;
        return true;
    }

    void unmap()
    {
        if (data)
            ::munmap(data, size_t(size));
        data = nullptr;
        size = 0;
    }
};

InstanceBlock::InstanceBlock() : d(new Private) {}

InstanceBlock::~InstanceBlock()
{
    d->unmap();
}

InstanceBlock::Role InstanceBlock::open(const QString &key, int size)
{
    if (d->mailbox.fd >= 0 || size <= 0)
        return Role::None;
    const QByteArray base = QFile::encodeName(key);
    if (base.isEmpty() || base.contains('/') || base.contains('\0') || base.size() > NAME_MAX - 8)
        return Role::None;

    Fd dir(openRuntimeFolder());
    if (dir.fd < 0)
        return Role::None;
    Fd instanceLock(openPrivateFile(dir.fd, base + ".lock"));
    if (instanceLock.fd < 0)
        return Role::None;
    // A mailbox file that cannot be had leaves a later start without a block
    // (it ends without posting) and a first start without a guard.
    Fd mailbox(openPrivateFile(dir.fd, base + ".mailbox"));

    // The decision is made under the block's lock, so that a later start
    // cannot post into the block between a new first instance's taking the
    // instance lock and its emptying the block.
    const bool mailboxLocked = mailbox.fd >= 0 && lockWithin(mailbox.fd, openLockTimeoutMs);

    if (!tryLock(instanceLock.fd)) {
        if (errno != EWOULDBLOCK)
            return Role::None;
        // Another instance runs. Its block is used only when it has exactly
        // the size asked for: a shorter file would fault when touched.
        if (mailboxLocked) {
            d->mailbox.reset(mailbox.release());
            if (hasSize(d->mailbox.fd, size) && d->map(size))
                ::flock(d->mailbox.fd, LOCK_UN);
            else
                d->mailbox.reset(); // closing lets go of its lock too
        }
        return Role::Later;
    }

    // First instance. Without the block's lock the block cannot be set up;
    // the instance lock then goes with the file closed on return.
    if (!mailboxLocked)
        return Role::None;
    d->mailbox.reset(mailbox.release());
    // The file's blocks are taken now: a page that a full file system could
    // not give when first written to would fault instead of failing.
    struct stat st;
    if (::fstat(d->mailbox.fd, &st) != 0 ||
        (st.st_size > off_t(size) && ::ftruncate(d->mailbox.fd, off_t(size)) != 0) ||
        ::posix_fallocate(d->mailbox.fd, 0, off_t(size)) != 0 || !d->map(size)) {
        d->mailbox.reset();
        return Role::None;
    }
    d->data[0] = 0;
    ::flock(d->mailbox.fd, LOCK_UN);
    d->instanceLock.reset(instanceLock.release());
    return Role::First;
}

bool InstanceBlock::isOpen() const
{
    return d->data != nullptr;
}

bool InstanceBlock::lock(int timeoutMs)
{
    if (!d->data || !lockWithin(d->mailbox.fd, timeoutMs))
        return false;
    // Whoever shortened the file since it was mapped would make a touch past
    // its new end fault.
    if (!hasSize(d->mailbox.fd, d->size)) {
        ::flock(d->mailbox.fd, LOCK_UN);
        return false;
    }
    return true;
}

void InstanceBlock::unlock()
{
    if (d->mailbox.fd >= 0)
        ::flock(d->mailbox.fd, LOCK_UN);
}

char *InstanceBlock::data() const
{
    return d->data;
}

int InstanceBlock::size() const
{
    return d->size;
}
