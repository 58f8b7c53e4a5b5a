#pragma once

#include <QByteArray>
#include <QString>

// UTF-16 little-endian bytes of text, two per code unit, whatever the host's
// byte order; no byte-order mark, no terminating 0.
QByteArray utf16LeBytes(const QString &text);

// The reverse for units code units at data.
QString fromUtf16LeBytes(const char *data, int units);
