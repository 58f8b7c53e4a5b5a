/*
 * Encodes the password as UTF-16 little-endian, protects those bytes and returns their hexadecimal
 * text, or a null string when the protection fails.
 */
#include "core/passwordprotection.h"

#include "platform/dataprotection.h"
#include "core/lowerhex.h"
#include "core/utf16le.h"

#include <QByteArray>
#include <QDebug>

QString protectPassword(const QString &password)
{
    QByteArray plain = utf16LeBytes(password);
    const dataprotection::Result result = dataprotection::protectData(
        reinterpret_cast<const unsigned char *>(plain.constData()), std::size_t(plain.size()));
    // Overwrites the plain UTF-16 bytes before either return, so they are cleared on failure too.
    plain.fill('\0');
    if (!result.ok) {
        qDebug() << "CryptProtectData failed" << result.error;
        return QString();
    }
    return lowerHex(result.bytes.data(), result.bytes.size());
}
