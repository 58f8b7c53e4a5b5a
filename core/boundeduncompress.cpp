#include "core/boundeduncompress.h"

#include <QtEndian>
#include <QtGlobal>
#include <climits>

#define ZLIB_CONST
#include <zlib.h>

namespace {

constexpr int lengthFieldSize = 4;
// zlib's deflate cannot expand one input byte to more than about 1032 bytes.
constexpr qint64 maxExpansion = 1032;
constexpr int minGrowth = 4096;

int firstAllocation(quint32 announced, int streamSize, int limit)
{
    const qint64 possible = qint64(streamSize) * maxExpansion + minGrowth;
    return int(qMax<qint64>(1, qMin<qint64>(qMin<qint64>(announced, possible), limit)));
}

// Inflates the zlib stream into out, which may grow up to limit bytes.
bool inflateInto(z_stream &stream, QByteArray &out, int limit)
{
    qint64 written = 0;
    for (;;) {
        if (written == out.size()) {
            if (out.size() >= limit)
                return false;
            out.resize(int(qMin<qint64>(limit, qMax<qint64>(2 * qint64(out.size()), minGrowth))));
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + written);
        stream.avail_out = uInt(out.size() - written);
        const int status = inflate(&stream, Z_NO_FLUSH);
        written = out.size() - qint64(stream.avail_out);
        if (status == Z_STREAM_END) {
            out.resize(int(written));
            return true;
        }
        // Z_BUF_ERROR with room left means the input ended before the stream.
        const bool needsRoom = status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0);
        if (!needsRoom)
            return false;
    }
}

} // namespace

bool boundedUncompress(const QByteArray &data, int maxSize, QByteArray &out)
{
    out.clear();
    if (data.size() < lengthFieldSize || maxSize < 0)
        return false;
    const quint32 announced = qFromBigEndian<quint32>(data.constData());
    if (data.size() == lengthFieldSize)
        return announced == 0; // what qCompress writes for the empty array
    if (announced > quint32(maxSize))
        return false;

    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    const int streamSize = data.size() - lengthFieldSize;
    stream.next_in = reinterpret_cast<const Bytef *>(data.constData() + lengthFieldSize);
    stream.avail_in = uInt(streamSize);
    // One byte of room past maxSize tells a stream that ends exactly there
    // from one that goes on.
    const int limit = maxSize == INT_MAX ? INT_MAX : maxSize + 1;
    out.resize(firstAllocation(announced, streamSize, limit));
    const bool ok = inflateInto(stream, out, limit) && out.size() <= maxSize;
    inflateEnd(&stream);
    if (!ok)
        out.clear();
    return ok;
}
