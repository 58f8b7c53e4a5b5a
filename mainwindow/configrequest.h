#pragma once

#include "mainwindow/replysizelimit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <vector>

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
// the connection it used. Qt's network thread reads the header lines of an
// answer one byte per read and goes on for as long as a fast server sends
// them: an abort is queued behind that loop and never reaches it, so the
// connection is shut down under it instead, and the loop ends on its own.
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
    // The connections to the port that were not open before the request.
    std::vector<std::uint64_t> ownConnections() const;

    QNetworkAccessManager mManager;
    QPointer<QNetworkReply> mReply;
    QTimer mDeadline;
    ReplySizeLimit mBody;
    End mEnd = End::Running;
    // The server's port, the connections to it that were open before the
    // request (those are not this download's), and, once the reply has
    // finished, the ones that are: only they are shut down.
    std::uint16_t mPort = 0;
    std::vector<std::uint64_t> mEarlierConnections;
    std::vector<std::uint64_t> mOwnConnections;
    bool mConnectionEnded = true;
};
