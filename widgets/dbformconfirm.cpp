/*
 * A confirmation dialog under the profile-deletion title: the confirm button accepts, the cancel
 * button rejects, and the fonts are scaled after the form is built.
 */
#include "widgets/dbformconfirm.h"

#include "widgets/lookhelpers.h"
#include "ui_dbformconfirm.h"

DbFormConfirm::DbFormConfirm(QWidget *parent)
    : NiceWindow(tr("Удаление профиля подключения:"), parent), ui(new Ui_DbFormConfirm)
{
    ui->setupUi(this);
    updateMask();
    applyShadow(ui->btCancel);
    applyShadow(ui->btConfirm);
    scaleFonts(this);
}

DbFormConfirm::~DbFormConfirm()
{
    delete ui;
}

void DbFormConfirm::on_btConfirm_clicked()
{
    accept();
}

void DbFormConfirm::on_btCancel_clicked()
{
    reject();
}
