#include "mainwindow/replysizelimit.h"

#include <QNetworkReply>

namespace {
// What the network stack may hold of the body before it is read here.
constexpr qint64 readBufferBytes = 64 * 1024;
} // namespace

ReplySizeLimit::ReplySizeLimit(qint64 maxBytes) : mMaxBytes(maxBytes) {}

void ReplySizeLimit::holdBack(QNetworkReply &reply)
{
    reply.setReadBufferSize(readBufferBytes);
}

bool ReplySizeLimit::announcedTooLarge(const QNetworkReply &reply) const
{
    bool known = false;
    const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && announced > mMaxBytes;
}

bool ReplySizeLimit::readFrom(QNetworkReply &reply)
{
    while (!mPassed && reply.bytesAvailable() > 0) {
        // Never more than one byte past the bound: that byte proves the excess.
        const qint64 room = mMaxBytes - mBody.size() + 1;
        mBody += reply.read(qMin(reply.bytesAvailable(), room));
        if (mBody.size() > mMaxBytes) {
            mPassed = true;
            mBody = QByteArray();
        }
    }
    return !mPassed;
}
