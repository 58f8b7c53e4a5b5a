/*
 * Sets up the frameless main window and manages its life. The constructor runs the construction
 * steps in a fixed order, then shows the window centred and starts the configuration road. The
 * tabs are built before the window shape, and the "--config" option is read before the road
 * starts. Mouse events drag the window, and move and resize events keep the side panel attached to
 * its right edge. A started session hides the window behind the tray icon; a tray click or a
 * wake-up message from another instance brings it back.
 */
#include "mainwindow/mainform.h"

#include "widgets/bundleimages.h"
#include "widgets/clickablelabel.h"
#include "core/connectionfile.h"
#include "core/globals.h"
#include "widgets/lookhelpers.h"
#include "mainwindow/manualsform.h"
#include "core/passwordprotection.h"
#include "widgets/popupwidget.h"
#include "core/settingsfile.h"
#include "mainwindow/tabswidget.h"
#include "ui_mainform.h"
#include "mainwindow/windowshape.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
const char wakeUpMessage[] = "KORVELIA.another.instance";
bool (*trayAvailabilityForTests)() = nullptr;
} // namespace

bool trayAvailable()
{
    if (trayAvailabilityForTests)
        return trayAvailabilityForTests();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void setTrayAvailabilityForTests(bool (*available)())
{
    trayAvailabilityForTests = available;
}

MainForm::MainForm(int argc, char **argv, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint), ui(new Ui_MainForm),
      mManualsForm(new ManualsForm(this)), mDragPos(0, 0), mIniPath(settingsFilePath())
{
    ui->setupUi(this);
    // Read right after setupUi, before any later step can restyle the button.
    mPanelHiddenSheet = ui->labRightButton->styleSheet();
    setWindowTitle(QStringLiteral("Korvelia"));
    createTrayIcon();
    disableConfigControls();
    setTariffLabelFont();
    connectEnterToConnect();
    applyShadows();
    clearGroupsChanged();
    // Must come before updateWindowShape, which builds the mask from mTabs->mShapePoints; mTabs is
    // null until here.
    createTabs();
    updateWindowShape();
    // One settings object for the stored tab, the configuration address and
    // the profile store; it writes the file when the constructor ends.
    SettingsFile settings(mIniPath);
    restoreTabIndex(&settings);
    readConfigHost(settings);
    resetConnType();
    loadSettings(&settings);
    readConfigOptions(argc, argv);
    move(centredOnDefaultScreen(size()));
    show();
    // A "--config" file that readConfigOptions has already parsed makes this skip the download and
    // go straight to the end step.
    startConfigRoad();
    // The side panel, a window of its own, has scaled itself.
    scaleFonts(this);
}

MainForm::~MainForm()
{
    hideSettingsFile();
    // Deleting the panel here also removes it from this window's children, so the QWidget base
    // does not delete it a second time.
    delete mManualsForm;
    delete ui;
}

void MainForm::setTariffLabelFont()
{
    ui->labConnType2->setFont(QFont(QStringLiteral("Verdana"), 9));
}

QList<QWidget *> MainForm::enterSources() const
{
    return {ui->edHost_2, ui->edLogin,   ui->edPassword,  ui->labConnType2,
            ui->edHost,   ui->edLogin_2, ui->edPassword_2};
}

void MainForm::applyShadows()
{
    const QList<QWidget *> widgets = {ui->btExport,     ui->btImport,   ui->edHost_2,
                                      ui->edLogin,      ui->edPassword, ui->labConnType2,
                                      ui->btConnect,    ui->scrollArea, ui->edLogin_2,
                                      ui->edPassword_2, ui->edHost,     ui->btConnect_2};
    for (QWidget *widget : widgets)
        applyShadow(widget);
}

void MainForm::createTabs()
{
    mTabs = new TabsWidget(this);
    mTabs->move(0, UiMetrics::cornerSize);
    mTabs->show();
    connect(mTabs, SIGNAL(currentIndexChanged(int)), this, SLOT(tabItemChanged(int)));
}

void MainForm::updateWindowShape()
{
    mBorderPath = windowBorderPath(size());
    setMask(QRegion(windowMaskPolygon(size(), mTabs->mShapePoints), Qt::OddEvenFill));
    mManualsForm->setShape(panelOutline(size()));
}

void MainForm::hideConnTypePopup()
{
    if (mConnTypePopup && mConnTypePopup->isVisible())
        mConnTypePopup->hide();
}

void MainForm::mousePressEvent(QMouseEvent *event)
{
    mDragPos = event->pos();
    hideConnTypePopup();
}

void MainForm::mouseReleaseEvent(QMouseEvent *)
{
    mDragPos = QPoint(0, 0);
}

void MainForm::mouseMoveEvent(QMouseEvent *event)
{
    hideConnTypePopup();
    // Keeps the pressed point under the cursor. A press at (30, 10) with the cursor now at (500,
    // 300) puts the window at (470, 290).
    if (!mDragPos.isNull())
        move(event->globalPos() - mDragPos);
    mManualsForm->unhoverLinks();
}

void MainForm::keyPressEvent(QKeyEvent *event)
{
    // Only the keypad key Qt::Key_Enter clicks from here; Return and every other key are ignored.
    if (event->key() != Qt::Key_Enter)
        return;
    // A field that turned this key into returnPressed() has clicked btConnect
    // already and passes the key on to the window: one press, one click.
    if (enterSources().contains(focusWidget()))
        return;
    ui->btConnect->click();
}

void MainForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPen pen(QColor(0x80, 0x80, 0x80), 2);
    painter.setRenderHint(QPainter::Antialiasing);
    // The right-most rightStripWidth columns are filled before the border path, so the border is
    // drawn on top of the strip.
    painter.fillRect(
        QRect(QPoint(width() - UiMetrics::rightStripWidth, 0), QPoint(width() - 1, height() - 1)),
        QColor(0x2b, 0x2a, 0x29));
    painter.setPen(pen);
    painter.drawPath(mBorderPath);
}

void MainForm::moveEvent(QMoveEvent *event)
{
    // The panel's left edge lies on the window's right-most pixel column.
    mManualsForm->move(event->pos().x() + width() - 1, event->pos().y());
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    // With equal minimum and maximum sizes the panel's size is fixed. It takes the window's width
    // less the tabs' column and the full height.
    const QSize panelSize(event->size().width() - UiMetrics::tabsWidth, event->size().height());
    mManualsForm->setMaximumSize(panelSize);
    mManualsForm->setMinimumSize(panelSize);
    // The current position is used because a resize brings no move event.
    mManualsForm->move(x() + width() - 1, y());
}

QIcon applicationIcon()
{
    static const QIcon icon(bundlePixmap(QStringLiteral(":/img/ICON.png")));
    return icon;
}

// For a 1920x1080 screen and an 800x600 window, the two centres are (959, 539) and (399, 299), so
// the top-left is (560, 240).
QPoint centredOnDefaultScreen(const QSize &size)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const QRect screen = QApplication::desktop()->screen()->rect();
    QT_WARNING_POP
    return screen.center() - QRect(QPoint(0, 0), size).center();
}

void MainForm::createTrayIcon()
{
    mTrayIcon = new QSystemTrayIcon(this);
    mTrayIcon->setIcon(applicationIcon());
    connect(mTrayIcon, SIGNAL(activated(QSystemTrayIcon::ActivationReason)), this,
            SLOT(on_trayActivated(QSystemTrayIcon::ActivationReason)));
}

void MainForm::stepAsideForSession()
{
    // Without a tray a hidden window and its icon could not be seen: only a
    // second start would bring the window back.
    if (!trayAvailable()) {
        showMinimized();
        return;
    }
    mTrayIcon->setVisible(true);
    hide();
}

void MainForm::on_trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a single click or a double click restores the window; context-menu and middle clicks
    // are ignored.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    showNormal();
    mTrayIcon->hide();
}

void MainForm::ReceiveMessageFromOtherInstance(QStringList msgs)
{
    qDebug() << msgs;
    // An empty list or any other first message leaves the window as it is.
    if (msgs.isEmpty() || msgs.first() != QLatin1String(wakeUpMessage))
        return;
    showNormal();
    mTrayIcon->hide();
}

bool MainForm::parseDefRdpFile(QByteArray templateBytes, SettingsMap &outMap)
{
    return parseRdpSettings(templateBytes, outMap);
}

// These forward to the free functions of the same name; the :: is needed because the member names
// hide them.
QString MainForm::protectPassword(QString password)
{
    return ::protectPassword(password);
}

QString MainForm::makeRdpFileName(QString name)
{
    return ::makeRdpFileName(name);
}
