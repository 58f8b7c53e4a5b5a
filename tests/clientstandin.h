#pragma once

// A recording stand-in for the Remote Desktop client: a "mstsc.exe" script in
// a folder of the test, put first on PATH. Each start writes its argument
// count, its first argument and a copy of the file that argument names next
// to itself, then marks the run done.
#include "corefiles.h"

#include <QFile>
#include <QString>

class ClientStandIn
{
public:
    // Writes the script into folder; ok() tells whether that worked.
    explicit ClientStandIn(const QString &folder) : mRecord(folder + QStringLiteral("/record"))
    {
        const QString script = folder + QStringLiteral("/mstsc.exe");
        const QByteArray body = "#!/bin/sh\n"
                                "out='" +
                                QFile::encodeName(mRecord) +
                                "'\n"
                                "printf '%s' \"$#\" > \"$out.argc\"\n"
                                "printf '%s' \"$1\" > \"$out.arg1\"\n"
                                "cp -- \"$1\" \"$out.file\"\n"
                                "touch \"$out.done\"\n";
        mOk = writeFile(script, body) &&
              QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool ok() const { return mOk; }

    // The base name of the record files: ".argc", ".arg1", ".file", ".done".
    QString record() const { return mRecord; }
    QString recordFile(const char *suffix) const { return mRecord + QLatin1String(suffix); }

    bool done() const { return QFile::exists(recordFile(".done")); }

    // Forgets an earlier run, so that done() waits for the next one.
    void reset() const
    {
        for (const char *suffix : {".argc", ".arg1", ".file", ".done"})
            QFile::remove(recordFile(suffix));
    }

private:
    QString mRecord;
    bool mOk = false;
};

// Puts a folder first on PATH while it lives, or PATH = only that folder.
class PathGuard
{
public:
    enum Mode { Prepend, Only };

    PathGuard(const QString &folder, Mode mode = Prepend) : mSaved(qgetenv("PATH"))
    {
        const QByteArray first = QFile::encodeName(folder);
        qputenv("PATH", mode == Only ? first : first + ':' + mSaved);
    }
    ~PathGuard() { qputenv("PATH", mSaved); }

private:
    QByteArray mSaved;
};
