#include "platform/tcpconnections.h"

#include "platform/unixfd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

// The remote port of a connected TCP socket; 0 for anything else.
std::uint16_t remoteTcpPort(int fd)
{
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM)
        return 0;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
        return 0;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
    return 0;
}

// Calls visit(descriptor, inode) for each TCP connection to remotePort.
template <typename Visit> void forEachTcpConnectionTo(std::uint16_t remotePort, Visit visit)
{
    DIR *folder = opendir("/proc/self/fd");
    if (!folder)
        return;
    while (const dirent *entry = readdir(folder)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(folder))
            continue;
        // A copy names the socket itself: the number may pass to another of
        // the program's files (another thread closing this one and opening
        // that) between the checks and what visit does.
        const UnixFd copy(fcntl(int(fd), F_DUPFD_CLOEXEC, 0));
        struct stat info {};
        if (!copy.valid() || fstat(copy.get(), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        if (remoteTcpPort(copy.get()) == remotePort)
            visit(copy.get(), std::uint64_t(info.st_ino));
    }
    closedir(folder);
}

} // namespace

std::vector<std::uint64_t> tcpConnectionsTo(std::uint16_t remotePort)
{
    std::vector<std::uint64_t> found;
    forEachTcpConnectionTo(remotePort, [&](int, std::uint64_t inode) { found.push_back(inode); });
    return found;
}

int shutDownTcpConnectionsTo(std::uint16_t remotePort, const std::vector<std::uint64_t> &known)
{
    int count = 0;
    forEachTcpConnectionTo(remotePort, [&](int fd, std::uint64_t inode) {
        if (std::find(known.begin(), known.end(), inode) != known.end())
            return;
        // Once its reader closes it, the peer gets a reset rather than a slow
        // goodbye, so that a server that only writes stops at once as well.
        const linger abrupt{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        if (shutdown(fd, SHUT_RDWR) == 0)
            ++count;
    });
    return count;
}
