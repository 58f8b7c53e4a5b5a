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

std::uint16_t portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return 0;
}

// The address bytes and the port of one end, in the order the name keeps them.
void appendEnd(TcpConnection &name, const sockaddr_storage &address)
{
    const std::uint16_t port = portOf(address);
    if (address.ss_family == AF_INET) {
        const auto &in = reinterpret_cast<const sockaddr_in &>(address).sin_addr;
        name.append(reinterpret_cast<const char *>(&in), sizeof in);
    } else {
        const auto &in6 = reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr;
        name.append(reinterpret_cast<const char *>(&in6), sizeof in6);
    }
    name += char(port >> 8);
    name += char(port & 0xff);
}

// The name of a connected TCP socket to remotePort; empty for anything else.
TcpConnection connectionTo(int fd, std::uint16_t remotePort)
{
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM)
        return {};
    sockaddr_storage peer{}, local{};
    socklen_t peerLength = sizeof peer, localLength = sizeof local;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0)
        return {};
    if ((peer.ss_family != AF_INET && peer.ss_family != AF_INET6) ||
        local.ss_family != peer.ss_family || portOf(peer) != remotePort)
        return {};
    TcpConnection name(1, char(peer.ss_family == AF_INET ? 4 : 6));
    appendEnd(name, local);
    appendEnd(name, peer);
    return name;
}

// Calls visit(descriptor, name) for each TCP connection to remotePort.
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
        struct stat info
        {
        };
        if (!copy.valid() || fstat(copy.get(), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        const TcpConnection name = connectionTo(copy.get(), remotePort);
        if (!name.empty())
            visit(copy.get(), name);
    }
    closedir(folder);
}

} // namespace

std::vector<TcpConnection> tcpConnectionsTo(std::uint16_t remotePort)
{
    std::vector<TcpConnection> found;
    forEachTcpConnectionTo(remotePort,
                           [&](int, const TcpConnection &name) { found.push_back(name); });
    return found;
}

int shutDownTcpConnections(std::uint16_t remotePort, const std::vector<TcpConnection> &these)
{
    int count = 0;
    forEachTcpConnectionTo(remotePort, [&](int fd, const TcpConnection &name) {
        if (std::find(these.begin(), these.end(), name) == these.end())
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
