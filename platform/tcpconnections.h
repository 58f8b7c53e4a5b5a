#pragma once

#include <cstdint>
#include <vector>

// The TCP connections of this process to a remote port, each named by a
// number that stays its own while the connection is open (the socket's inode
// on Linux, its handle on Windows).
std::vector<std::uint64_t> tcpConnectionsTo(std::uint16_t remotePort);

// Shuts down both directions of every TCP connection of this process to
// remotePort that is not among known, without closing its descriptor. The
// peer sees the connection end at once; the thread that reads it, however
// busy, sees the end of the stream at its next read and closes it itself,
// which resets the connection (unsent and unread data are dropped).
// Safe while other threads use those sockets. Returns how many it shut down.
int shutDownTcpConnectionsTo(std::uint16_t remotePort, const std::vector<std::uint64_t> &known);
