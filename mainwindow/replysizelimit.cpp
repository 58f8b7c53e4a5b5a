#include "replysizelimit.h"

#include <QDebug>
#include <QNetworkReply>

namespace {
const char cutOffProperty[] = "korvelCutOff";
// What the network stack may hold of the body before it is read here.
constexpr qint64 readBufferBytes = 64 * 1024;
} // namespace

ReplySizeLimit::ReplySizeLimit(QNetworkReply *reply, qint64 maxBytes)
    : QObject(reply), mReply(reply), mMaxBytes(maxBytes)
{
    reply->setReadBufferSize(readBufferBytes);
    connect(reply, SIGNAL(metaDataChanged()), this, SLOT(onMetaData()));
    connect(reply, SIGNAL(readyRead()), this, SLOT(onReadyRead()));
}

void ReplySizeLimit::attach(QNetworkReply *reply, qint64 maxBytes)
{
    new ReplySizeLimit(reply, maxBytes);
}

bool ReplySizeLimit::cutOff(const QNetworkReply *reply)
{
    return reply->property(cutOffProperty).toBool();
}

QByteArray ReplySizeLimit::body(QNetworkReply *reply)
{
    auto *limit = reply->findChild<ReplySizeLimit *>(QString(), Qt::FindDirectChildrenOnly);
    if (!limit)
        return QByteArray();
    limit->onReadyRead();
    if (cutOff(reply))
        return QByteArray();
    return limit->mBody;
}

void ReplySizeLimit::onMetaData()
{
    // A length announced past the bound is refused before any of it is read.
    bool known = false;
    const qint64 announced =
        mReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > mMaxBytes)
        cut();
}

void ReplySizeLimit::onReadyRead()
{
    while (!cutOff(mReply) && mReply->bytesAvailable() > 0) {
        // Never more than one byte past the bound: that byte proves the excess.
        const qint64 room = mMaxBytes - mBody.size() + 1;
        mBody += mReply->read(qMin(mReply->bytesAvailable(), room));
        if (mBody.size() > mMaxBytes)
            cut();
    }
}

void ReplySizeLimit::cut()
{
    if (cutOff(mReply))
        return;
    qDebug() << "DOWNLOAD TOO LARGE, limit" << mMaxBytes;
    mReply->setProperty(cutOffProperty, true);
    mBody = QByteArray();
    // Emits error and finished at once; the reply is released by their receiver.
    mReply->abort();
}
