#pragma once

// What the X11 start-up benchmarks share: who owns a mapped window, waiting
// for a window to go, and a process's resident memory.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/types.h>

// Once a client is gone the server repaints what its window covered; that
// must not count as the next start's frame, so wait for the window to go.
inline void waitForDestroy(Display *display, Window window)
{
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            return;
    }
}

// The _NET_WM_PID of a window, or 0.
inline long windowPid(Display *display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}

struct Resident
{
    double total = -1, anon = -1, file = -1;
};

// VmRSS of a process with its RssAnon and RssFile parts, in MiB.
inline Resident residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    Resident r;
    const auto field = [&line](const char *name, double *value) {
        const size_t length = std::strlen(name);
        if (line.compare(0, length, name) == 0)
            *value = std::atof(line.c_str() + length) / 1024.0;
    };
    while (std::getline(status, line)) {
        field("VmRSS:", &r.total);
        field("RssAnon:", &r.anon);
        field("RssFile:", &r.file);
    }
    return r;
}
