#pragma once

#include "settingsmap.h"

#include <QIcon>
#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVector>
#include <QWidget>

class ManualsForm;
class PopUpWidget;
class QSettings;
class TabsWidget;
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
    void on_labClose_clicked();
    void on_labMinimize_clicked();
    void on_labCabinet_clicked();
    void on_labCabinet2_clicked();
    void on_labRightButton_clicked();
    void tabItemChanged(int index);
    bool parseDefRdpFile(QByteArray data, SettingsMap &outMap);
    void on_trayActivated(QSystemTrayIcon::ActivationReason reason);

private:
    Ui_MainForm *ui;
    ManualsForm *mManualsForm;
    // Press position while the window is dragged; (0, 0) when no button is held.
    QPoint mDragPos;
    bool mPanelShown = false;
    // The remember-password options of the 1C and the server page.
    bool mRemember1C = false;
    bool mRememberSrv = false;
    // The personal-account page ("urlPersona"); null until a configuration gives it.
    QString mUrlPersona;
    QPainterPath mBorderPath;
    // The 1C page's tariff chooser, made on the first click of its label.
    PopUpWidget *mConnTypePopup = nullptr;
    QSystemTrayIcon *mTrayIcon = nullptr;
    // The 1C page's tariff, an index into tarifNames.
    int mConnType = 0;
    TabsWidget *mTabs = nullptr;
    // The settings file: "korvelrdp.ini" in the home directory.
    QString mIniPath;
    // The selected profile's row per login page, -1 for none: [0] the 1C
    // page, [1] the server page; further stored entries are kept as they are.
    QVector<int> mSelected;
    // Per connection kind: its links changed with the last configuration.
    QVector<bool> mGroupsChanged;

    void createTrayIcon();
    // Border path, window mask and the side panel's outline, for the fixed size.
    void updateWindowShape();
    // Fills the profile list, mSelected, both login pages and both remember
    // options from the settings; seeds and saves the demo profiles at the
    // first start.
    void loadSettings(QSettings *settings);
    // Writes "conns": the list's rows and mSelected, enciphered.
    void saveProfiles(QSettings *settings);
    // Marks the settings file as the program's private settings file.
    void hideSettingsFile();
    QString makeRdpFileName(QString name);
    QString protectPassword(QString password);

    // Construction steps.
    void setTariffLabelFont();
    void connectEnterToConnect();
    void applyShadows();
    void createTabs();
    void restoreTabIndex(QSettings *settings);
    void resetConnType();

    // Steps of loadSettings: a selected profile first, then the stored
    // login and address fill what is still empty.
    void load1cPage(QSettings *settings, const QList<QStringList> &profiles);
    void loadServerPage(QSettings *settings, const QList<QStringList> &profiles);

    // The widgets whose returnPressed() clicks btConnect, in connection order.
    QList<QWidget *> enterSources() const;
    void hideConnTypePopup();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
