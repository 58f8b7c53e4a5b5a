#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkReply;

// Reads a reply's body as it arrives into a buffer of its own and ends the
// reply once the body passes a bound, so that a huge or endless answer cannot
// fill the memory. The network stack is held to a small read buffer, so what
// the reply and this reader hold together stays near the bound whatever the
// framing. It lives as the reply's child and goes with it.
class ReplySizeLimit : public QObject
{
    Q_OBJECT
public:
    // Watches reply; more than maxBytes of body (announced or received) aborts it.
    static void attach(QNetworkReply *reply, qint64 maxBytes);

    // True when attach's limit ended this reply.
    static bool cutOff(const QNetworkReply *reply);

    // The whole body of a reply that attach watches, once it has finished:
    // what was read as it arrived and what is left. Empty when it was cut off.
    static QByteArray body(QNetworkReply *reply);

private slots:
    void onMetaData();
    void onReadyRead();

private:
    ReplySizeLimit(QNetworkReply *reply, qint64 maxBytes);
    void cut();

    QNetworkReply *mReply;
    qint64 mMaxBytes;
    QByteArray mBody;
};
