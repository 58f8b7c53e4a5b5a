/*
 * Edits one connection profile in a modal dialog. setProfile and the kind and tariff clicks all go
 * through onUslugaChanged and onTarifChanged. These keep mUsluga and mTarif, refresh the check-box
 * pictures or the tariff caption, and call validate. getProfile builds the record back from the
 * fields and those two members. The tariff chooser exists only after the first click on its
 * caption, and it reports each choice through connTypeChanged.
 */
#include "widgets/dbinput.h"

#include "core/globals.h"
#include "ui_dbinput.h"
#include "widgets/lookhelpers.h"
#include "widgets/popupwidget.h"

#include <QDebug>
#include <QFont>
#include <QPixmap>

DbInput::DbInput(QWidget *parent)
    : NiceWindow(tr("Профиль подключения:"), parent), ui(new Ui_DbInput), mPopup(nullptr),
      mUsluga(0), mTarif(0)
{
    ui->setupUi(this);
    updateMask();
    ui->labConnType2->setFont(QFont(QStringLiteral("Verdana"), 9));
    applyShadows();
    scaleFonts(this);
    // Both run once, so that the pictures, the caption and the button state match the zeroed
    // members before any profile is set.
    onUslugaChanged(0);
    onTarifChanged(0);
}

DbInput::~DbInput()
{
    delete ui;
}

void DbInput::applyShadows()
{
    applyShadow(ui->labConnType2);
    applyShadow(ui->edName);
    applyShadow(ui->edHost);
    applyShadow(ui->edPass);
    applyShadow(ui->edLogin);
    applyShadow(ui->btCancel);
    applyShadow(ui->btConfirm);
}

void DbInput::setProfile(const ConnInfo &info)
{
    // value() reads past the end of a short record as a null string.
    ui->edName->setText(info.value(ProfileField::Name));
    ui->edHost->setText(info.value(ProfileField::Address));
    ui->edLogin->setText(info.value(ProfileField::Login));
    ui->edPass->setText(info.value(ProfileField::Password));
    onUslugaChanged(info.value(ProfileField::Kind).toInt());
    // The tariff is read only for kind 0. For any other kind, mTarif keeps what it held, which is
    // 0 after construction.
    if (mUsluga == 0)
        onTarifChanged(info.value(ProfileField::Tariff).toInt());
}

ConnInfo DbInput::getProfile() const
{
    ConnInfo info;
    // The record is first padded to Count null strings, so every field index is valid before
    // assignment. The tariff slot stays null unless the kind is 0.
    for (int i = 0; i < ProfileField::Count; ++i)
        info.append(QString());
    info[ProfileField::Name] = ui->edName->text().trimmed();
    info[ProfileField::Address] = ui->edHost->text().trimmed();
    info[ProfileField::Login] = ui->edLogin->text().trimmed();
    info[ProfileField::Password] = ui->edPass->text().trimmed();
    info[ProfileField::Kind] = QString::number(mUsluga);
    // The store keeps null and empty apart: a server profile's tariff is null.
    if (mUsluga == 0)
        info[ProfileField::Tariff] = QString::number(mTarif);
    return info;
}

void DbInput::hidePopup()
{
    if (mPopup && mPopup->isVisible())
        mPopup->hide();
}

void DbInput::onTarifChanged(int index)
{
    mTarif = index;
    // The caption the main window shows for the same stored tariff: a value
    // other than 0 connects with the desktop template, as tariff 1 does. The
    // stored value itself is kept.
    ui->labConnType2->setText(tarifName(index));
    validate();
}

void DbInput::onUslugaChanged(int index)
{
    qDebug() << "DbInput::onUslugaChanged" << index;
    mUsluga = index;
    // Any kind but 0 and 1 leaves both images unchecked.
    ui->chStd1_2->setPixmap(checkBoxPicture(index == 0));
    ui->chCom1_2->setPixmap(checkBoxPicture(mUsluga == 1));
    validate();
}

void DbInput::on_labConnType2_clicked()
{
    if (!mPopup) {
        // The chooser is created, and its signal connected, only once; later clicks reuse the same
        // chooser.
        mPopup = new PopUpWidget(ui->labConnType2,
                                 {QStringLiteral("cb.app"), QStringLiteral("cb.rdp")}, tarifNames);
        connect(mPopup, SIGNAL(connTypeChanged(int)), this, SLOT(onTarifChanged(int)));
    }
    mPopup->triggerClick();
}

void DbInput::on_btCancel_clicked()
{
    reject();
}

void DbInput::on_btConfirm_clicked()
{
    accept();
}

void DbInput::on_edName_textChanged(const QString &)
{
    validate();
}

void DbInput::on_edHost_textChanged(const QString &)
{
    validate();
}

void DbInput::on_edPass_textChanged(const QString &)
{
    validate();
}

void DbInput::on_edLogin_textChanged(const QString &)
{
    validate();
}

void DbInput::on_chStd1_2_clicked()
{
    qDebug() << "DbInput::on_chStd1_2_clicked";
    chooseKind(0);
}

void DbInput::on_chStd2_2_clicked()
{
    qDebug() << "DbInput::on_chStd1_2_clicked";
    chooseKind(0);
}

void DbInput::on_chCom1_2_clicked()
{
    qDebug() << "DbInput::on_chCom1_2_clicked";
    chooseKind(1);
}

void DbInput::on_chCom2_2_clicked()
{
    qDebug() << "DbInput::on_chCom1_2_clicked";
    chooseKind(1);
}

void DbInput::chooseKind(int kind)
{
    // An open tariff chooser is hidden first. validate then disables its caption for any kind but
    // 0.
    hidePopup();
    onUslugaChanged(kind);
}

void DbInput::validate()
{
    // Only the name and the address count, and whitespace alone counts as blank; the login and the
    // password may stay empty. The tariff caption and its label follow the kind, not completeness.
    const bool complete =
        !ui->edName->text().trimmed().isEmpty() && !ui->edHost->text().trimmed().isEmpty();
    ui->btConfirm->setEnabled(complete);
    const bool oneC = mUsluga == 0;
    ui->label_5->setEnabled(oneC);
    ui->labConnType2->setEnabled(oneC);
}
