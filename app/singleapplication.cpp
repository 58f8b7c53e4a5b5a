#include "singleapplication.h"

#include "mailbox.h"

#include <QDebug>
#include <QTimer>

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv)
{
    switch (sharedMemory.open(key, mailboxSize)) {
    case InstanceBlock::Role::First: {
        auto *timer = new QTimer(this);
        connect(timer, SIGNAL(timeout()), this, SLOT(checkForMessage()));
        timer->start(200);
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
    char *data = sharedMemory.data();
    const QStringList messages = readMailbox(data, qMin(sharedMemory.size(), mailboxSize));
    data[0] = 0;
    sharedMemory.unlock();

    if (!messages.isEmpty())
        emit messageAvailable(messages);
}

bool SingleApplication::sendMessage(const QString &message)
{
    if (!mAlreadyRunning || !sharedMemory.isOpen() || !sharedMemory.lock(sendLockTimeoutMs))
        return false;
    const bool appended = appendToMailbox(sharedMemory.data(),
                                          qMin(sharedMemory.size(), mailboxSize), message.toUtf8());
    sharedMemory.unlock();
    return appended;
}
