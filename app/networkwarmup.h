#pragma once

#include <QScopedPointer>

class QThread;

// Loads the TLS library and builds its default configuration on a thread of
// its own. The configuration request goes out right after the window is
// shown; without this, its first https request would do that work on the
// window's thread before the first frame. Whoever needs it first waits for
// it under Qt's own lock, so the request never sees it half done.
//
// Made in main right before the main window. By then the application object
// has loaded its plug-ins: a thread loading a library beside that slows it
// down. A later start, which makes no window, loads nothing. Qt's network
// configuration is left to the window's own network manager, built a moment
// later: a thread would not be ahead of it.
//
// The destructor waits for the thread: a window closed at once must not end
// the process while the library is loading.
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
