#include "core/settingsmap.h"

#include "core/utf16le.h"

#include <QDebug>

namespace {

bool isLineEnd(ushort c)
{
    return c == '\r' || c == '\n';
}

} // namespace

bool parseRdpSettings(const QByteArray &data, SettingsMap &outMap)
{
    if (data.size() <= 2)
        return false;

    QString text;
    if (uchar(data[0]) == 0xFF && uchar(data[1]) == 0xFE) {
        qDebug() << "UTF-16";
        // The code units after the mark; an odd last byte is dropped.
        text = fromUtf16LeBytes(data.constData() + 2, (data.size() - 2) / 2);
    } else {
        qDebug() << "UTF-8";
        text = QString::fromUtf8(data.constData(), int(qstrnlen(data.constData(), data.size())));
    }

    outMap.clear();
    const ushort *units = text.utf16();
    const int size = text.size();
    int lineStart = 0;
    int colons = 0;
    int secondColon = -1;
    for (int i = 0; i < size; ++i) {
        const ushort c = units[i];
        if (c == ':') {
            if (++colons == 2)
                secondColon = i;
            continue;
        }
        if (!isLineEnd(c))
            continue;
        if (secondColon >= 0) {
            // Templates are mostly written in key order: the end is the usual place.
            outMap.insert(outMap.constEnd(), text.mid(lineStart, secondColon + 1 - lineStart),
                          text.mid(secondColon + 1, i - secondColon - 1));
        }
        // CR LF and LF CR are one line end; CR CR and LF LF are two.
        if (i + 1 < size && isLineEnd(units[i + 1]) && units[i + 1] != c)
            ++i;
        lineStart = i + 1;
        colons = 0;
        secondColon = -1;
    }

    qDebug() << "RDP file were parsed" << outMap.size();
    return !outMap.isEmpty();
}
