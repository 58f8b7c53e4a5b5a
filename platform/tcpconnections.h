#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One TCP connection of this process, named by its two ends: the address
// family, then the local and the remote address and port. While it is open no
// other connection has the same name, whatever becomes of descriptor numbers.
using TcpConnection = std::string;

// The TCP connections of this process to a remote port (on Windows also
// those of other processes, which no socket of this one can ever be). Cheap:
// on Linux a look at the process's own descriptors, on Windows at the
// system's table of connections; no socket handle is probed.
std::vector<TcpConnection> tcpConnectionsTo(std::uint16_t remotePort);

// Shuts down both directions of each TCP connection of this process to
// remotePort that is among these, without closing its descriptor. The peer
// sees the connection end at once; the thread that reads it, however busy,
// sees the end of the stream at its next read and closes it itself, which
// resets the connection (unsent and unread data are dropped). Safe while other
// threads use those sockets. On Windows this probes the process's handle
// values once. Returns how many it shut down.
int shutDownTcpConnections(std::uint16_t remotePort, const std::vector<TcpConnection> &these);

// The connections that one piece of work opens to a port, kept apart from
// those the rest of the process holds there: the ones open before it began
// are never its own, and the ones opened after it was named stay too.
class NewTcpConnections
{
public:
    // Notes the connections to remotePort open now; forgets earlier ones.
    void begin(std::uint16_t remotePort);
    // Names as this work's the connections to the port opened since begin()
    // and still open, at the work's end; later calls keep that first naming.
    void name();
    // Shuts down the named ones that are still open, once; a second call or
    // one without begin() does nothing. Returns how many it shut down.
    int shutDown();

    const std::vector<TcpConnection> &named() const { return mOwn; }

private:
    std::uint16_t mPort = 0;
    std::vector<TcpConnection> mEarlier;
    std::vector<TcpConnection> mOwn;
    bool mRunning = false;
    bool mNamed = false;
};
