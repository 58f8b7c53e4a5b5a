// The main window's clickable labels and its answer to a tab change.
#include "clickablelabel.h"
#include "mainform.h"
#include "manualsform.h"
#include "tabswidget.h"
#include "ui_mainform.h"
#include "urlopener.h"

#include <QDebug>
#include <QStackedWidget>

namespace {

const char panelShownSheet[] = "QLabel { image: url(:/img/BorderButton.rev.png) } QLabel:hover { "
                               "image: url(:/img/BorderButton.rev.hovered.png) }";
const char panelHiddenSheet[] = "QLabel { image: url(:/img/BorderButton.png) } QLabel:hover { "
                                "image: url(:/img/BorderButton.hovered.png) }";

// Half-second ticks of the side-panel button's blink when a page's links changed.
constexpr int linksChangedBlinkTicks = 7;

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
    if (mPanelShown)
        on_labRightButton_clicked();
    showMinimized();
}

void MainForm::on_labCabinet_clicked()
{
    qDebug() << "MainForm::on_labCabinet_clicked";
    hideConnTypePopup();
    if (!mUrlPersona.isEmpty())
        openExternalUrl(mUrlPersona);
}

void MainForm::on_labCabinet2_clicked()
{
    qDebug() << "MainForm::on_labCabinet2_clicked";
    on_labCabinet_clicked();
}

void MainForm::on_labRightButton_clicked()
{
    qDebug() << "MainForm::on_labRightButton_clicked";
    hideConnTypePopup();
    mPanelShown = !mPanelShown;
    if (mPanelShown) {
        mManualsForm->show();
        ui->labRightButton->setStyleSheet(QLatin1String(panelShownSheet));
    } else {
        mManualsForm->hide();
        ui->labRightButton->setStyleSheet(QLatin1String(panelHiddenSheet));
    }
}

void MainForm::tabItemChanged(int index)
{
    qDebug() << "MainForm::tabItemChanged" << index;
    hideConnTypePopup();
    const int kind = mTabs->mCurrentIndex;
    ui->stackedWidget->setCurrentIndex(kind);
    mManualsForm->connTypeChanged(kind);
    if (!mGroupsChanged.value(kind))
        return;
    mGroupsChanged[kind] = false;
    if (!mManualsForm->isVisible())
        ui->labRightButton->playHoveredAnim(linksChangedBlinkTicks);
}
