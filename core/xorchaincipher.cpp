/*
 * Builds and opens the chained XOR envelope. encrypt optionally compresses the input, puts a
 * CRC-16 or SHA-1 of the payload before it, and enciphers everything from the random byte on.
 * decrypt undoes the chain, checks that integrity data, and expands a compressed payload within
 * maxExpandedSize. Both use the eight key bytes the constructor derives from the key, and both
 * record their outcome in mLastError, except decrypt on an envelope shorter than three bytes.
 */
#include "core/xorchaincipher.h"

#include "core/boundeduncompress.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtDebug>

namespace {

constexpr char envelopeVersion = 0x03;
constexpr char flagCompressed = 0x01;
constexpr char flagChecksum = 0x02;
constexpr char flagHash = 0x04;
constexpr int checksumSize = 2;
constexpr int hashSize = 20;

quint16 checksum(const char *data, int size)
{
    return qChecksum(data, uint(size), Qt::ChecksumIso3309);
}

} // namespace

// Seeds qrand from the low 16 bits of the current time in milliseconds; each encrypt draws one
// byte from it.
XorChainCipher::XorChainCipher(quint64 key) : mKey(key)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QDateTime::currentMSecsSinceEpoch() & 0xFFFF));
    QT_WARNING_POP
    makeKeyBytes();
}

// Key 0x0102030405060708 gives bytes 08 07 06 05 04 03 02 01, so block byte i uses byte i & 7.
void XorChainCipher::makeKeyBytes()
{
    mKeyBytes.clear();
    mKeyBytes.resize(8);
    for (int i = 0; i < 8; ++i)
        mKeyBytes[i] = char((mKey >> (8 * i)) & 0xFF);
}

QByteArray XorChainCipher::encrypt(const QByteArray &plain)
{
    if (mKeyBytes.isEmpty()) {
        qWarning("No key set.");
        mLastError = ErrorNoKeySet;
        return QByteArray();
    }

    QByteArray payload = plain;
    char flags = 0;
    // decrypt would refuse to expand more than the bound: store such input.
    const int mode = plain.size() <= maxExpandedSize ? mCompressionMode : CompressionNever;
    if (mode == CompressionAlways) {
        payload = qCompress(payload, 9);
        flags |= flagCompressed;
    } else if (mode == CompressionAuto) {
        const QByteArray candidate = qCompress(payload, 9);
        // qCompress adds a four-byte size header, so short inputs rarely shrink and are then
        // stored plain.
        if (candidate.size() < payload.size()) {
            payload = candidate;
            flags |= flagCompressed;
        }
    }

    QByteArray integrity;
    if (mProtectionMode == ProtectionChecksum) {
        flags |= flagChecksum;
        const quint16 sum = checksum(payload.constData(), payload.size());
        // High byte first: a sum of 0x1234 is stored as 12 34.
        integrity.append(char(sum >> 8)).append(char(sum & 0xFF));
    } else if (mProtectionMode == ProtectionHash) {
        flags |= flagHash;
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    }

    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const char random = char(qrand() & 0xFF);
    QT_WARNING_POP

    QByteArray envelope;
    envelope.reserve(3 + integrity.size() + payload.size());
    envelope.append(envelopeVersion).append(flags).append(random).append(integrity).append(payload);

    // Chain from the random byte on: c[i] = p[i] ^ k[i mod 8] ^ c[i - 1].
    char *block = envelope.data() + 2;
    const int size = envelope.size() - 2;
    const char *key = mKeyBytes.constData();
    char previous = 0;
    for (int i = 0; i < size; ++i) {
        // The random byte r becomes r ^ k0, and the next byte p becomes p ^ k1 ^ (r ^ k0), so a
        // new random byte changes every later byte.
        previous = char(block[i] ^ key[i & 7] ^ previous);
        block[i] = previous;
    }

    mLastError = ErrorNone;
    return envelope;
}

QByteArray XorChainCipher::decrypt(const QByteArray &envelope)
{
    bool packedUnexpanded = false;
    return decrypt(envelope, packedUnexpanded);
}

QByteArray XorChainCipher::decrypt(const QByteArray &envelope, bool &packedUnexpanded)
{
    packedUnexpanded = false;
    if (mKeyBytes.isEmpty()) {
        qWarning("No key set.");
        mLastError = ErrorNoKeySet;
        return QByteArray();
    }
    // Too short for version, flags and random byte; lastError keeps its previous value.
    if (envelope.size() < 3)
        return QByteArray();
    if (envelope.at(0) != envelopeVersion) {
        mLastError = ErrorUnknownVersion;
        qWarning("Invalid version or not a cyphertext.");
        return QByteArray();
    }

    const char flags = envelope.at(1);
    QByteArray block = envelope.mid(2);
    char *data = block.data();
    const char *key = mKeyBytes.constData();
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        const char enciphered = data[i];
        // previous holds the enciphered byte, because encrypt chained each byte on its own output.
        data[i] = char(enciphered ^ key[i & 7] ^ previous);
        previous = enciphered;
    }

    int offset = 1; // the random byte
    // encrypt sets at most one of the two flags; with both set, only the checksum is tested.
    if (flags & flagChecksum) {
        if (block.size() - offset < checksumSize) {
            mLastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const quint16 stored = quint16((uchar(data[offset]) << 8) | uchar(data[offset + 1]));
        offset += checksumSize;
        // The sum covers only the payload after it, the same bytes that encrypt summed.
        if (stored != checksum(data + offset, block.size() - offset)) {
            mLastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (flags & flagHash) {
        if (block.size() - offset < hashSize) {
            mLastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = block.mid(offset, hashSize);
        offset += hashSize;
        const QByteArray actual =
            QCryptographicHash::hash(QByteArray::fromRawData(data + offset, block.size() - offset),
                                     QCryptographicHash::Sha1);
        if (stored != actual) {
            mLastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    }

    QByteArray result = block.mid(offset);
    if (flags & flagCompressed) {
        QByteArray expanded;
        // A payload marked compressed that does not expand within the bound is reported through
        // packedUnexpanded, while lastError still ends as ErrorNone.
        packedUnexpanded = !boundedUncompress(result, maxExpandedSize, expanded);
        result = expanded;
    }
    mLastError = ErrorNone;
    return result;
}
