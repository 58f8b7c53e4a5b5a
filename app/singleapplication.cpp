#include "singleapplication.h"

#include "mailbox.h"

#include <QDebug>
#include <QTimer>

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv)
{
    sharedMemory.setKey(key);

    // Look for a running instance before trying to create the block: a create
    // takes over the block's lock semaphore, which would then be removed with
    // this process and leave the running instance without a lock.
    bool created = false;
    if (attachToRunning()) {
        mAlreadyRunning = true;
    } else {
        created = createMailbox();
        // Another first start may have made the block in the meantime, or the
        // key may name a block that an instance killed long ago left behind.
        if (!created) {
            if (attachToRunning())
                mAlreadyRunning = true;
            else
                created = createMailbox();
        }
    }

    if (created) {
        auto *timer = new QTimer(this);
        connect(timer, SIGNAL(timeout()), this, SLOT(checkForMessage()));
        timer->start(200);
    } else if (!mAlreadyRunning) {
        // Neither ours nor anyone's: go on without a mailbox so that the user
        // still gets a window.
        qDebug() << "SingleApp error";
    }
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::attachToRunning()
{
    if (!sharedMemory.attach(QSharedMemory::ReadWrite))
        return false;
    // A block left behind by an instance that was killed is held by nobody
    // else: detaching releases it. A live first instance keeps it attached,
    // so it can be attached again.
    sharedMemory.detach();
    return sharedMemory.attach(QSharedMemory::ReadWrite);
}

bool SingleApplication::createMailbox()
{
    if (!sharedMemory.create(mailboxSize, QSharedMemory::ReadWrite))
        return false;
    sharedMemory.lock();
    static_cast<char *>(sharedMemory.data())[0] = 0;
    sharedMemory.unlock();
    return true;
}

void SingleApplication::checkForMessage()
{
    // The start that goes on without a mailbox has no block to read.
    if (!sharedMemory.isAttached())
        return;
    sharedMemory.lock();
    auto *data = static_cast<char *>(sharedMemory.data());
    const QStringList messages = readMailbox(data, qMin(sharedMemory.size(), mailboxSize));
    data[0] = 0;
    sharedMemory.unlock();

    if (!messages.isEmpty())
        emit messageAvailable(messages);
}

bool SingleApplication::sendMessage(const QString &message)
{
    if (!mAlreadyRunning)
        return false;
    sharedMemory.lock();
    const bool appended = appendToMailbox(static_cast<char *>(sharedMemory.data()),
                                          qMin(sharedMemory.size(), mailboxSize), message.toUtf8());
    sharedMemory.unlock();
    return appended;
}
