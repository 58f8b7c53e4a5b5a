#include "core/lowerhex.h"

#include <QByteArray>

QString lowerHex(const unsigned char *bytes, std::size_t size)
{
    const QByteArray hex =
        QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), int(size)).toHex();
    // Through the pointer, so that no bytes give an empty string rather than
    // the null one that stands for a failed protection.
    return QString::fromLatin1(hex.constData(), hex.size());
}
