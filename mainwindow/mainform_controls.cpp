// The main window's clickable labels and its answer to a tab change.
#include "widgets/clickablelabel.h"
#include "core/globals.h"
#include "widgets/lookhelpers.h"
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "widgets/popupwidget.h"
#include "core/settingsfile.h"
#include "mainwindow/tabswidget.h"
#include "ui_mainform.h"
#include "widgets/urlopener.h"

#include <QDebug>
#include <QPixmap>
#include <QStackedWidget>

namespace {

// Look of the right button while the panel is shown; the hidden look is taken from
// mPanelHiddenSheet.
const char panelShownSheet[] = "QLabel { image: url(:/img/BorderButton.rev.png) } QLabel:hover { "
                               "image: url(:/img/BorderButton.rev.hovered.png) }";

// A remember-password switch: flips the option, shows it and writes its key
// into the settings file at once.
void toggleRemember(bool &option, QLabel *box, const QString &iniPath, const char *key)
{
    // The flag is flipped first, so both the picture and the stored value show the new state.
    option = !option;
    box->setPixmap(checkBoxPicture(option));
    SettingsFile settings(iniPath);
    settings.setValue(QLatin1String(key), option);
}

} // namespace

void MainForm::on_labClose_clicked()
{
    qDebug() << "MainForm::on_labClose_clicked";
    close();
}

void MainForm::on_labMinimize_clicked()
{
    qDebug() << "MainForm::on_labMinimize_clicked";
    hideConnTypePopup();
    // Going through the right button's handler hides the panel and resets the button's look
    // together, leaving mPanelShown false.
    if (mPanelShown)
        on_labRightButton_clicked();
    showMinimized();
}

void MainForm::on_labCabinet_clicked()
{
    qDebug() << "MainForm::on_labCabinet_clicked";
    hideConnTypePopup();
    // With no persona address the click only closes the popup.
    if (!mUrlPersona.isEmpty())
        openExternalUrl(mUrlPersona);
}

void MainForm::on_labCabinet2_clicked()
{
    qDebug() << "MainForm::on_labCabinet2_clicked";
    // Both labels run the same action; only the debug line tells them apart.
    on_labCabinet_clicked();
}

void MainForm::on_labRightButton_clicked()
{
    qDebug() << "MainForm::on_labRightButton_clicked";
    hideConnTypePopup();
    // The toggle comes before the branch, so a first click with mPanelShown false shows the panel.
    mPanelShown = !mPanelShown;
    if (mPanelShown) {
        mManualsForm->show();
        ui->labRightButton->setStyleSheet(QLatin1String(panelShownSheet));
    } else {
        mManualsForm->hide();
        ui->labRightButton->setStyleSheet(mPanelHiddenSheet);
    }
}

void MainForm::on_labCheck_clicked()
{
    qDebug() << "MainForm::on_labCheck_clicked";
    hideConnTypePopup();
    toggleRemember(mRemember1C, ui->labCheck, mIniPath, "1c/rememberPassword");
}

void MainForm::on_labCheck_2_clicked()
{
    qDebug() << "MainForm::on_labCheck_2_clicked";
    hideConnTypePopup();
    toggleRemember(mRememberSrv, ui->labCheck_2, mIniPath, "srv/rememberPassword");
}

void MainForm::on_labCheckText_clicked()
{
    qDebug() << "MainForm::on_labCheckText_clicked";
    on_labCheck_clicked();
}

void MainForm::on_labCheckText_2_clicked()
{
    qDebug() << "MainForm::on_labCheckText_2_clicked";
    on_labCheck_2_clicked();
}

void MainForm::on_labConnType2_clicked()
{
    // The popup is built at the first click and kept, so connectTypeChanged is connected once and
    // later clicks add no duplicate calls.
    if (!mConnTypePopup) {
        mConnTypePopup = new PopUpWidget(
            ui->labConnType2, QStringList{QStringLiteral("cb.app"), QStringLiteral("cb.rdp")},
            tarifNames);
        connect(mConnTypePopup, SIGNAL(connTypeChanged(int)), this, SLOT(connectTypeChanged(int)));
    }
    mConnTypePopup->triggerClick();
}

void MainForm::tabItemChanged(int index)
{
    qDebug() << "MainForm::tabItemChanged" << index;
    hideConnTypePopup();
    // The index argument is only logged; the page comes from mTabs->mCurrentIndex.
    const int kind = mTabs->mCurrentIndex;
    ui->stackedWidget->setCurrentIndex(kind);
    mManualsForm->connTypeChanged(kind);
    // A kind with no entry reads as unchanged, and nothing more happens.
    if (!mGroupsChanged.value(kind))
        return;
    // The flag is cleared so the blink plays once per change of links, and it plays only when the
    // panel is hidden.
    mGroupsChanged[kind] = false;
    if (!mManualsForm->isVisible())
        ui->labRightButton->playHoveredAnim(linksChangedBlinkTicks);
}

void MainForm::connectTypeChanged(int newType)
{
    mConnType = newType;
    ui->labConnType2->setText(tarifName(newType));
}
