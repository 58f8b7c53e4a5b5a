// The form floor of the start-up figures: the main window and its side panel
// as the forms give them (uic's output of forms/mainform.ui and
// forms/manualsform.ui, built on the real widget classes and the bundle),
// with the window icon and a hidden tray icon, the OpenGL integration skipped
// as the client skips it. It shows the window and does nothing else: it reads
// no settings, sends no request and starts no single-instance guard, so what
// the client costs beyond it is the client's own. Built a second time as
// bench_form_floor_request, it also sends the client's https configuration
// request once the window is shown (to KORVEL_BENCH_CONFIG_URL): a figure of
// what that request costs by itself, for information. Only that build links
// the network library, whose pages alone count in the resident figure.
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "platform/glintegration.h"
#include "resources/initresources.h"
#include "ui_mainform.h"
#include "ui_manualsform.h"

#include <QApplication>
#include <QIcon>
#ifdef KORVEL_FORM_FLOOR_REQUEST
#include "floorrequest.h"
#endif
#include <QPixmap>
#include <QSystemTrayIcon>

ManualsForm::ManualsForm(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint), ui(new Ui_ManualsForm)
{
    ui->setupUi(this);
}

ManualsForm::~ManualsForm()
{
    delete ui;
}

MainForm::MainForm(const QIcon &trayIcon)
    : QWidget(nullptr, Qt::FramelessWindowHint), ui(new Ui_MainForm),
      mManualsForm(new ManualsForm(this))
{
    ui->setupUi(this);
    mTrayIcon = new QSystemTrayIcon(trayIcon, this);
}

MainForm::~MainForm()
{
    delete mManualsForm;
    delete ui;
}

int main(int argc, char **argv)
{
    skipUnusedGlIntegration();
    QApplication app(argc, argv);
    initResources();
    const QIcon icon(QPixmap(QStringLiteral(":/img/ICON.png"), "PNG"));
    QApplication::setWindowIcon(icon);
    MainForm window(icon);
    window.show();
#ifdef KORVEL_FORM_FLOOR_REQUEST
    QNetworkAccessManager network;
    sendRequest(&network);
#endif
    return app.exec();
}
