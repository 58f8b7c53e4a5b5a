#pragma once

#include <QString>

#include <memory>

// The block of bytes that the running instances of one user share under a
// key: the first instance makes it, a later start finds it and writes into
// it. Nothing here knows what the bytes mean.
//
// On Linux the block is a file of the user's own private folder, read and
// written with plain reads and writes under a lock on it (never mapped, so
// whoever shortens it can only make a read come up short, never make this
// process fault). The first instance is the one that holds a lock file
// there; a process that dies drops its lock with it, so an instance killed by
// a signal never blocks the next start. The folder is the user's runtime
// folder when that is the user's own and closed to others, and otherwise a
// folder of the program's in the user's data folder, which only the user can
// name. Nobody but the user can find, read or lock either file, and no wait
// is without a bound.
//
// On Windows it is a named shared-memory object of the user's session.
class InstanceBlock
{
public:
    enum class Role {
        First, // this process made the block; it starts with a 0 at offset 0
        Later, // another instance runs; the block is its
        None,  // neither: there is no block to use
    };

    InstanceBlock();
    ~InstanceBlock();
    InstanceBlock(const InstanceBlock &) = delete;
    InstanceBlock &operator=(const InstanceBlock &) = delete;

    // Makes the block of size bytes under key, or finds the running
    // instance's. Called once. The first instance's block starts with a 0 at
    // offset 0, written under the block's lock.
    Role open(const QString &key, int size);

    // Whether open() gave this process a block to use.
    bool isOpen() const;

    // Takes the block's lock, giving up after about timeoutMs milliseconds.
    // Only between a successful lock() and unlock() may read() and write()
    // be used. In the first instance a block that someone made longer or
    // shorter is set back to its size first (a shortened one reads as 0
    // bytes where it was cut); a later start refuses a block of another
    // size, which is not the one it found.
    bool lock(int timeoutMs);
    void unlock();

    // Copies the block's first bytes (at most size()) into buffer; returns
    // how many it had, fewer when the block was cut short meanwhile and -1
    // when it could not be read.
    int read(char *buffer, int bytes) const;
    // Writes bytes into the block at offset; false when they do not fit in
    // size() or were not all written.
    bool write(int offset, const char *bytes, int count);

    // The block's size as made or found, 0 without a block.
    int size() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};
