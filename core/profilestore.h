#pragma once

#include "profilestream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

class QSettings;

// What a stored "conns" value held.
enum class ConnsValue {
    Absent,     // no value, or an empty one
    Readable,   // a profile list (its selections may be missing)
    Unreadable, // does not decrypt, or its profile list does not parse
};

// Reads a "conns" value: the enciphered profile list followed by the selected
// profile of each login page. Unreadable leaves both lists empty; a readable
// list whose selection part is cut short or damaged keeps its profiles and
// has no selections.
ConnsValue decodeConns(const QByteArray &value, QList<ConnInfo> &profiles, QVector<int> &selected);

// The "conns" value of profiles and selected, enciphered with the provider's
// profile key. Never empty: even an empty list gives an envelope.
QByteArray encodeConns(const QList<ConnInfo> &profiles, const QVector<int> &selected);

// Writes "conns" = encodeConns(profiles, selected) into settings; the file
// follows when the settings object goes.
void storeProfiles(QSettings &settings, const QList<ConnInfo> &profiles,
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

// Keeps an unreadable "conns" value beside the settings file before a save can
// replace it, in iniPath + ".conns-" + 16 hexadecimal digits of the value's
// SHA-256 + ".bak", an owner-only file written once: the same bytes found again
// leave that copy alone, different bytes get a copy of their own. Returns the
// copy's path, or an empty string when it could not be written.
QString keepUnreadableConns(const QString &iniPath, const QByteArray &value);

// The profile store as a start finds it in the settings.
struct StoredProfiles
{
    QList<ConnInfo> profiles;
    QVector<int> selected;
    bool seeded = false; // the demo profiles were made: the store must be saved
};

// Reads "conns". Without a value, and unless "demoCreated" is true, seeds the
// demo profiles, both selected, and writes "demoCreated" = true into settings.
// An unreadable value is kept by keepUnreadableConns (a debug line says where)
// and gives an empty store without demo profiles.
StoredProfiles loadStoredProfiles(QSettings &settings, const QString &iniPath);
