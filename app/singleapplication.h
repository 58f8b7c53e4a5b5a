#pragma once

#include "platform/instanceblock.h"

#include <QApplication>
#include <QStringList>

// The application object that keeps the program to one running instance per
// user. The first instance owns a small shared-memory mailbox and polls it;
// a later start posts a record into it and ends.
//
// The mailbox's layout and its two walks are in mailbox.h; where the block
// lives and how it is found and locked is the platform's (instanceblock.h).
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    static constexpr int mailboxSize = 5000;
    // How often the first instance reads its mailbox.
    static constexpr int pollIntervalMs = 200;
    // How long a post waits for the mailbox's lock before giving up, and how
    // long a poll does before leaving the mailbox to the next poll.
    static constexpr int sendLockTimeoutMs = 2000;
    static constexpr int pollLockTimeoutMs = 50;

    SingleApplication(int &argc, char **argv, const QString &key);
    ~SingleApplication() override;

    bool alreadyRunning() const { return mAlreadyRunning; }
    bool sendMessage(const QString &message);

public slots:
    // Reads and empties the mailbox and emits what it held. Until something
    // receives messageAvailable (the window is connected only once it is
    // built, and its construction may run a dialog's event loop) the records
    // stay where they are for a later poll.
    void checkForMessage();

signals:
    void messageAvailable(QStringList messages);

private:
    bool mAlreadyRunning = false;
    InstanceBlock sharedMemory;
};
