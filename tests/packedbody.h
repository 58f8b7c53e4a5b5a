#pragma once
// A configuration body that inflates far beyond its packed size, for the
// download's bounds (tests and the memory bench).
#include <QByteArray>
#include <QtGlobal>
#include <zlib.h>

// head followed by padding blanks (JSON allows them after the root), packed
// by zlib: windowBits 31 gives the gzip framing, 15 the zlib stream that HTTP
// calls "deflate". The blanks are fed in pieces: the packed form stays small.
inline QByteArray packedBody(const QByteArray &head, qint64 padding, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out;
    auto feed = [&](const QByteArray &in, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        stream.avail_in = uInt(in.size());
        char buffer[64 * 1024];
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    const QByteArray blanks(1 << 20, ' ');
    for (qint64 left = padding; left > 0; left -= blanks.size())
        feed(blanks.left(int(qMin<qint64>(left, blanks.size()))), Z_NO_FLUSH);
    feed(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    return out;
}
