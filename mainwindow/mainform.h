#pragma once

#include "settingsmap.h"

#include <QIcon>
#include <QPainterPath>
#include <QPoint>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVector>
#include <QWidget>

class ManualsForm;
class PopUpWidget;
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
    // The personal-account page ("urlPersona"); null until a configuration gives it.
    QString mUrlPersona;
    QPainterPath mBorderPath;
    // The 1C page's tariff chooser, made on the first click of its label.
    PopUpWidget *mConnTypePopup = nullptr;
    QSystemTrayIcon *mTrayIcon = nullptr;
    TabsWidget *mTabs = nullptr;
    // Per connection kind: its links changed with the last configuration.
    QVector<bool> mGroupsChanged;

    void createTrayIcon();
    // Border path, window mask and the side panel's outline, for the fixed size.
    void updateWindowShape();
    QString makeRdpFileName(QString name);
    QString protectPassword(QString password);

    // Construction steps.
    void setTariffLabelFont();
    void connectEnterToConnect();
    void applyShadows();
    void createTabs();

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
};
