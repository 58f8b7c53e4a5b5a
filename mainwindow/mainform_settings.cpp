// The main window's side of the settings file: the stored tab, the profile
// store and the login pages' remembered fields.
#include "core/globals.h"
#include "core/profilestore.h"
#include "core/settingsfile.h"
#include "mainwindow/mainform.h"
#include "mainwindow/tabswidget.h"
#include "platform/fileattributes.h"
#include "ui_mainform.h"
#include "widgets/lookhelpers.h"
#include "widgets/nicelist.h"

#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QSettings>

namespace {

constexpr int lastTabIndex = 2;

void fillIfEmpty(QLineEdit *field, QSettings *settings, const char *key)
{
    if (field->text().isEmpty())
        field->setText(settings->value(QLatin1String(key)).toString());
}

void setIfNotEmpty(QSettings &settings, const char *key, const QString &text)
{
    if (!text.isEmpty())
        settings.setValue(QLatin1String(key), text);
}

} // namespace

void MainForm::restoreTabIndex(QSettings *settings)
{
    int index = settings->value(QStringLiteral("tabIndex"), 0).toInt();
    if (index < 0 || index > lastTabIndex)
        index = 0;
    mTabs->setCurrentIndex(index);
}

void MainForm::resetConnType()
{
    mConnType = 0;
    ui->labConnType2->setText(tarifNames.at(0));
}

void MainForm::loadSettings(QSettings *settings)
{
    const StoredProfiles store = loadStoredProfiles(*settings, mIniPath);
    // The list starts empty and the store holds no more than it can take.
    ui->niceList->addItems(store.profiles);
    mSelected = store.selected;
    // The demo profiles are saved at once, so that a file that cannot be
    // written is told now rather than at the first change.
    bool saved = true;
    if (store.seeded)
        saved = saveProfiles(settings) && writeSettings(*settings);
    tellAboutLoad(store, saved);
    // A page is filled from the stored record its selection names, a
    // complete one of the stored list, as it was before merging.
    mSelected = checkedSelections(mSelected, store.profiles, store.profiles.size());
    load1cPage(settings, store.profiles);
    loadServerPage(settings, store.profiles);
    // From now on a selection is a row: merged duplicates and rejected short
    // records leave fewer rows than stored profiles.
    mSelected = checkedSelections(mSelected, store.profiles, ui->niceList->itemCount());
}

void MainForm::load1cPage(QSettings *settings, const QList<QStringList> &profiles)
{
    if (mSelected.at(0) != -1) {
        const ConnInfo &profile = profiles.at(mSelected.at(0));
        ui->edPassword->setText(profile.at(ProfileField::Password));
        ui->edLogin->setText(profile.at(ProfileField::Login));
        ui->edHost_2->setText(profile.at(ProfileField::Address));
        mConnType = tariffIndex(profile);
        ui->labConnType2->setText(tarifNames.at(mConnType));
    }
    mRemember1C = settings->value(QStringLiteral("1c/rememberPassword"), false).toBool();
    if (mRemember1C)
        ui->labCheck->setPixmap(checkBoxPicture(true));
    fillIfEmpty(ui->edLogin, settings, "1c/login");
    fillIfEmpty(ui->edHost_2, settings, "1c/address");
}

void MainForm::loadServerPage(QSettings *settings, const QList<QStringList> &profiles)
{
    if (mSelected.at(1) != -1) {
        const ConnInfo &profile = profiles.at(mSelected.at(1));
        ui->edPassword_2->setText(profile.at(ProfileField::Password));
        ui->edLogin_2->setText(profile.at(ProfileField::Login));
        ui->edHost->setText(profile.at(ProfileField::Address));
    }
    mRememberSrv = settings->value(QStringLiteral("srv/rememberPassword"), false).toBool();
    if (mRememberSrv)
        ui->labCheck_2->setPixmap(checkBoxPicture(true));
    fillIfEmpty(ui->edLogin_2, settings, "srv/login");
    fillIfEmpty(ui->edHost, settings, "srv/address");
}

bool MainForm::saveProfiles(QSettings *settings)
{
    QList<ConnInfo> profiles;
    for (int i = 0; i < ui->niceList->itemCount(); ++i)
        profiles << ui->niceList->itemInfo(i);
    return storeProfiles(*settings, profiles, mSelected);
}

void MainForm::closeEvent(QCloseEvent *event)
{
    SettingsFile settings(mIniPath);
    for (const char *key : {"config.json", "1c/password", "srv/password"})
        settings.remove(QLatin1String(key));
    settings.setValue(QStringLiteral("tabIndex"), mTabs->mCurrentIndex);
    setIfNotEmpty(settings, "srv/login", ui->edLogin_2->text());
    setIfNotEmpty(settings, "srv/address", ui->edHost->text());
    setIfNotEmpty(settings, "1c/login", ui->edLogin->text());
    setIfNotEmpty(settings, "1c/address", ui->edHost_2->text());
    settings.setValue(QStringLiteral("1c/connectionType"), mConnType);
    writeProfileSave(settings, saveProfiles(&settings));
    event->accept();
}

void MainForm::hideSettingsFile()
{
    std::uint32_t error = 0;
    markSettingsFile(QDir::toNativeSeparators(mIniPath).toStdU16String(), error);
}
