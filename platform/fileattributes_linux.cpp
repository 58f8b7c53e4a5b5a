#include "platform/fileattributes.h"
#include "platform/nativepath_linux.h"
#include "platform/unixfd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool markSettingsFile(const std::u16string &path, std::uint32_t &error)
{
    QByteArray name;
    if (!nativePath(path, name)) {
        error = EINVAL;
        return false;
    }
    // Through a descriptor opened without following a link, so that a link
    // planted at the path never has its target's mode changed.
    const UnixFd fd(open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        error = std::uint32_t(errno);
        return false;
    }
    const bool ok = fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0;
    error = ok ? 0 : std::uint32_t(errno);
    return ok;
}
