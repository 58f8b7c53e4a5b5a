#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// The envelope of the stored profile list and of profile export files.
//
// Envelope: 0x03, a flags byte (0x01 compressed payload, 0x02 CRC-16 before
// the payload, 0x04 SHA-1 before the payload), then the enciphered block.
// Block: one random byte, the integrity data, the payload. Each block byte is
// XORed with key byte (i mod 8), least significant first, and with the
// previous enciphered byte, so equal inputs give different envelopes.
//
// A plain value: make one on the stack, call encrypt or decrypt, drop it.
class XorChainCipher
{
public:
    enum CompressionMode {
        CompressionAuto = 0, // keep the compressed form only when it is shorter
        CompressionAlways = 1,
        CompressionNever = 2,
    };
    enum ProtectionMode {
        ProtectionNone = 0,
        ProtectionChecksum = 1, // CRC-16 (ISO 3309)
        ProtectionHash = 2,     // SHA-1
    };
    enum Error {
        ErrorNone = 0,
        ErrorNoKeySet = 1,
        ErrorUnknownVersion = 2, // not an envelope
        ErrorIntegrityFailed = 3,
    };

    // The largest payload that decrypt expands. Profile lists are a few
    // hundred bytes per profile, so 16 MiB holds tens of thousands of them,
    // far more than anyone keeps, while a crafted envelope can never make
    // decrypt allocate more than this. encrypt stores a larger input
    // uncompressed, so every envelope it writes can be read back.
    static constexpr int maxExpandedSize = 16 * 1024 * 1024;

    // Seeds the run-time random generator, whose low byte starts each block.
    explicit XorChainCipher(quint64 key);

    // The envelope of plain; empty on failure.
    QByteArray encrypt(const QByteArray &plain);
    // The data inside envelope; empty on failure and for an envelope of
    // empty data (lastError tells them apart, except for an envelope shorter
    // than three bytes, which leaves it unchanged). A compressed payload that
    // cannot be expanded within maxExpandedSize is empty with no error, like
    // any other payload that does not expand.
    QByteArray decrypt(const QByteArray &envelope);
    // decrypt, also telling whether the envelope is marked packed and its
    // payload does not expand (then the result is empty with no error), so
    // that a reader can refuse a damaged packed payload where an empty one
    // would pass as valid data.
    QByteArray decrypt(const QByteArray &envelope, bool &packedUnexpanded);

    int compressionMode() const { return mCompressionMode; }
    void setCompressionMode(int mode) { mCompressionMode = mode; }
    int protectionMode() const { return mProtectionMode; }
    void setProtectionMode(int mode) { mProtectionMode = mode; }
    int lastError() const { return mLastError; }

private:
    void makeKeyBytes();

    quint64 mKey;
    QVector<char> mKeyBytes;
    int mCompressionMode = CompressionAuto;
    int mProtectionMode = ProtectionChecksum;
    int mLastError = ErrorNone;
};
