// An import that fills the profile list from empty: a click on btImport with
// an export file of maxProfiles profiles, from the click until the window has
// handled everything it posted and drawn itself again, in the window's own
// thread; against reading the same file's profiles alone (QFile and the
// cipher, no rows). Each run on a fresh window started on the ПРОФИЛИ page with
// an empty list. Meant for a real X server (bench/run starts one).
#include "core/profilefile.h"
#include "core/profilestore.h"
#include "launch.h"
#include "mainwindow/mainform.h"
#include "medianclock.h"
#include "resources/initresources.h"
#include "widgets/filedialog.h"
#include "widgets/nicelist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

QByteArray exportFile(int count)
{
    QRandomGenerator random(200);
    QList<ConnInfo> profiles;
    for (int n = 0; n < count; ++n)
        profiles << sampleProfile(n, random, QStringLiteral("abcdefghijkXYZ0123456789!%"));
    return profileFileBytes(writeProfileStream(profiles));
}

void emptyStoreOnProfilePage()
{
    const QString ini = QDir::homePath() + QStringLiteral("/korvelrdp.ini");
    QFile::remove(ini);
    QSettings settings(ini, QSettings::IniFormat);
    settings.setValue(QStringLiteral("host"), QStringLiteral("https://127.0.0.1:9/dovave/"));
    settings.setValue(QStringLiteral("tabIndex"), 2);
    settings.setValue(QStringLiteral("demoCreated"), true);
}

// One import into a fresh window: its time in nanoseconds, or -1.
qint64 importOnce(const QString &file)
{
    emptyStoreOnProfilePage();
    MainForm window(0, nullptr);
    QApplication::processEvents();
    auto *button = window.findChild<QPushButton *>(QStringLiteral("btImport"));
    auto *list = window.findChild<NiceList *>(QStringLiteral("niceList"));
    FileDialog::setNextFileNameForTests(file);
    QElapsedTimer timer;
    timer.start();
    button->click();
    QApplication::sendPostedEvents();
    window.repaint();
    const qint64 elapsed = timer.nsecsElapsed();
    return list->itemCount() == maxProfiles ? elapsed : -1;
}

qint64 readOnce(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QList<ConnInfo> profiles;
    readProfileFile(file.read(maxProfileFileSize + 1), profiles, maxProfiles);
    return profiles.size() == maxProfiles ? timer.nsecsElapsed() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initResources();
    qInstallMessageHandler(quiet);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("profiles"));
    QFile file(path);
    const QByteArray bytes = exportFile(maxProfiles);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    file.close();
    const int runs = 5;
    std::vector<qint64> imports, reads;
    for (int i = 0; i < runs + 1; ++i) {
        const qint64 imported = importOnce(path);
        const qint64 read = readOnce(path);
        if (imported < 0 || read < 0) {
            std::fprintf(stderr, "an import failed\n");
            return 1;
        }
        if (i > 0) {
            imports.push_back(imported);
            reads.push_back(read);
        }
    }
    const double ms = median(imports) / 1e6;
    std::printf("import of %d profiles into an empty list on its page: %.1f ms of the window's "
                "thread (target <= 1000 ms %s; ratio %.1f vs reading the file's profiles alone, "
                "%.1f ms)\n",
                maxProfiles, ms, ms <= 1000 ? "PASS" : "FAIL", median(imports) / median(reads),
                median(reads) / 1e6);
    return 0;
}
