/*
 * Turns base64 text into bytes through its UTF-8 form and QByteArray::fromBase64.
 */
#include "core/base64.h"

QByteArray decodeBase64Skipping(const QString &base64)
{
    return QByteArray::fromBase64(base64.toUtf8());
}
