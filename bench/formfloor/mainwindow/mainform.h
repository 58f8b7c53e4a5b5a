#pragma once

// The form floor's main window (see form_floor.cpp): the window class the
// main form's setupUi is built on, holding only what the floor makes.

#include <QWidget>

class ManualsForm;
class QSystemTrayIcon;
class Ui_MainForm;

class MainForm : public QWidget
{
public:
    explicit MainForm(const QIcon &trayIcon);
    ~MainForm() override;

private:
    Ui_MainForm *ui;
    ManualsForm *mManualsForm;
    QSystemTrayIcon *mTrayIcon;
};
