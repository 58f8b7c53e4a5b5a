/*
 * Wraps the system open and save dialogs behind a one-shot test seam. setNextFileNameForTests arms
 * a shared state. The next call of either dialog function disarms it, records its caption and
 * returns the prepared name instead of showing a dialog.
 */
#include "widgets/filedialog.h"

#include <QFileDialog>

namespace {

struct Seam
{
    bool armed = false;
    QString nextName;
    QString lastCaption;
};

Seam &seam()
{
    // Built on first use; one state serves both dialogs and the test helpers.
    static Seam state;
    return state;
}

// Takes the prepared answer, when a test prepared one.
bool takeNextName(const QString &caption, QString &name)
{
    Seam &s = seam();
    if (!s.armed)
        return false;
    s.armed = false;
    s.lastCaption = caption;
    name = s.nextName;
    return true;
}

} // namespace

namespace FileDialog {

QString getSaveFileName(QWidget *parent, const QString &caption)
{
    QString name;
    if (takeNextName(caption, name))
        return name;
    return QFileDialog::getSaveFileName(parent, caption);
}

QString getOpenFileName(QWidget *parent, const QString &caption)
{
    QString name;
    if (takeNextName(caption, name))
        return name;
    return QFileDialog::getOpenFileName(parent, caption);
}

void setNextFileNameForTests(const QString &name)
{
    seam().armed = true;
    seam().nextName = name;
}

QString lastCaptionForTests()
{
    return seam().lastCaption;
}

} // namespace FileDialog
