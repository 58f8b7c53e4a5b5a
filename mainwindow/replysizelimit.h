#pragma once

#include <QByteArray>
#include <QtGlobal>

class QNetworkReply;

// A reply's body, read as it arrives into a buffer of its own up to a bound,
// so that a huge or endless answer cannot fill the memory. Whoever reads it
// ends the reply once the bound is passed.
class ReplySizeLimit
{
public:
    explicit ReplySizeLimit(qint64 maxBytes);

    // Holds reply's network stack to a small read buffer, so that what it and
    // this buffer hold together stays near the bound whatever the framing.
    static void holdBack(QNetworkReply &reply);

    // True when reply announces a length past the bound: refused before any
    // of it is read.
    bool announcedTooLarge(const QNetworkReply &reply) const;

    // Takes what reply holds now. False once the body has passed the bound;
    // then nothing of it is kept.
    bool readFrom(QNetworkReply &reply);

    // What was read so far; empty once the bound was passed.
    const QByteArray &body() const { return mBody; }
    qint64 maxBytes() const { return mMaxBytes; }

private:
    qint64 mMaxBytes;
    QByteArray mBody;
    bool mPassed = false;
};
