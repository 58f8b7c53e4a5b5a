#pragma once

#include <QObject>

class QNetworkReply;

// Ends a reply whose body grows past a bound, so that a huge or endless answer
// cannot fill the memory. It lives as the reply's child and goes with it.
class ReplySizeLimit : public QObject
{
    Q_OBJECT
public:
    // Watches reply; more than maxBytes of body (announced or received) aborts it.
    static void attach(QNetworkReply *reply, qint64 maxBytes);

    // True when attach's limit ended this reply.
    static bool cutOff(const QNetworkReply *reply);

private slots:
    void onProgress(qint64 received, qint64 total);

private:
    ReplySizeLimit(QNetworkReply *reply, qint64 maxBytes);

    QNetworkReply *mReply;
    qint64 mMaxBytes;
};
