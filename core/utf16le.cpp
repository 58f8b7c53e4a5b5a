#include "utf16le.h"

QByteArray utf16LeBytes(const QString &text)
{
    QByteArray bytes(2 * text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        *out++ = char(unit & 0xFF);
        *out++ = char(unit >> 8);
    }
    return bytes;
}

QString fromUtf16LeBytes(const char *data, int units)
{
    QString text(units, Qt::Uninitialized);
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    QChar *out = text.data();
    for (int i = 0; i < units; ++i)
        out[i] = QChar(ushort(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return text;
}
