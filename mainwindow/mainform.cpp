#include "mainform.h"

#include "connectionfile.h"
#include "passwordprotection.h"
#include "ui_mainform.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QIcon>
#include <QPixmap>

namespace {
const char wakeUpMessage[] = "KORVELIA.another.instance";
} // namespace

MainForm::MainForm(int argc, char **argv, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint), ui(new Ui_MainForm)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Korvelia"));
    createTrayIcon();

    move(centredOnDefaultScreen(size()));
    show();
}

MainForm::~MainForm()
{
    delete ui;
}

QIcon applicationIcon()
{
    // Naming the format spares the probe of every image plug-in at start-up.
    static const QIcon icon(QPixmap(QStringLiteral(":/img/ICON.png"), "PNG"));
    return icon;
}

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

void MainForm::on_trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    showNormal();
    mTrayIcon->hide();
}

void MainForm::ReceiveMessageFromOtherInstance(QStringList msgs)
{
    qDebug() << msgs;
    if (msgs.isEmpty() || msgs.first() != QLatin1String(wakeUpMessage))
        return;
    showNormal();
    mTrayIcon->hide();
}

bool MainForm::parseDefRdpFile(QByteArray data, SettingsMap &outMap)
{
    return parseRdpSettings(data, outMap);
}

QString MainForm::protectPassword(QString password)
{
    return ::protectPassword(password);
}

QString MainForm::makeRdpFileName(QString name)
{
    return ::makeRdpFileName(name);
}
