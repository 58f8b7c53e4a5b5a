#include "app/singleapplication.h"

#include "app/mailbox.h"

#include <QDebug>
#include <QMetaMethod>
#include <QTimer>

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv)
{
    switch (sharedMemory.open(key, mailboxSize)) {
    case InstanceBlock::Role::First: {
        auto *timer = new QTimer(this);
        connect(timer, SIGNAL(timeout()), this, SLOT(checkForMessage()));
        timer->start(pollIntervalMs);
        break;
    }
    case InstanceBlock::Role::Later:
        mAlreadyRunning = true;
        break;
    case InstanceBlock::Role::None:
        // Neither ours nor anyone's: go on without a mailbox so that the user
        // still gets a window.
        qDebug() << "SingleApp error";
        break;
    }
}

SingleApplication::~SingleApplication() = default;

void SingleApplication::checkForMessage()
{
    // The start that goes on without a mailbox has no block to read; a lock
    // that is not had soon is tried again by the next poll.
    if (!sharedMemory.isOpen() || !sharedMemory.lock(pollLockTimeoutMs))
        return;
    if (!isSignalConnected(QMetaMethod::fromSignal(&SingleApplication::messageAvailable))) {
        sharedMemory.unlock();
        return;
    }
    char block[mailboxSize];
    const int got = sharedMemory.read(block, mailboxSize);
    const QStringList messages = readMailbox(block, qMax(got, 0));
    if (got > 0 && block[0] != 0)
        sharedMemory.write(0, "", 1);
    sharedMemory.unlock();

    if (!messages.isEmpty())
        emit messageAvailable(messages);
}

bool SingleApplication::sendMessage(const QString &message)
{
    if (!mAlreadyRunning || !sharedMemory.isOpen() || !sharedMemory.lock(sendLockTimeoutMs))
        return false;
    char block[mailboxSize];
    const int got = sharedMemory.read(block, mailboxSize);
    // Only the bytes the block really has are walked and written back.
    const bool appended = got > 0 && appendToMailbox(block, got, message.toUtf8()) &&
                          sharedMemory.write(0, block, got);
    sharedMemory.unlock();
    return appended;
}
