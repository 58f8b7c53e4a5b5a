#pragma once

#include <QSettings>
#include <QString>

// "korvelrdp.ini" in the user's home directory.
QString settingsFilePath();

// The settings file in INI format, owner-only before anything is written into
// it: a missing file is first created empty with mode 0600, an existing one is
// marked as the settings file. QSettings replaces the file atomically and the
// replacement keeps the mode of the file it replaces, so the profiles are never
// readable by others, not even between the first write and the program's end.
// A lock file that a killed process left without its owner is cleared, so
// the write does not wait for it. Like QSettings, it writes the file when it
// is destroyed.
class SettingsFile : public QSettings
{
public:
    explicit SettingsFile(const QString &path);
};

// Writes what settings holds into its file now; false when the file could not
// be written (QSettings keeps the change in memory only and says so through
// its status, which nothing else reads).
bool writeSettings(QSettings &settings);

// Creates path as a new owner-only file holding bytes, never replacing
// anything: the bytes go to a private file beside it first, which is then
// renamed, so a crash leaves no half-written file under path. Returns false
// when path exists or the file could not be written.
bool writeNewPrivateFile(const QString &path, const QByteArray &bytes);
