#include "profilefile.h"

#include "korvel_config.h"
#include "xorchaincipher.h"

#include <QtEndian>
#include <zlib.h>

namespace {

constexpr char flagCompressed = 0x01;

// Unpacks what qCompress made (a 4-byte big-endian size, then a zlib stream)
// without ever holding more than limit bytes: the size in front is only a
// claim, so the output is bounded while it is inflated.
bool boundedUncompress(const QByteArray &packed, qint64 limit, QByteArray &plain)
{
    if (packed.size() < 4)
        return false;
    const quint32 claimed = qFromBigEndian<quint32>(packed.constData());
    if (claimed > limit)
        return false;
    if (claimed == 0 && packed.size() == 4) { // qCompress of nothing
        plain.clear();
        return true;
    }
    plain.resize(int(claimed));
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData() + 4));
    stream.avail_in = uInt(packed.size() - 4);
    stream.next_out = reinterpret_cast<Bytef *>(plain.data());
    stream.avail_out = uInt(plain.size());
    const int result = inflate(&stream, Z_FINISH);
    // Z_STREAM_END with every claimed byte filled; more output than claimed
    // stops as Z_BUF_ERROR or Z_OK.
    const bool whole = result == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    if (!whole)
        plain.clear();
    return whole;
}

// The envelope's payload: the cipher unpacks nothing itself, so that the
// unpacking stays bounded.
bool openEnvelope(const QByteArray &bytes, QByteArray &plain)
{
    if (bytes.size() < 3)
        return false;
    // The cipher itself checks the version byte and warns about a wrong one.
    QByteArray sealed = bytes;
    const bool packed = sealed.at(1) & flagCompressed;
    sealed[1] = char(sealed.at(1) & ~flagCompressed);
    XorChainCipher cipher(korvel_config::profileCipherKey);
    const QByteArray payload = cipher.decrypt(sealed);
    if (cipher.lastError() != XorChainCipher::ErrorNone)
        return false;
    if (!packed) {
        plain = payload;
        return true;
    }
    return boundedUncompress(payload, maxProfileFileSize, plain);
}

} // namespace

QByteArray profileFileBytes(const QByteArray &profileStream)
{
    return XorChainCipher(korvel_config::profileCipherKey).encrypt(profileStream);
}

bool readProfileFile(const QByteArray &bytes, QList<ConnInfo> &profiles)
{
    profiles.clear();
    QByteArray plain;
    if (bytes.size() > maxProfileFileSize || !openEnvelope(bytes, plain))
        return false;
    return readProfileStream(plain, profiles);
}
