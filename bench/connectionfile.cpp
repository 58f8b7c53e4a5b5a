// Writing one connection file of the desktop template, beside the floor of
// QFile writing the same bytes to a new file.
#include "core/connectionfile.h"

#include "medianclock.h"
#include "core/settingsmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile fixture(QStringLiteral(KORVEL_TEST_DATA_DIR "/desktop-template.rdp"));
    SettingsMap map;
    // Silences Qt's messages for the parse and for every timed write that follows.
    qInstallMessageHandler(quiet);
    if (!fixture.open(QIODevice::ReadOnly) || !parseRdpSettings(fixture.readAll(), map))
        return 1;
    map.insert(QStringLiteral("username:s:"), QStringLiteral("KORVDEMO\\pilot"));
    map.insert(QStringLiteral("password 51:b:"), QString(2 * 250, QLatin1Char('a')));
    map.insert(QStringLiteral("full address:s:"), QStringLiteral("rdp.korvelia.example:9991"));

    // The connection files go to the temporary folder; keep them apart.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // Set before any write. Both the subject's files and the floor's files land in folder, and
    // QTemporaryDir removes that folder when it goes out of scope.
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    // The floor writes exactly the bytes that the subject's file gets.
    const QByteArray bytes = connectionFileBytes(map);

    QString written;
    int plainIndex = 0;
    QString plainPath;
    const MedianPair t = medianPair(
        301,
        [&] {
            // Each run first removes the file written by the previous run, so every timed write
            // creates a new file, as the floor's writes also do.
            QFile::remove(written);
            written = writeConnectionFile(map, QStringLiteral("Офис"));
        },
        [&] {
            QFile::remove(plainPath);
            // A new numbered name on each run, such as plain (1) and then plain (2), keeps the
            // floor creating files rather than overwriting one.
            plainPath = folder.filePath(QStringLiteral("plain (%1)").arg(++plainIndex));
            QFile file(plainPath);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        });
    // An empty path from the last subject run counts as a failure, and no figure is printed.
    if (written.isEmpty())
        return 1;
    std::printf("connection file of the desktop template: %.1f us (floor QFile write %.1f us)\n",
                t.subject / 1000.0, t.floor / 1000.0);
    return 0;
}
