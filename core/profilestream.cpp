#include "profilestream.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

// A bounded reader of the data-stream form: every count is checked against
// the bytes left before anything is sized by it.
class StreamReader
{
public:
    explicit StreamReader(const QByteArray &data)
        : mData(reinterpret_cast<const uchar *>(data.constData())), mSize(data.size())
    {
    }

    bool atEnd() const { return mPos == mSize; }

    bool readUInt32(quint32 &value)
    {
        if (mSize - mPos < 4)
            return false;
        value = qFromBigEndian<quint32>(mData + mPos);
        mPos += 4;
        return true;
    }

    // A count of items of at least itemSize bytes each.
    bool readCount(quint32 &count, int itemSize)
    {
        return readUInt32(count) && quint64(count) * quint64(itemSize) <= quint64(mSize - mPos);
    }

    bool readString(QString &text)
    {
        quint32 bytes = 0;
        if (!readUInt32(bytes))
            return false;
        if (bytes == 0xFFFFFFFFu) {
            text = QString();
            return true;
        }
        if (bytes % 2 != 0 || bytes > quint32(mSize - mPos))
            return false;
        if (bytes == 0) {
            text = QLatin1String(""); // empty, not null
            return true;
        }
        const int units = int(bytes / 2);
        text = QString(units, Qt::Uninitialized);
        QChar *out = text.data();
        for (int i = 0; i < units; ++i)
            out[i] = QChar(qFromBigEndian<quint16>(mData + mPos + 2 * i));
        mPos += int(bytes);
        return true;
    }

    bool readProfiles(QList<ConnInfo> &profiles)
    {
        quint32 count = 0;
        if (!readCount(count, 4))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            quint32 strings = 0;
            if (!readCount(strings, 4))
                return false;
            ConnInfo info;
            for (quint32 j = 0; j < strings; ++j) {
                QString text;
                if (!readString(text))
                    return false;
                info.append(text);
            }
            profiles.append(info);
        }
        return true;
    }

    bool readInts(QVector<int> &values)
    {
        quint32 count = 0;
        if (!readCount(count, 4))
            return false;
        values.resize(int(count));
        for (quint32 i = 0; i < count; ++i) {
            quint32 value = 0;
            readUInt32(value);
            values[int(i)] = qint32(value);
        }
        return true;
    }

private:
    const uchar *mData;
    int mSize;
    int mPos = 0;
};

} // namespace

QByteArray writeProfileStream(const QList<ConnInfo> &profiles)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << profiles;
    return bytes;
}

bool readProfileStream(const QByteArray &data, QList<ConnInfo> &profiles)
{
    profiles.clear();
    StreamReader in(data);
    if (in.atEnd())
        return true;
    if (!in.readProfiles(profiles)) {
        profiles.clear();
        return false;
    }
    return true;
}

QByteArray writeConnsPlainText(const QList<ConnInfo> &profiles, const QVector<int> &selected)
{
    QByteArray bytes = writeProfileStream(profiles);
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    out << selected;
    return bytes;
}

bool readConnsPlainText(const QByteArray &data, QList<ConnInfo> &profiles, QVector<int> &selected)
{
    profiles.clear();
    selected.clear();
    StreamReader in(data);
    if (in.atEnd())
        return true;
    if (!in.readProfiles(profiles)) {
        profiles.clear();
        return false;
    }
    // A damaged selection part costs the selections, never the profiles.
    if (!in.atEnd() && !in.readInts(selected))
        selected.clear();
    return true;
}
