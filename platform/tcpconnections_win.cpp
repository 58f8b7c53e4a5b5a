#include "platform/tcpconnections.h"

#include <algorithm>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

// Socket handles are kernel handles, multiples of 4; a process of this size
// holds far fewer than this many handles of any kind.
constexpr UINT_PTR lastProbedHandle = 1 << 16;

// The remote port of a connected TCP socket; 0 for anything else, also for a
// handle that is no socket at all.
std::uint16_t remoteTcpPort(SOCKET handle)
{
    int type = 0;
    int typeLength = sizeof type;
    if (getsockopt(handle, SOL_SOCKET, SO_TYPE, reinterpret_cast<char *>(&type), &typeLength) != 0 ||
        type != SOCK_STREAM)
        return 0;
    sockaddr_storage peer{};
    int peerLength = sizeof peer;
    if (getpeername(handle, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
        return 0;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
    return 0;
}

template <typename Visit> void forEachTcpConnectionTo(std::uint16_t remotePort, Visit visit)
{
    for (UINT_PTR value = 4; value <= lastProbedHandle; value += 4) {
        const SOCKET handle = SOCKET(value);
        if (remoteTcpPort(handle) == remotePort)
            visit(handle);
    }
}

} // namespace

std::vector<std::uint64_t> tcpConnectionsTo(std::uint16_t remotePort)
{
    std::vector<std::uint64_t> found;
    forEachTcpConnectionTo(remotePort, [&](SOCKET handle) { found.push_back(handle); });
    return found;
}

int shutDownTcpConnectionsTo(std::uint16_t remotePort, const std::vector<std::uint64_t> &known)
{
    int count = 0;
    forEachTcpConnectionTo(remotePort, [&](SOCKET handle) {
        if (std::find(known.begin(), known.end(), std::uint64_t(handle)) != known.end())
            return;
        // Once its reader closes it, the peer gets a reset rather than a slow
        // goodbye, so that a server that only writes stops at once as well.
        const linger abrupt{1, 0};
        setsockopt(handle, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&abrupt),
                   sizeof abrupt);
        if (shutdown(handle, SD_BOTH) == 0)
            ++count;
    });
    return count;
}
