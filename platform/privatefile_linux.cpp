#include "privatefile.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int createPrivateFile(const std::u16string &path, std::uint32_t &error)
{
    const QByteArray name = QFile::encodeName(QString::fromStdU16String(path));
    // O_EXCL fails on any existing entry, a dangling symbolic link included.
    const int fd =
        open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::uint32_t(errno);
        return -1;
    }
    // The umask may only have taken bits away; make the mode exact.
    if (fchmod(fd, 0600) != 0) {
        error = std::uint32_t(errno);
        close(fd);
        unlink(name.constData());
        return -1;
    }
    error = 0;
    return fd;
}
