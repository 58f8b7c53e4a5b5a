#include "core/profilefile.h"

#include "core/connectionfile.h"
#include "core/globals.h"
#include "core/xorchaincipher.h"
#include "korvel_config.h"

namespace {

static_assert(maxProfileFileSize == XorChainCipher::maxExpandedSize,
              "an export file unpacks within the cipher's own bound");

// The envelope's payload. A packed payload that does not expand counts as
// unreadable rather than as an empty list.
bool openEnvelope(const QByteArray &bytes, QByteArray &plain)
{
    // Too short to be an envelope: the cipher leaves its error unset.
    if (bytes.size() < 3)
        return false;
    XorChainCipher cipher(korvel_config::profileCipherKey);
    bool packedUnexpanded = false;
    plain = cipher.decrypt(bytes, packedUnexpanded);
    return cipher.lastError() == XorChainCipher::ErrorNone && !packedUnexpanded;
}

} // namespace

QByteArray profileFileBytes(const QByteArray &profileStream)
{
    return XorChainCipher(korvel_config::profileCipherKey).encrypt(profileStream);
}

bool readProfileFile(const QByteArray &bytes, QList<ConnInfo> &profiles, int keep, int *count)
{
    profiles.clear();
    if (count)
        *count = 0;
    QByteArray plain;
    if (bytes.size() > maxProfileFileSize || !openEnvelope(bytes, plain))
        return false;
    return readProfileStream(plain, profiles, keep, count);
}

bool isImportableProfile(const ConnInfo &info)
{
    // Name, address, login; a short record is checked as far as it goes.
    for (const int field : {ProfileField::Name, ProfileField::Address, ProfileField::Login})
        if (!isConnectionFileText(info.value(field)))
            return false;
    return true;
}
