/*
 * Converts QString code units to and from little-endian byte pairs with Qt's endian helpers,
 * copying each unit unchanged.
 */
#include "core/utf16le.h"

#include <QtEndian>

QByteArray utf16LeBytes(const QString &text)
{
    QByteArray bytes(2 * text.size(), Qt::Uninitialized);
    qToLittleEndian<ushort>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

QString fromUtf16LeBytes(const char *data, int units)
{
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<ushort>(data, units, text.data());
    return text;
}
