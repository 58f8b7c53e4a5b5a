#pragma once

#include <QScopedPointer>

class QThread;

// Loads the TLS library and builds its default configuration on a thread of
// its own. The configuration request goes out right after the window is
// shown; without this, its first https request would do that work on the
// window's thread before the first frame. Whoever needs it first waits for
// it under Qt's own lock, so the request never sees it half done.
//
// Made at the top of main, before the application object: nothing it calls
// needs one. (Qt's network configuration, loaded with the first network
// manager, is left to the window's thread: its plug-in scan reads the
// library paths that the application object resets while it is built.)
//
// The destructor waits for the thread: a later start may end within
// milliseconds, and the process must not exit while the library is loading.
class NetworkWarmUp
{
public:
    NetworkWarmUp();
    ~NetworkWarmUp();
    NetworkWarmUp(const NetworkWarmUp &) = delete;
    NetworkWarmUp &operator=(const NetworkWarmUp &) = delete;

private:
    QScopedPointer<QThread> mThread;
};
