#pragma once

// The form floor's side panel (see form_floor.cpp): the dialog class the side
// panel's setupUi is built on.

#include <QDialog>

class Ui_ManualsForm;

class ManualsForm : public QDialog
{
public:
    explicit ManualsForm(QWidget *parent);
    ~ManualsForm() override;

private:
    Ui_ManualsForm *ui;
};
