// The form floor of the start-up figures: the main window and its side panel
// as the forms give them (uic's output of forms/mainform.ui and
// forms/manualsform.ui, built on the real widget classes and the bundle),
// with the window icon and a hidden tray icon, the OpenGL integration skipped
// as the client skips it. It shows the window and does nothing else: it reads
// no settings, sends no request and starts no single-instance guard, so what
// the client costs beyond it is the client's own.
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "platform/glintegration.h"
#include "resources/initresources.h"
#include "ui_mainform.h"
#include "ui_manualsform.h"

#include <QApplication>
#include <QIcon>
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
    return app.exec();
}
