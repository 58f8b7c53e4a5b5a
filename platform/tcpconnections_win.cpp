#include "platform/tcpconnections.h"

#include <algorithm>
#include <winsock2.h>
#include <ws2tcpip.h>

// After winsock2.h: otherwise it brings in windows.h with the older socket header.
#include <iphlpapi.h>

namespace {

// Socket handles are kernel handles, multiples of 4; a process of this size
// holds far fewer than this many handles of any kind.
constexpr UINT_PTR lastProbedHandle = 1 << 16;
// The system's table of connections is read into a buffer at most this
// large: far more rows than a desktop machine holds.
constexpr DWORD maxTableBytes = 16 * 1024 * 1024;

void appendEnd(TcpConnection &name, const void *address, std::size_t size, std::uint16_t port)
{
    name.append(static_cast<const char *>(address), size);
    name += char(port >> 8);
    name += char(port & 0xff);
}

TcpConnection nameOf(int family, const void *localAddress, std::uint16_t localPort,
                     const void *remoteAddress, std::uint16_t remotePort)
{
    const std::size_t size = family == AF_INET ? sizeof(IN_ADDR) : sizeof(IN6_ADDR);
    TcpConnection name(1, char(family == AF_INET ? 4 : 6));
    appendEnd(name, localAddress, size, localPort);
    appendEnd(name, remoteAddress, size, remotePort);
    return name;
}

std::uint16_t portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return 0;
}

const void *addressOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return &reinterpret_cast<const sockaddr_in &>(address).sin_addr;
    return &reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr;
}

// The name of a connected TCP socket to remotePort; empty for anything else,
// also for a handle that is no socket at all.
TcpConnection connectionTo(SOCKET handle, std::uint16_t remotePort)
{
    int type = 0;
    int typeLength = sizeof type;
    if (getsockopt(handle, SOL_SOCKET, SO_TYPE, reinterpret_cast<char *>(&type), &typeLength) !=
            0 ||
        type != SOCK_STREAM)
        return {};
    sockaddr_storage peer{}, local{};
    int peerLength = sizeof peer, localLength = sizeof local;
    if (getpeername(handle, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0 ||
        getsockname(handle, reinterpret_cast<sockaddr *>(&local), &localLength) != 0)
        return {};
    if ((peer.ss_family != AF_INET && peer.ss_family != AF_INET6) ||
        local.ss_family != peer.ss_family || portOf(peer) != remotePort)
        return {};
    return nameOf(peer.ss_family, addressOf(local), portOf(local), addressOf(peer), portOf(peer));
}

// The system's table of TCP connections of one family with their owners,
// re-read while it grows between the size query and the read.
bool readTable(ULONG family, std::vector<char> &table)
{
    DWORD size = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        table.resize(size);
        const DWORD result = GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size,
                                                 FALSE, family, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
        if (result == NO_ERROR)
            return true;
        if (result != ERROR_INSUFFICIENT_BUFFER || size > maxTableBytes)
            return false;
    }
    return false;
}

// A row's port: the low 16 bits of the field, in network order.
std::uint16_t rowPort(DWORD field)
{
    return ntohs(u_short(field & 0xffff));
}

} // namespace

// The rows' owners are not looked at (Wine leaves them 0): a name is the only
// one of the machine, so another process's connections can never match a
// socket of this one, which is all that shutDownTcpConnections touches.
std::vector<TcpConnection> tcpConnectionsTo(std::uint16_t remotePort)
{
    std::vector<TcpConnection> found;
    std::vector<char> table;
    if (readTable(AF_INET, table)) {
        const auto *rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(table.data());
        for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
            const MIB_TCPROW_OWNER_PID &row = rows->table[i];
            if (rowPort(row.dwRemotePort) == remotePort)
                found.push_back(nameOf(AF_INET, &row.dwLocalAddr, rowPort(row.dwLocalPort),
                                       &row.dwRemoteAddr, remotePort));
        }
    }
    if (readTable(AF_INET6, table)) {
        const auto *rows = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID *>(table.data());
        for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
            const MIB_TCP6ROW_OWNER_PID &row = rows->table[i];
            if (rowPort(row.dwRemotePort) == remotePort)
                found.push_back(nameOf(AF_INET6, row.ucLocalAddr, rowPort(row.dwLocalPort),
                                       row.ucRemoteAddr, remotePort));
        }
    }
    return found;
}

int shutDownTcpConnections(std::uint16_t remotePort, const std::vector<TcpConnection> &these)
{
    int count = 0;
    // The one way from a connection to its socket handle: every handle value
    // is asked what it is.
    for (UINT_PTR value = 4; value <= lastProbedHandle; value += 4) {
        const SOCKET handle = SOCKET(value);
        const TcpConnection name = connectionTo(handle, remotePort);
        if (name.empty() || std::find(these.begin(), these.end(), name) == these.end())
            continue;
        // Once its reader closes it, the peer gets a reset rather than a slow
        // goodbye, so that a server that only writes stops at once as well.
        const linger abrupt{1, 0};
        setsockopt(handle, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&abrupt),
                   sizeof abrupt);
        if (shutdown(handle, SD_BOTH) == 0)
            ++count;
    }
    return count;
}
