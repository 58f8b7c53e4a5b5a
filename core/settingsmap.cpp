#include "settingsmap.h"

#include "utf16le.h"

#include <QDebug>

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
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
        const int end = data.indexOf('\0');
        text = QString::fromUtf8(data.constData(), end < 0 ? data.size() : end);
    }

    outMap.clear();
    const int size = text.size();
    int lineStart = 0;
    int colons = 0;
    int secondColon = -1;
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(':')) {
            if (++colons == 2)
                secondColon = i;
            continue;
        }
        if (!isLineEnd(c))
            continue;
        if (secondColon >= 0) {
            outMap.insert(text.mid(lineStart, secondColon + 1 - lineStart),
                          text.mid(secondColon + 1, i - secondColon - 1));
        }
        // CR LF and LF CR are one line end; CR CR and LF LF are two.
        if (i + 1 < size && isLineEnd(text.at(i + 1)) && text.at(i + 1) != c)
            ++i;
        lineStart = i + 1;
        colons = 0;
        secondColon = -1;
    }

    qDebug() << "RDP file were parsed" << outMap.size();
    return !outMap.isEmpty();
}
