#pragma once

#include "widgets/nicewindow.h"

class Ui_DbFormConfirm;

// The question asked before a profile leaves the list. exec() gives Accepted
// for "Удалить" (also Enter or Return, the default button) and Rejected for
// "Отмена" or Escape. The question does not name the profile.
class DbFormConfirm : public NiceWindow
{
    Q_OBJECT
public:
    explicit DbFormConfirm(QWidget *parent = nullptr);
    ~DbFormConfirm() override;

private slots:
    void on_btConfirm_clicked();
    void on_btCancel_clicked();

private:
    Ui_DbFormConfirm *ui;
};
