#include "profilefile.h"

#include "boundeduncompress.h"
#include "connectionfile.h"
#include "korvel_config.h"
#include "xorchaincipher.h"

namespace {

constexpr char flagCompressed = 0x01;

// The envelope's payload. The packed flag is taken off before the cipher sees
// it and the payload is unpacked here, so that a damaged packed payload counts
// as unreadable rather than as an empty list.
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

bool isImportableProfile(const ConnInfo &info)
{
    // Name, address, login; a short record is checked as far as it goes.
    for (const int field : {0, 3, 4})
        if (!isConnectionFileText(info.value(field)))
            return false;
    return true;
}
