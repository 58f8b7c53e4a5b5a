#pragma once

#include "core/settingsmap.h"

#include <QByteArray>
#include <QString>

// True when text can stand inside one line of a connection file: it holds no
// character that a reader could take as the end of a line or of a string,
// that is no C0 control (U+0000 to U+001F, tab included), no DEL and none of
// U+0085, U+2028 and U+2029.
bool isConnectionFileText(const QString &text);

// The text of a connection file: for each entry in key order the key, the
// value and CR LF.
QString connectionFileText(const SettingsMap &settings);

// The file's bytes: FF FE, then the text as UTF-16 little-endian.
QByteArray connectionFileBytes(const SettingsMap &settings);

// A name for a new connection file: "base (number)", where base is name with
// each of < > : " / \ | ? * and each control character (U+0000 to U+001F)
// made a blank and the white space simplified, or "korvel_session_id" when
// name is empty. A base too long for the file system's limit on a name (255
// bytes in its encoding, number included) is cut at a character boundary.
// The number comes from the run-time generator seeded with the current
// second, so two calls in the same second give the same name.
QString makeRdpFileName(const QString &name);

// Writes the connection file of settings into a new file in the temporary
// folder, named by makeRdpFileName(profileName). The file is created
// exclusively (an existing file or a symbolic link at the path is never
// opened) and readable by its owner only. A taken name is replaced by another
// random number, a bounded number of times. Returns the path, or a null
// string when no file could be created and written. A key or value that
// fails isConnectionFileText would add lines of its own to the file: such a
// map is refused with one debug line, before any file is made.
QString writeConnectionFile(const SettingsMap &settings, const QString &profileName);

// Writes the connection file and starts "mstsc.exe" detached with its path as
// the only argument. Returns the result of the start; false without starting
// anything when the file could not be written. The file of a failed start is
// removed, since nothing will read it; the file of a start stays for the
// client.
bool launchRemoteDesktop(const SettingsMap &settings, const QString &profileName);
