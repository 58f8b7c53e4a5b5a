#pragma once

#include "mainwindow/replysizelimit.h"
#include "platform/tcpconnections.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkRequest;
class QString;

// The one request of the configuration road and its bounds.
namespace ConfigRequest {
// A server that accepts the connection and never answers must not keep the
// connect buttons disabled: after this long without data the reply ends as
// failed and the stored or built-in copy is used.
constexpr int transferTimeoutMs = 15000;
// The time-out above restarts with every byte, so a server that trickles its
// answer would hold the controls back for ever. The whole download (the
// document is some 20 KB) must be over this long after the request was sent;
// otherwise it ends as failed like any other.
constexpr int deadlineMs = 30000;
} // namespace ConfigRequest

// GET of host followed directly by "config2.json", parsed tolerantly, with
// the transfer time-out. Redirects are not followed. The body is asked for
// as it is (no compression), so that its size on the wire is what is held.
QNetworkRequest configRequest(const QString &host);

// Tests shorten the time-out; 0 or less restores transferTimeoutMs.
void setConfigTransferTimeoutForTests(int msec);

// The overall deadline of a download: deadlineMs unless a test shortened it.
int configDeadlineMs();
// Tests shorten the deadline; 0 or less restores deadlineMs.
void setConfigDeadlineForTests(int msec);

// One download of the configuration document, from the request to its
// connection's end: the network manager and its reply, the deadline, the body
// read within maxRemoteConfigBytes, and the reason the download ended.
//
// Its own handling of each signal runs before that of any later receiver:
// the manager's finished(QNetworkReply*) is connected here first, the reply's
// error(QNetworkReply::NetworkError) in get(), so a receiver connected after
// reads end() and body() already settled for that signal.
//
// Once the reply has finished, for whatever reason, the download also ends
// the connection it used, shutting its socket down under Qt's network thread.
// Qt 5.15 never returns to that thread's event loop while a server sends
// header lines fast enough: QHttpNetworkConnectionChannel::ensureConnection
// (src/network/access/qhttpnetworkconnectionchannel.cpp) opens the socket
// QIODevice::Unbuffered when there is no proxy, and
// QHttpNetworkReplyPrivate::readHeader (qhttpnetworkreply.cpp), called from
// QHttpProtocolHandler::_q_receiveReply (qhttpprotocolhandler.cpp), loops on
// socket->read(&c, 1), one read(2) of one byte each, until the system has no
// byte left, and keeps every line without a bound. The abort that a finished
// reply sends is a queued call (QHttpThreadDelegate::abortRequest) that never
// runs: one core stays busy and memory grows. A socket shut down under the
// loop makes its next read fail, and the loop ends on its own.
// TestMainFormConfig::endedDownloadClosesItsConnection (its header rows) and
// windowDestroyedDuringEndlessHead fail without this;
// earlierConnectionToTheServerIsKept checks that it ends only this download's.
class ConfigDownload : public QObject
{
    Q_OBJECT
public:
    enum class End {
        Running,        // no request yet, or the reply has not finished
        Answered,       // Qt delivered the whole answer (any HTTP status)
        Failed,         // Qt ended it with an error: no connection, TLS, 4xx, 5xx, cut short
        TimedOut,       // nothing arrived for the transfer time-out
        DeadlinePassed, // not over configDeadlineMs() after the request
        Cut,            // the body passed the bound, announced or received
        Refused,        // a 200 that came compressed: no document
    };

    explicit ConfigDownload(QObject *parent = nullptr);
    // A download still running is dropped without a signal, its connection ended.
    ~ConfigDownload() override;

    QNetworkAccessManager *manager() { return &mManager; }

    // Sends configRequest(host) and starts the deadline; once per object.
    QNetworkReply *get(const QString &host);

    End end() const { return mEnd; }
    // The whole body once end() is Answered; empty otherwise.
    QByteArray body() const;
    // The transfer time-out the request carries.
    int timeoutMs() const;

private slots:
    void onMetaData();
    void onReadyRead();
    void onError(QNetworkReply::NetworkError code);
    void onFinished(QNetworkReply *reply);
    void onDeadline();
    void endConnection();

private:
    bool running() const;
    // Records why and aborts the reply, which emits error and finished at once.
    void stop(End why);
    void cut();

    QNetworkAccessManager mManager;
    QPointer<QNetworkReply> mReply;
    QTimer mDeadline;
    ReplySizeLimit mBody;
    End mEnd = End::Running;
    // The connections to the server's port: those open before the request
    // are not this download's; the ones it opened are named when the reply
    // has finished, and only they are shut down.
    NewTcpConnections mConnections;
};
