// The profile page: editing, deleting, creating, connecting with and moving
// profiles, with the selected profile of each login page kept on its row;
// export to and import from enciphered profile files.
#include "core/globals.h"
#include "core/profilefile.h"
#include "core/profilestore.h"
#include "core/settingsfile.h"
#include "mainwindow/mainform.h"
#include "ui_mainform.h"
#include "widgets/anonform.h"
#include "widgets/dbformconfirm.h"
#include "widgets/dbinput.h"
#include "widgets/filedialog.h"
#include "widgets/nicelist.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr int deleteAction = 0;
constexpr int editAction = 1;
// Selections exist for the two login pages only: entry 0 1C, entry 1 server.
constexpr int loginPages = 2;

// The new value of a selection when the row at dragged moved to hovered; the
// text tells the debug line, empty for the moved row itself.
int shiftedSelection(int s, int dragged, int hovered, const char *&note)
{
    note = nullptr;
    if (s == dragged)
        return hovered;
    if ((s < dragged && s < hovered) || (s > dragged && s > hovered)) {
        note = "rejected";
        return s;
    }
    if (dragged < s && s <= hovered) {
        note = "-1";
        return s - 1;
    }
    note = "+1";
    return s + 1;
}

QString notStoredText(const QString &iniPath)
{
    return MainForm::tr("Изменения списка профилей не сохранены: не удалось записать файл "
                        "настроек<br>%1")
        .arg(QDir::toNativeSeparators(iniPath).toHtmlEscaped());
}

} // namespace

void MainForm::on_btImport_clicked()
{
    const QString name = FileDialog::getOpenFileName(this, tr("Открыть файл профилей для импорта"));
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << name << "open failed.";
        return;
    }
    // One byte past the bound tells a file that is too large; a device is
    // never read further.
    const QByteArray bytes = file.read(maxProfileFileSize + 1);
    file.close();
    // No list holds more than maxProfiles: the records after that many are
    // checked but never built, and the list refuses new rows once it is full.
    QList<ConnInfo> profiles;
    int inFile = 0;
    readProfileFile(bytes, profiles, maxProfiles, &inFile);
    QList<ConnInfo> importable;
    for (int i = 0; i < profiles.size(); ++i) {
        // A line break in a field would add settings of the file's maker to
        // the connection file; such a profile is left out, the others come in.
        if (!isImportableProfile(profiles.at(i))) {
            qDebug() << "import skipped profile" << i << "with a line break or control character";
            continue;
        }
        importable << profiles.at(i);
    }
    const int unread = inFile - profiles.size();
    const int full = ui->niceList->addItems(importable);
    // Only the bound is told: the Part's import stays silent otherwise.
    if (unread + full <= 0)
        return;
    qDebug("import refused %d of %d profiles: the list holds at most %d profiles", unread + full,
           inFile, maxProfiles);
    // Told are the records the bound refused, not those left out for a line
    // break, which the import skips in silence as before.
    tellAboutProfiles(tr("Из файла добавлено профилей: %1, не добавлено: %2 — список профилей "
                         "заполнен, в нём не может быть больше %3 профилей.")
                          .arg(importable.size() - full)
                          .arg(unread + full)
                          .arg(maxProfiles));
}

void MainForm::on_btExport_clicked()
{
    const QString name = FileDialog::getSaveFileName(
        this, tr("Выберете файл, в который будут экспортированы профили"));
    if (name.isEmpty())
        return;
    const QByteArray bytes = profileFileBytes(ui->niceList->exportData());
    // The passwords are protected only by the envelope: the file is the
    // owner's alone, and a failed write leaves the old file whole. A folder
    // that takes no new file still lets an existing one be written in place.
    QSaveFile file(name);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << name << "export failed:" << file.errorString();
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!file.commit())
        qDebug() << name << "export failed:" << file.errorString();
}

void MainForm::on_niceList_onNewProfile()
{
    qDebug() << "MainForm::on_niceList_onNewProfile";
    DbInput editor(nullptr);
    if (editor.exec() != QDialog::Accepted)
        return;
    if (updateListItem(editor.getProfile(), -1) == -1) {
        tellListFull(tr("Профиль не добавлен"));
        return;
    }
    saveProfileList();
}

void MainForm::on_niceList_onRearranged(int dragged, int hovered)
{
    qDebug() << "MainForm::on_niceList_onRearranged" << dragged << hovered << mSelected;
    for (int i = 0; i < loginPages && i < mSelected.size(); ++i) {
        const char *note = nullptr;
        mSelected[i] = shiftedSelection(mSelected.at(i), dragged, hovered, note);
        if (note)
            qDebug() << i << note;
    }
    qDebug() << mSelected;
}

void MainForm::on_niceList_onItemClick(QStringList inf, int index)
{
    Q_UNUSED(index);
    qDebug() << "MainForm::on_niceList_onItemClick";
    hideConnTypePopup();
    if (inf.size() < ProfileField::Count) {
        qDebug() << "invalid conn info" << inf;
        return;
    }
    const int kind = inf.at(ProfileField::Kind).toInt();
    if (kind == 0)
        doConnect1C(inf.at(ProfileField::Login), inf.at(ProfileField::Address),
                    inf.at(ProfileField::Password), inf.at(ProfileField::Tariff).toInt(),
                    inf.at(ProfileField::Name));
    else if (kind == 1)
        doConnectServer(inf.at(ProfileField::Login), inf.at(ProfileField::Address),
                        inf.at(ProfileField::Password), inf.at(ProfileField::Name));
}

void MainForm::on_niceList_onItemAction(QStringList inf, int index, int actionId)
{
    qDebug() << "MainForm::on_niceList_onItemAction";
    if (actionId == editAction)
        editProfile(inf, index);
    else if (actionId == deleteAction)
        deleteProfile(index);
}

int MainForm::updateListItem(const ConnInfo &info, int index)
{
    const int row = ui->niceList->addItem(info, index);
    ui->niceList->resize(ui->niceList->sizeHint());
    return row;
}

bool MainForm::isProfileRow(int index) const
{
    return index >= 0 && index < ui->niceList->itemCount();
}

void MainForm::editProfile(const ConnInfo &inf, int index)
{
    qDebug() << "edit";
    DbInput editor(nullptr);
    const int oldKind = inf.value(ProfileField::Kind).toInt();
    editor.setProfile(inf);
    if (editor.exec() != QDialog::Accepted || !isProfileRow(index))
        return;
    const ConnInfo edited = editor.getProfile();
    // A kind without a login page (an imported record) has no selection to drop.
    if (edited.at(ProfileField::Kind).toInt() != oldKind && oldKind >= 0 && oldKind < loginPages &&
        oldKind < mSelected.size())
        mSelected[oldKind] = -1;
    updateListItem(edited, index);
    saveProfileList();
}

void MainForm::deleteProfile(int index)
{
    qDebug() << "delete";
    DbFormConfirm confirm(nullptr);
    if (confirm.exec() != QDialog::Accepted || !isProfileRow(index))
        return;
    for (int i = 0; i < loginPages && i < mSelected.size(); ++i) {
        if (mSelected.at(i) == index)
            mSelected[i] = -1;
        else if (mSelected.at(i) > index)
            --mSelected[i];
    }
    ui->niceList->removeItem(index);
    saveProfileList();
}

void MainForm::saveProfileList()
{
    SettingsFile settings(mIniPath);
    writeProfileSave(settings, saveProfiles(&settings));
}

bool MainForm::writeProfileSave(QSettings &settings, bool saved)
{
    // The file is written here, while the change is still the user's
    // latest, and not only when the settings object goes.
    if (writeSettings(settings) && saved)
        return true;
    qDebug() << "conns not stored in" << QDir::toNativeSeparators(mIniPath);
    tellAboutProfiles(notStoredText(mIniPath));
    return false;
}

void MainForm::tellListFull(const QString &what)
{
    tellAboutProfiles(tr("%1: список профилей заполнен, в нём не может быть больше %2 профилей.")
                          .arg(what)
                          .arg(maxProfiles));
}

void MainForm::tellAboutLoad(const StoredProfiles &store, bool saved)
{
    if (store.cut()) {
        QString text = tr("Профилей в сохранённом списке: %1. Загружены только первые %2 — больше "
                          "список не вмещает.<br><br>")
                           .arg(store.storedCount)
                           .arg(maxProfiles);
        if (store.fullListCopy.isEmpty())
            text += tr("Сохранить полный список в отдельный файл не удалось, поэтому изменения "
                       "списка профилей записаны не будут.");
        else
            text += tr("Полный список сохранён в файле:<br>%1")
                        .arg(QDir::toNativeSeparators(store.fullListCopy).toHtmlEscaped());
        tellAboutProfiles(text, true);
    }
    if (!saved)
        tellAboutProfiles(notStoredText(mIniPath), true);
}

void MainForm::tellAboutProfiles(const QString &text, bool queued)
{
    qDebug() << "MainForm::tellAboutProfiles";
    if (!queued) {
        AnonForm::showHtml(this, text, QStringLiteral("profileListMessage"));
        return;
    }
    // The window is being built: the message waits until it is on screen.
    QMetaObject::invokeMethod(
        this, [this, text] { tellAboutProfiles(text); }, Qt::QueuedConnection);
}
