/*
 * Tracks one piece of work's connections. begin snapshots those already open to the port, name
 * keeps only the ones that appeared since, and shutDown ends them once.
 */
#include "platform/tcpconnections.h"

#include <algorithm>

void NewTcpConnections::begin(std::uint16_t remotePort)
{
    mPort = remotePort;
    mEarlier = tcpConnectionsTo(remotePort);
    mOwn.clear();
    mRunning = true;
    mNamed = false;
}

void NewTcpConnections::name()
{
    if (!mRunning || mNamed)
        return;
    mNamed = true;
    mOwn = tcpConnectionsTo(mPort);
    // Earlier {A,B} and now {B,C} leave {C}.
    mOwn.erase(std::remove_if(mOwn.begin(), mOwn.end(),
                              [this](const TcpConnection &one) {
                                  return std::find(mEarlier.begin(), mEarlier.end(), one) !=
                                         mEarlier.end();
                              }),
               mOwn.end());
}

int NewTcpConnections::shutDown()
{
    if (!mRunning)
        return 0;
    mRunning = false;
    return mOwn.empty() ? 0 : shutDownTcpConnections(mPort, mOwn);
}
