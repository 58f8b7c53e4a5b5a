#pragma once

#include "core/settingsmap.h"
#include "mainwindow/configrequest.h"

#include <QByteArray>
#include <QIcon>
#include <QNetworkReply>
#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVector>
#include <QWidget>

class EnterKeyWatch;
class ManualsForm;
class PopUpWidget;
class QSettings;
struct StoredProfiles;
class TabsWidget;
class Ui_MainForm;

// Top-left position that centres a window of the given size on the default
// screen, with QRect::center's integer halves.
QPoint centredOnDefaultScreen(const QSize &size);

// ":/img/ICON.png", loaded once for the window and the tray icon.
QIcon applicationIcon();

// Whether the desktop shows tray icons: QSystemTrayIcon::isSystemTrayAvailable()
// unless a test put its own answer in place (nullptr puts the system's back).
bool trayAvailable();
void setTrayAvailabilityForTests(bool (*available)());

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
    // Reads a local configuration document ("--config"); mConfigLoaded tells
    // whether it was read.
    void setLocalCfgFile(QString path);

private slots:
    void on_btConnect_2_clicked();
    // Connects from the current login page, or reminds of its first empty field.
    void on_btConnect_clicked();
    void on_labClose_clicked();
    void on_labMinimize_clicked();
    void on_labCabinet_clicked();
    void on_labCabinet2_clicked();
    void on_labRightButton_clicked();
    // The remember-password switches and their captions; the key is written at once.
    void on_labCheck_clicked();
    void on_labCheck_2_clicked();
    void on_labCheckText_clicked();
    void on_labCheckText_2_clicked();
    // Opens or closes the tariff chooser, made on the first click.
    void on_labConnType2_clicked();
    // The configuration road's end step: fallback, change flags, controls,
    // announcement, version test, blink. Runs once per start.
    void downloadEnded();
    // One step of the download: 0 sends the request, 1 ends the road, 2 stays.
    void downloadNext();
    void downloadFinished(QNetworkReply *reply);
    void downloadError(QNetworkReply::NetworkError code);
    void tabItemChanged(int index);
    void connectTypeChanged(int newType);
    bool parseDefRdpFile(QByteArray templateBytes, SettingsMap &outMap);
    // Reads one document into the templates, texts, addresses and the side
    // panel; true when it was read and has at least one group.
    bool parseUrls(QByteArray document);
    void on_trayActivated(QSystemTrayIcon::ActivationReason reason);
    // Profile files: the enciphered export of all rows, and its import merged
    // into the list by login and address.
    void on_btImport_clicked();
    void on_btExport_clicked();
    void on_niceList_onNewProfile();
    void on_niceList_onRearranged(int dragged, int hovered);
    // Connects with a profile; the window stays as it is.
    void on_niceList_onItemClick(QStringList inf, int index);
    // actionId 0 deletes, 1 edits the row index.
    void on_niceList_onItemAction(QStringList inf, int index, int actionId);

private:
    Ui_MainForm *ui;
    ManualsForm *mManualsForm;
    // Press position while the window is dragged; (0, 0) when no button is held.
    QPoint mDragPos;
    // The configuration download: its own network manager, the reply, its
    // bounds and why it ended.
    ConfigDownload mDownload;
    // 0 not started, 1 request sent, 2 finished.
    int mDownloadState = 0;
    // Base address of the configuration, always ending in "/".
    QString mHost;
    SettingsMap mDefApp;
    SettingsMap mDefRdp;
    // mConfigData was read by parseUrls.
    bool mConfigLoaded = false;
    // The document last downloaded or read from a "--config" file.
    QByteArray mConfigData;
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
    QString mVerMsg;
    QString mVer;
    // Shown once by the end step, then cleared.
    QString mAnon;
    // The selected profile's row per login page, -1 for none: [0] the 1C
    // page, [1] the server page; further stored entries are kept as they are.
    QVector<int> mSelected;
    // The side-panel button's look while the panel is hidden: the form's own
    // style sheet, kept from the start.
    QString mPanelHiddenSheet;
    // Per connection kind: its links changed with the last configuration.
    QVector<bool> mGroupsChanged;
    // Half-second ticks of the side-panel button's blink when a page's links changed.
    static constexpr int linksChangedBlinkTicks = 7;

    void createTrayIcon();
    // After a start of the client: hidden behind the tray icon, or minimised
    // where the desktop has no tray, so that the window can be found again.
    void stepAsideForSession();
    // Border path, window mask and the side panel's outline, for the fixed size.
    void updateWindowShape();
    // Fills the profile list, mSelected, both login pages and both remember
    // options from the settings; seeds and saves the demo profiles at the
    // first start.
    void loadSettings(QSettings *settings);
    // Writes "conns": the list's rows and mSelected, enciphered. False when
    // the stored value may not be written over (see storeProfiles).
    bool saveProfiles(QSettings *settings);
    // Marks the settings file as the program's private settings file.
    void hideSettingsFile();
    QString makeRdpFileName(QString name);
    QString protectPassword(QString password);

    // Fill a template, write the connection file and start the client; the
    // connection is remembered when the page's option is on, whatever the
    // start gave. True when the client was started.
    bool doConnect1C(const QString &login, const QString &address, const QString &password,
                     int tariff, const QString &name);
    bool doConnectServer(const QString &login, const QString &address, const QString &password,
                         const QString &name);
    bool connectFrom1CPage();
    bool connectFromServerPage();
    // The tool tip "Вы забыли ввести" at the field's top-left corner; on the
    // Enter roads it is shown once the key is released.
    void showReminder(QWidget *field);
    // Tells clicks of an Enter key from the mouse's, and keeps the reminder.
    EnterKeyWatch *mEnterKeyWatch = nullptr;
    // Merges a connection into the list, selects it on its page and saves.
    void rememberConnection(const QStringList &info, int page);

    // Replaces row index (or merges by login and address for -1); returns the row.
    int updateListItem(const QStringList &info, int index);
    bool isProfileRow(int index) const;
    void editProfile(const QStringList &inf, int index);
    void deleteProfile(int index);
    // Saves the profile list and the selections into the settings file; the
    // user is told when the file could not be written.
    void saveProfileList();
    // Writes settings, holding a save of the profile list, into the file now;
    // tells the user when that did not happen. Returns whether it did.
    bool writeProfileSave(QSettings &settings, bool saved);
    // The program's message dialog ("profileListMessage") with text; queued
    // shows it once the window's start is over.
    void tellAboutProfiles(const QString &text, bool queued = false);
    // What a refusal of the full list says: what was not done.
    void tellListFull(const QString &what);
    // After a load: a stored list cut to the bound, or a first save that failed.
    void tellAboutLoad(const StoredProfiles &store, bool saved);
    // The three per-kind digests of a document's link groups.
    QVector<QByteArray> genConfigHash(QByteArray document);

    // Construction steps.
    void setTariffLabelFont();
    void connectEnterToConnect();
    void applyShadows();
    void createTabs();
    void disableConfigControls();
    void clearGroupsChanged();
    void readConfigHost(const QSettings &settings);
    void readConfigOptions(int argc, char **argv);
    void startConfigRoad();
    void restoreTabIndex(QSettings *settings);
    void resetConnType();

    // Parts of the end step.
    void takeFreshConfig(QSettings &settings);
    void fallBackToStoredConfig(QSettings &settings);
    void enableConfigControls();
    void showAnnouncement();
    void testVersion();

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
