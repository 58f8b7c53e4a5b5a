#include "core/profilestream.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <limits>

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

    // A string's length, checked against the bytes left; a null string has
    // no bytes and sets isNull.
    bool readStringLength(quint32 &bytes, bool &isNull)
    {
        if (!readUInt32(bytes))
            return false;
        isNull = bytes == 0xFFFFFFFFu;
        if (isNull)
            return true;
        return bytes % 2 == 0 && bytes <= quint32(mSize - mPos);
    }

    bool readString(QString &text)
    {
        quint32 bytes = 0;
        bool isNull = false;
        if (!readStringLength(bytes, isNull))
            return false;
        if (isNull) {
            text = QString();
            return true;
        }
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

    bool skipString()
    {
        quint32 bytes = 0;
        bool isNull = false;
        if (!readStringLength(bytes, isNull))
            return false;
        if (!isNull)
            mPos += int(bytes);
        return true;
    }

    // One record of count strings, kept in info or, without info, only checked.
    bool readRecord(ConnInfo *info)
    {
        quint32 strings = 0;
        if (!readCount(strings, 4))
            return false;
        for (quint32 j = 0; j < strings; ++j) {
            if (!info) {
                if (!skipString())
                    return false;
                continue;
            }
            QString text;
            if (!readString(text))
                return false;
            info->append(text);
        }
        return true;
    }

    // The list's first keep records go into profiles; the rest are checked as
    // strictly, so that damage anywhere still makes the list unreadable.
    bool readProfiles(QList<ConnInfo> &profiles, int keep, quint32 &count)
    {
        if (!readCount(count, 4))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (keep <= 0 || i >= quint32(keep)) {
                if (!readRecord(nullptr))
                    return false;
                continue;
            }
            ConnInfo info;
            if (!readRecord(&info))
                return false;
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

// Both forms of the stream: the profile list, and for the stored form
// (selected given) the selections after it.
bool readEitherForm(const QByteArray &data, QList<ConnInfo> &profiles, QVector<int> *selected,
                    int keep, int *count)
{
    profiles.clear();
    if (selected)
        selected->clear();
    if (count)
        *count = 0;
    StreamReader in(data);
    if (in.atEnd())
        return true;
    quint32 total = 0;
    if (!in.readProfiles(profiles, keep, total)) {
        profiles.clear();
        return false;
    }
    // Fits: each record takes at least four of the data's bytes.
    if (count)
        *count = int(total);
    // A damaged selection part costs the selections, never the profiles.
    if (selected && !in.atEnd() && !in.readInts(*selected))
        selected->clear();
    return true;
}

} // namespace

QByteArray writeProfileStream(const QList<ConnInfo> &profiles)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << profiles;
    return bytes;
}

bool readProfileStream(const QByteArray &data, QList<ConnInfo> &profiles, int keep, int *count)
{
    return readEitherForm(data, profiles, nullptr, keep, count);
}

QByteArray writeConnsPlainText(const QList<ConnInfo> &profiles, const QVector<int> &selected)
{
    QByteArray bytes = writeProfileStream(profiles);
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    out << selected;
    return bytes;
}

bool readConnsPlainText(const QByteArray &data, QList<ConnInfo> &profiles, QVector<int> &selected,
                        int keep, int *count)
{
    return readEitherForm(data, profiles, &selected, keep, count);
}
