#include "platform/nativepath_linux.h"
#include "platform/privatefile.h"
#include "platform/unixfd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int createPrivateFile(const std::u16string &path, std::uint32_t &error)
{
    QByteArray name;
    if (!nativePath(path, name)) {
        error = EINVAL;
        return -1;
    }
    // O_EXCL fails on any existing entry, a dangling symbolic link included.
    UnixFd fd(open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        error = std::uint32_t(errno);
        return -1;
    }
    // The umask may only have taken bits away; make the mode exact.
    if (fchmod(fd.get(), 0600) != 0) {
        error = std::uint32_t(errno);
        fd.reset();
        unlink(name.constData());
        return -1;
    }
    error = 0;
    return fd.release();
}
