#include "platform/nativepath_linux.h"
#include "platform/regularfile.h"
#include "platform/unixfd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

int openRegularFile(const std::u16string &path, std::uint32_t &error)
{
    QByteArray name;
    if (!nativePath(path, name)) {
        error = EINVAL;
        return -1;
    }
    // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a
    // writer; what it opened is then looked at before anything is read.
    UnixFd fd(open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        error = std::uint32_t(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0) {
        error = std::uint32_t(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // A plain file never waits anyway; reads are left as any file's.
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = std::uint32_t(errno);
        return -1;
    }
    error = 0;
    return fd.release();
}
