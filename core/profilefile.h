#pragma once

#include "core/profilestream.h"

#include <QByteArray>
#include <QList>

// The profile export file: the cipher envelope (key profileCipherKey) around
// one profile stream of all profiles, without selections.

// The largest export file read, and the largest profile stream unpacked from
// one. A thousand profiles take about 200 KB.
constexpr qint64 maxProfileFileSize = 16 * 1024 * 1024;

// The file's bytes for a profile stream.
QByteArray profileFileBytes(const QByteArray &profileStream);

// Reads an export file's bytes. Returns false with an empty list when they
// are not an envelope of this key, fail its check, unpack to more than
// maxProfileFileSize or hold a damaged stream; the stream is read by
// readProfileStream, so nothing larger than the data is allocated. keep and
// count are readProfileStream's: only the first keep profiles are taken, and
// count receives how many the file holds.
bool readProfileFile(const QByteArray &bytes, QList<ConnInfo> &profiles,
                     int keep = std::numeric_limits<int>::max(), int *count = nullptr);

// Whether an imported record may join the list: its name, address and login
// (the fields that reach a connection file or its name) pass
// isConnectionFileText. The password is kept as typed: it reaches the file
// only in its protected, hexadecimal form.
bool isImportableProfile(const ConnInfo &info);
