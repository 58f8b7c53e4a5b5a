#pragma once

#include "core/profilestream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

class QSettings;

// The most profiles the list holds, and the most a load or an import takes:
// far above any user's list, and low enough that every row is made at once
// (each costs its widgets, their polish under the list's style sheet and a
// measured caption; a thousand take a few hundred milliseconds and about 20
// MiB) when a start shows the list or an import fills it.
constexpr int maxProfiles = 1000;

// What a stored "conns" value held.
enum class ConnsValue {
    Absent,     // no value, or an empty one
    Readable,   // a profile list (its selections may be missing)
    Unreadable, // does not decrypt, or its profile list does not parse
};

// Reads a "conns" value: the enciphered profile list followed by the selected
// profile of each login page. Unreadable leaves both lists empty; a readable
// list whose selection part is cut short or damaged keeps its profiles and
// has no selections. Only the first maxProfiles profiles are taken; count,
// when given, receives how many the stored list holds.
ConnsValue decodeConns(const QByteArray &value, QList<ConnInfo> &profiles, QVector<int> &selected,
                       int *count = nullptr);

// The "conns" value of profiles and selected, enciphered with the provider's
// profile key. Never empty: even an empty list gives an envelope.
QByteArray encodeConns(const QList<ConnInfo> &profiles, const QVector<int> &selected);

// Writes "conns" = encodeConns(profiles, selected) into settings; the file
// follows when the settings object is written. A stored list of more than
// maxProfiles profiles, of which a load took only a part, is written over
// only once a copy of it is kept beside the settings file (keepConnsCopy);
// when no copy can be written it stays, and a debug line says so. Returns
// whether "conns" was written.
bool storeProfiles(QSettings &settings, const QList<ConnInfo> &profiles,
                   const QVector<int> &selected);

// The two profiles seeded at the first start, both named "Demo Profile": the
// 1C one (tariff "1") and the server one (null tariff), with the provider's
// demo addresses, logins and passwords.
QList<ConnInfo> demoProfiles();

// A record holds all six fields (name, kind, tariff, address, login, password).
bool isCompleteProfile(const ConnInfo &info);

// The index into tarifNames of a 1C profile's tariff: 0 for "0" and for text
// that reads as 0, 1 for every other value, since a connection uses the
// desktop template for every tariff but 0. A record without a tariff gives 0.
int tariffIndex(const ConnInfo &info);

// The selections of a load made safe to use: padded with -1 to two entries;
// entry 0 and entry 1 become -1 unless each names a complete record of the
// stored profiles that is also a row of the list (rowCount rows, after
// merges and rejected records). Later entries are kept as they are.
QVector<int> checkedSelections(QVector<int> selected, const QList<ConnInfo> &profiles,
                               int rowCount);

// Keeps a "conns" value (an unreadable one, or a list longer than a load
// takes) beside the settings file before a save can replace it, in iniPath +
// ".conns-" + 16 hexadecimal digits of the value's SHA-256 + ".bak", an
// owner-only file written once: the same bytes found again leave that copy
// alone, different bytes get a copy of their own. Returns the copy's path, or
// an empty string when it could not be written.
QString keepConnsCopy(const QString &iniPath, const QByteArray &value);

// The profile store as a start finds it in the settings.
struct StoredProfiles
{
    QList<ConnInfo> profiles; // at most maxProfiles
    QVector<int> selected;
    bool seeded = false; // the demo profiles were made: the store must be saved
    int storedCount = 0; // how many profiles the stored list holds
    // Of a stored list longer than maxProfiles: where the whole value is kept,
    // empty when no copy could be written.
    QString fullListCopy;

    bool cut() const { return storedCount > maxProfiles; }
};

// Reads "conns". Without a value, and unless "demoCreated" is true, seeds the
// demo profiles, both selected, and writes "demoCreated" = true into settings.
// An unreadable value is kept by keepConnsCopy (a debug line says where)
// and gives an empty store without demo profiles. Of a stored list longer
// than maxProfiles only the first maxProfiles are taken, and the whole value
// is kept by keepConnsCopy (a debug line says where); from then on the list
// as loaded is the list.
StoredProfiles loadStoredProfiles(QSettings &settings, const QString &iniPath);
