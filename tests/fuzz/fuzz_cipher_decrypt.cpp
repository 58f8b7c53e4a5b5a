// Cipher envelopes from the settings file or an import file: any bytes give
// a clear result within the expansion bound, and whatever decrypts is
// written and read back unchanged.
#include "fuzzcheck.h"
#include "korvel_config.h"
#include "xorchaincipher.h"

FUZZ_SILENCE_QT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray envelope = fuzzBytes(data, size);
    XorChainCipher cipher(korvel_config::profileCipherKey);
    const QByteArray plain = cipher.decrypt(envelope);
    const int error = cipher.lastError();
    FUZZ_CHECK(error >= 0 && error <= 3 && error != XorChainCipher::ErrorNoKeySet);
    FUZZ_CHECK(plain.size() <= XorChainCipher::maxExpandedSize);
    if (error != XorChainCipher::ErrorNone)
        FUZZ_CHECK(plain.isEmpty());
    if (envelope.size() >= 3 && envelope.at(0) != 0x03)
        FUZZ_CHECK(error == XorChainCipher::ErrorUnknownVersion);

    XorChainCipher writer(korvel_config::profileCipherKey);
    const QByteArray again = writer.encrypt(plain);
    XorChainCipher reader(korvel_config::profileCipherKey);
    FUZZ_CHECK(reader.decrypt(again) == plain);
    FUZZ_CHECK(reader.lastError() == XorChainCipher::ErrorNone);
    return 0;
}
