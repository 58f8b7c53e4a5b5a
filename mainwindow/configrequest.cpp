#include "mainwindow/configrequest.h"

#include "core/remoteconfig.h"
#include "platform/tcpconnections.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <algorithm>

namespace {

// The connections of from that are not among skip.
std::vector<std::uint64_t> without(std::vector<std::uint64_t> from,
                                   const std::vector<std::uint64_t> &skip)
{
    from.erase(std::remove_if(from.begin(), from.end(),
                              [&skip](std::uint64_t id) {
                                  return std::find(skip.begin(), skip.end(), id) != skip.end();
                              }),
               from.end());
    return from;
}

int sTimeoutForTests = 0;
int sDeadlineForTests = 0;

// The request asks for the body as it is; a reply encoded anyway would give
// compressed bytes, which are no document and are not inflated here.
bool encodedAnyway(const QNetworkReply &reply)
{
    const QByteArray encoding = reply.rawHeader(QByteArrayLiteral("Content-Encoding")).trimmed();
    return !encoding.isEmpty() && encoding.toLower() != "identity";
}

std::uint16_t serverPort(const QUrl &url)
{
    return std::uint16_t(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}
} // namespace

QNetworkRequest configRequest(const QString &host)
{
    QNetworkRequest request(QUrl(host + QLatin1String("config2.json"), QUrl::TolerantMode));
    request.setTransferTimeout(sTimeoutForTests > 0 ? sTimeoutForTests
                                                    : ConfigRequest::transferTimeoutMs);
    // With this header set the network stack no longer inflates gzip or
    // deflate bodies on its own: a few compressed kilobytes could otherwise
    // expand to gigabytes before any size bound sees them.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    return request;
}

void setConfigTransferTimeoutForTests(int msec)
{
    sTimeoutForTests = msec;
}

int configDeadlineMs()
{
    return sDeadlineForTests > 0 ? sDeadlineForTests : ConfigRequest::deadlineMs;
}

void setConfigDeadlineForTests(int msec)
{
    sDeadlineForTests = msec;
}

ConfigDownload::ConfigDownload(QObject *parent)
    : QObject(parent), mBody(maxRemoteConfigBytes)
{
    connect(&mManager, SIGNAL(finished(QNetworkReply *)), this,
            SLOT(onFinished(QNetworkReply *)));
    mDeadline.setSingleShot(true);
    // A coarse timer may fire a little early.
    mDeadline.setTimerType(Qt::PreciseTimer);
    connect(&mDeadline, SIGNAL(timeout()), this, SLOT(onDeadline()));
}

ConfigDownload::~ConfigDownload()
{
    // A reply still running has not named its connections yet. Deleting it
    // queues its abort for the network thread ahead of the end of stream that
    // the shutdown gives it.
    if (mReply && !mReply->isFinished())
        mOwnConnections = ownConnections();
    delete mReply.data();
    endConnection();
}

QNetworkReply *ConfigDownload::get(const QString &host)
{
    const QNetworkRequest request = configRequest(host);
    mPort = serverPort(request.url());
    mEarlierConnections = tcpConnectionsTo(mPort);
    mOwnConnections.clear();
    mConnectionEnded = false;
    mReply = mManager.get(request);
    ReplySizeLimit::holdBack(*mReply);
    connect(mReply, SIGNAL(metaDataChanged()), this, SLOT(onMetaData()));
    connect(mReply, SIGNAL(readyRead()), this, SLOT(onReadyRead()));
    connect(mReply, SIGNAL(error(QNetworkReply::NetworkError)), this,
            SLOT(onError(QNetworkReply::NetworkError)));
    mDeadline.start(configDeadlineMs());
    return mReply;
}

QByteArray ConfigDownload::body() const
{
    return mEnd == End::Answered ? mBody.body() : QByteArray();
}

int ConfigDownload::timeoutMs() const
{
    return mReply ? mReply->request().transferTimeout() : 0;
}

bool ConfigDownload::running() const
{
    return mReply && !mReply->isFinished() && mEnd == End::Running;
}

void ConfigDownload::onMetaData()
{
    if (!running())
        return;
    if (mBody.announcedTooLarge(*mReply)) {
        cut();
        return;
    }
    const int status = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200 && encodedAnyway(*mReply)) {
        qDebug() << "DOWNLOAD ENCODED, refused";
        stop(End::Refused);
    }
}

void ConfigDownload::onReadyRead()
{
    if (running() && !mBody.readFrom(*mReply))
        cut();
}

void ConfigDownload::onError(QNetworkReply::NetworkError code)
{
    if (mEnd != End::Running)
        return;
    // Only the transfer time-out cancels a reply that this object did not stop.
    mEnd = code == QNetworkReply::OperationCanceledError ? End::TimedOut : End::Failed;
}

void ConfigDownload::onFinished(QNetworkReply *reply)
{
    if (reply != mReply)
        return;
    mDeadline.stop();
    if (mEnd == End::Running) {
        if (reply->error() != QNetworkReply::NoError)
            mEnd = End::Failed;
        else if (!mBody.readFrom(*reply))
            cut();
        else
            mEnd = End::Answered;
    }
    mOwnConnections = ownConnections();
    // Queued: an abort emits finished before it tells the network thread, and
    // that word must be there before the thread sees its connection end, or
    // it would send the request again on a new one.
    QMetaObject::invokeMethod(this, "endConnection", Qt::QueuedConnection);
}

void ConfigDownload::onDeadline()
{
    if (running())
        stop(End::DeadlinePassed);
}

void ConfigDownload::endConnection()
{
    if (mConnectionEnded)
        return;
    mConnectionEnded = true;
    // Whatever is open to the port now but was not this download's when it
    // finished (another part of the program may have opened it since) stays.
    shutDownTcpConnectionsTo(mPort, without(tcpConnectionsTo(mPort), mOwnConnections));
}

std::vector<std::uint64_t> ConfigDownload::ownConnections() const
{
    return without(tcpConnectionsTo(mPort), mEarlierConnections);
}

void ConfigDownload::stop(End why)
{
    mEnd = why;
    mDeadline.stop();
    if (mReply && !mReply->isFinished())
        mReply->abort();
}

void ConfigDownload::cut()
{
    qDebug() << "DOWNLOAD TOO LARGE, limit" << mBody.maxBytes();
    stop(End::Cut);
}
