#include "platform/instanceblock.h"

#include <QSharedMemory>

#include <cstring>

// A named shared-memory object: Windows gives every session objects of its
// own, and the object goes away with the last process that has it open.

struct InstanceBlock::Private
{
    QSharedMemory block;
    bool open = false;

    bool attachToRunning()
    {
        if (!block.attach(QSharedMemory::ReadWrite))
            return false;
        // A block left behind by an instance that was killed is held by
        // nobody else: detaching releases it. A live first instance keeps it
        // attached, so it can be attached again.
        block.detach();
        return block.attach(QSharedMemory::ReadWrite);
    }

    bool create(int size)
    {
        if (!block.create(size, QSharedMemory::ReadWrite))
            return false;
        block.lock();
        static_cast<char *>(block.data())[0] = 0;
        block.unlock();
        return true;
    }
};

InstanceBlock::InstanceBlock() : d(new Private) {}

InstanceBlock::~InstanceBlock() = default;

InstanceBlock::Role InstanceBlock::open(const QString &key, int size)
{
    if (d->open || size <= 0)
        return Role::None;
    d->block.setKey(key);

    // Look for a running instance before trying to create the block: a create
    // takes over the block's lock, which would then go with this process and
    // leave the running instance without one.
    Role role = Role::None;
    if (d->attachToRunning())
        role = Role::Later;
    else if (d->create(size))
        role = Role::First;
    // Another first start may have made the block in the meantime, or the key
    // may name a block that an instance killed long ago left behind.
    else if (d->attachToRunning())
        role = Role::Later;
    else if (d->create(size))
        role = Role::First;
    d->open = role != Role::None;
    return role;
}

bool InstanceBlock::isOpen() const
{
    return d->open;
}

bool InstanceBlock::lock(int timeoutMs)
{
    // The object's own lock waits without a bound; it is only held for a
    // few byte copies by processes of this session.
    (void)timeoutMs;
    if (!d->open)
        return false;
    d->block.lock();
    return true;
}

void InstanceBlock::unlock()
{
    if (d->open)
        d->block.unlock();
}

int InstanceBlock::read(char *buffer, int bytes) const
{
    if (!d->open || bytes < 0)
        return -1;
    const int got = qMin(bytes, d->block.size());
    memcpy(buffer, d->block.constData(), size_t(got));
    return got;
}

bool InstanceBlock::write(int offset, const char *bytes, int count)
{
    if (!d->open || offset < 0 || count < 0 || count > d->block.size() - offset)
        return false;
    memcpy(static_cast<char *>(d->block.data()) + offset, bytes, size_t(count));
    return true;
}

int InstanceBlock::size() const
{
    return d->open ? d->block.size() : 0;
}
