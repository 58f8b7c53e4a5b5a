#pragma once

#include <QString>

#include <memory>

// The block of memory that the running instances of one user share under a
// key: the first instance makes it, a later start finds it and writes into
// it. Nothing here knows what the bytes mean.
//
// On Linux the block is a file of the user's own runtime folder mapped into
// memory, and the first instance is the one that holds a lock file there; a
// process that dies drops its lock with it, so an instance killed by a
// signal never blocks the next start. Nobody but the user can find, read or
// lock either file, and no wait is without a bound.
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
    // Only between a successful lock() and unlock() may data() be used.
    bool lock(int timeoutMs);
    void unlock();

    // The block's bytes (size() of them), or null without a block.
    char *data() const;
    int size() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};
