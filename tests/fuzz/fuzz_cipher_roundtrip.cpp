// encrypt then decrypt in every mode gives the input back; one damaged byte
// gives a clear result, and an integrity check that cannot miss it does not.
//
// Input: one byte of modes (compression = byte % 3, protection = byte / 3 % 3),
// two bytes of the damaged position, one byte XORed into it, then the data.
#include "fuzzcheck.h"
#include "core/xorchaincipher.h"

FUZZ_SILENCE_QT

namespace {
constexpr quint64 key = 0x0123456789ABCDEFull;
constexpr int headerSize = 4;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < headerSize)
        return 0;
    const int compression = data[0] % 3;
    const int protection = data[0] / 3 % 3;
    const int position = (data[1] << 8) | data[2];
    const char flip = char(data[3] ? data[3] : 0x01);
    const QByteArray plain = fuzzBytes(data + headerSize, size - headerSize);

    XorChainCipher cipher(key);
    cipher.setCompressionMode(compression);
    cipher.setProtectionMode(protection);
    QByteArray envelope = cipher.encrypt(plain);
    FUZZ_CHECK(cipher.lastError() == XorChainCipher::ErrorNone);
    FUZZ_CHECK(cipher.decrypt(envelope) == plain);
    FUZZ_CHECK(cipher.lastError() == XorChainCipher::ErrorNone);

    const int at = position % envelope.size();
    envelope[at] = char(envelope[at] ^ flip);
    const QByteArray damaged = cipher.decrypt(envelope);
    const int error = cipher.lastError();
    FUZZ_CHECK(damaged.size() <= XorChainCipher::maxExpandedSize);
    if (error != XorChainCipher::ErrorNone)
        FUZZ_CHECK(damaged.isEmpty());
    if (at == 0) {
        FUZZ_CHECK(error == XorChainCipher::ErrorUnknownVersion);
        return 0;
    }
    // A damaged block byte changes two neighbouring plain bytes by the same
    // value. SHA-1 sees every such change; CRC-16 sees every change of at
    // most 16 bits within the data it covers, so only the pair made of the
    // checksum's low byte and the first payload byte can slip through.
    const int blockIndex = at - 2;
    if (blockIndex >= 0 && protection == XorChainCipher::ProtectionHash)
        FUZZ_CHECK(error == XorChainCipher::ErrorIntegrityFailed);
    if (blockIndex >= 0 && blockIndex != 2 && protection == XorChainCipher::ProtectionChecksum)
        FUZZ_CHECK(error == XorChainCipher::ErrorIntegrityFailed);
    return 0;
}
