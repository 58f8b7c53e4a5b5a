#pragma once

#include <QApplication>
#include <QSharedMemory>
#include <QStringList>

// The application object that keeps the program to one running instance per
// user. The first instance owns a small shared-memory mailbox and polls it;
// a later start posts a record into it and ends.
//
// The mailbox's layout and its two walks are in mailbox.h.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    static constexpr int mailboxSize = 5000;

    SingleApplication(int &argc, char **argv, const QString &key);
    ~SingleApplication() override;

    bool alreadyRunning() const { return mAlreadyRunning; }
    bool sendMessage(const QString &message);

public slots:
    void checkForMessage();

signals:
    void messageAvailable(QStringList messages);

private:
    bool attachToRunning();
    bool createMailbox();

    bool mAlreadyRunning = false;
    QSharedMemory sharedMemory;
};
