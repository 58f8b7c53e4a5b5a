#include "replysizelimit.h"

#include <QDebug>
#include <QNetworkReply>

namespace {
const char cutOffProperty[] = "korvelCutOff";
} // namespace

ReplySizeLimit::ReplySizeLimit(QNetworkReply *reply, qint64 maxBytes)
    : QObject(reply), mReply(reply), mMaxBytes(maxBytes)
{
    connect(reply, SIGNAL(downloadProgress(qint64, qint64)), this,
            SLOT(onProgress(qint64, qint64)));
}

void ReplySizeLimit::attach(QNetworkReply *reply, qint64 maxBytes)
{
    new ReplySizeLimit(reply, maxBytes);
}

bool ReplySizeLimit::cutOff(const QNetworkReply *reply)
{
    return reply->property(cutOffProperty).toBool();
}

void ReplySizeLimit::onProgress(qint64 received, qint64 total)
{
    if (received <= mMaxBytes && total <= mMaxBytes)
        return;
    if (cutOff(mReply))
        return;
    qDebug() << "DOWNLOAD TOO LARGE, limit" << mMaxBytes;
    mReply->setProperty(cutOffProperty, true);
    // Emits error and finished at once; the reply is released by their receiver.
    mReply->abort();
}
