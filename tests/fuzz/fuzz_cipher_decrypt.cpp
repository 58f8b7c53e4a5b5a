// Cipher envelopes from the settings file or an import file: any bytes give
// a clear result within the expansion bound, and whatever decrypts is
// written and read back unchanged, by the cipher and by its two users, the
// stored "conns" value and the export file.
#include "fuzzcheck.h"
#include "korvel_config.h"
#include "core/profilefile.h"
#include "core/profilestore.h"
#include "sameprofiles.h"
#include "core/xorchaincipher.h"

FUZZ_SILENCE_QT

namespace {

void checkConnsValue(const QByteArray &value)
{
    QList<ConnInfo> profiles;
    QVector<int> selected;
    const ConnsValue read = decodeConns(value, profiles, selected);
    if (read != ConnsValue::Readable) {
        FUZZ_CHECK(profiles.isEmpty() && selected.isEmpty());
        return;
    }
    QList<ConnInfo> again;
    QVector<int> againSelected;
    FUZZ_CHECK(decodeConns(encodeConns(profiles, selected), again, againSelected) ==
               ConnsValue::Readable);
    FUZZ_CHECK(sameProfiles(again, profiles) && againSelected == selected);
}

void checkExportFile(const QByteArray &bytes)
{
    QList<ConnInfo> profiles{ConnInfo{QStringLiteral("left over")}};
    if (!readProfileFile(bytes, profiles)) {
        FUZZ_CHECK(profiles.isEmpty());
        return;
    }
    QList<ConnInfo> again;
    FUZZ_CHECK(readProfileFile(profileFileBytes(writeProfileStream(profiles)), again));
    FUZZ_CHECK(sameProfiles(again, profiles));
}

} // namespace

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

    checkConnsValue(envelope);
    checkExportFile(envelope);
    return 0;
}
