#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// A Remote Desktop settings template: key = a line up to and including its
// second colon ("full address:s:"), value = the rest of the line. Sorted by
// key; a connection file is written in this order.
using SettingsMap = QMap<QString, QString>;

// Reads a Remote Desktop settings text into outMap.
//
// FF FE at the start means UTF-16 little-endian, anything else UTF-8 up to
// the first 0 byte. CR, LF, CR LF and LF CR each end one line; CR CR and
// LF LF end two. Keys are kept as written; a later line with the same key
// wins. A line with fewer than two colons (an empty line included) has no
// key and adds nothing; neither does text after the last line end.
//
// Returns true when outMap holds at least one entry afterwards. A text of
// two bytes or fewer returns false and leaves outMap as it was.
bool parseRdpSettings(const QByteArray &data, SettingsMap &outMap);
