#pragma once

#include "settingsmap.h"

#include <QIcon>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QWidget>

class Ui_MainForm;

// Top-left position that centres a window of the given size on the default
// screen, with QRect::center's integer halves.
QPoint centredOnDefaultScreen(const QSize &size);

// ":/img/ICON.png", loaded once for the window and the tray icon.
QIcon applicationIcon();

// The program's one main window: frameless, fixed size, hidden behind a tray
// icon while a Remote Desktop session it started runs.
class MainForm : public QWidget
{
    Q_OBJECT
public:
    explicit MainForm(int argc, char **argv, QWidget *parent = nullptr);
    ~MainForm() override;

public slots:
    void ReceiveMessageFromOtherInstance(QStringList msgs);

private slots:
    bool parseDefRdpFile(QByteArray data, SettingsMap &outMap);
    void on_trayActivated(QSystemTrayIcon::ActivationReason reason);

private:
    Ui_MainForm *ui;

    void createTrayIcon();
    QString makeRdpFileName(QString name);
    QString protectPassword(QString password);

    QSystemTrayIcon *mTrayIcon = nullptr;
};
