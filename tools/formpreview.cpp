// The five Designer forms as a form designer's preview shows them: each loaded
// with QUiLoader and the bundle (a custom widget stands in as the class it
// extends), drawn and saved as a picture, the main window's form once for
// each of its three pages:
// korvel_formpreview <folder>
// Runs under any platform plug-in (QT_QPA_PLATFORM=offscreen will do).
#include "resources/initresources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopedPointer>
#include <QStackedWidget>
#include <QUiLoader>
#include <cstdio>

namespace {

bool save(QWidget *form, const QString &path)
{
    const bool saved = form->grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

bool preview(const QString &formsDir, const QString &name, const QString &folder)
{
    QFile file(formsDir + QLatin1Char('/') + name + QStringLiteral(".ui"));
    QUiLoader loader;
    QScopedPointer<QWidget> form(file.open(QIODevice::ReadOnly) ? loader.load(&file) : nullptr);
    if (!form) {
        std::printf("FAILED %s: %s\n", qPrintable(name), qPrintable(loader.errorString()));
        return false;
    }
    form->show();
    QApplication::processEvents();
    auto *pages = form->findChild<QStackedWidget *>();
    if (!pages)
        return save(form.data(), QStringLiteral("%1/%2.png").arg(folder, name));
    bool ok = true;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        ok &= save(form.data(), QStringLiteral("%1/%2.page%3.png").arg(folder, name).arg(page));
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    initResources();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = true;
    for (const char *name : {"mainform", "manualsform", "anonform", "dbinput", "dbformconfirm"})
        ok &= preview(QStringLiteral(KORVEL_FORMS_DIR), QLatin1String(name), folder);
    return ok ? 0 : 1;
}
