#pragma once

// A Unix file descriptor that is closed when its owner goes: the one way the
// Linux platform files hold a descriptor. Moves, never copies. Only those
// files include it; it has no meaning on Windows.
#include <unistd.h>

class UnixFd
{
public:
    UnixFd() = default;
    // Takes fd (which may be -1, as a failed open() gives) for its own.
    explicit UnixFd(int fd) : mFd(fd) {}
    ~UnixFd() { reset(); }
    UnixFd(const UnixFd &) = delete;
    UnixFd &operator=(const UnixFd &) = delete;
    UnixFd(UnixFd &&other) noexcept : mFd(other.release()) {}
    UnixFd &operator=(UnixFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }

    // Closes the descriptor held, if any, and holds fd instead.
    void reset(int fd = -1)
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = fd;
    }
    // Closes the descriptor and tells whether close() reported no error (a
    // write that only then fails is reported there); true without one.
    bool close()
    {
        const int fd = release();
        return fd < 0 || ::close(fd) == 0;
    }
    // Gives the descriptor up to the caller, who closes it.
    int release()
    {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }

private:
    int mFd = -1;
};
