#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVector>
#include <limits>

// One connection profile: name, service kind ("0" 1C, "1" server), 1C tariff,
// address, login, password. A field never set is a null string and stays null.
using ConnInfo = QStringList;

// The profile list in the data-stream form of the export file: the stream's
// default version and big-endian order, null strings kept apart from empty ones.
QByteArray writeProfileStream(const QList<ConnInfo> &profiles);

// Reads a profile list written by writeProfileStream; bytes after it are
// ignored. Records are taken with as many strings as they hold. Returns false
// with an empty list when the data is cut short or damaged: a count that the
// remaining bytes cannot hold, an odd string length. Empty data is the empty
// list. Nothing larger than the data itself is ever allocated. Only the
// list's first keep profiles are taken; the records after them are checked
// as strictly but neither kept nor allocated. count, when given, receives the
// number of profiles the list holds (0 when it is unreadable).
bool readProfileStream(const QByteArray &data, QList<ConnInfo> &profiles,
                       int keep = std::numeric_limits<int>::max(), int *count = nullptr);

// The plain text of the stored profile list: the profile stream, then the
// selected profile of each login page (count, then the indexes; -1 = none).
QByteArray writeConnsPlainText(const QList<ConnInfo> &profiles, const QVector<int> &selected);

// Reads what writeConnsPlainText wrote. A text that ends right after the
// profile list, or whose selection part is cut short or damaged, keeps its
// profiles and has no selections. Returns false, with both outputs empty,
// when the profile list is cut short or damaged as for readProfileStream.
// Only the list's first keep profiles are taken; the records after them are
// checked as strictly (damage there still makes the text unreadable) but
// neither kept nor allocated. count, when given, receives the number of
// profiles the list holds (0 when it is unreadable).
bool readConnsPlainText(const QByteArray &data, QList<ConnInfo> &profiles, QVector<int> &selected,
                        int keep = std::numeric_limits<int>::max(), int *count = nullptr);
