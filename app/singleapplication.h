#pragma once

#include "instanceblock.h"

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
    // How long a post waits for the mailbox's lock before giving up, and how
    // long a poll does before leaving the mailbox to the next poll.
    static constexpr int sendLockTimeoutMs = 2000;
    static constexpr int pollLockTimeoutMs = 50;

    SingleApplication(int &argc, char **argv, const QString &key);
    ~SingleApplication() override;

    bool alreadyRunning() const { return mAlreadyRunning; }
    bool sendMessage(const QString &message);

public slots:
    void checkForMessage();

signals:
    void messageAvailable(QStringList messages);

private:
    bool mAlreadyRunning = false;
    InstanceBlock sharedMemory;
};
