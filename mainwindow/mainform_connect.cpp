// From a login page's connect button to a running Remote Desktop client.
#include "connectionfile.h"
#include "mainform.h"
#include "nicelist.h"
#include "profilestream.h"
#include "tabswidget.h"
#include "ui_mainform.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolTip>
#include <initializer_list>

namespace {

const QString userNameKey = QStringLiteral("username:s:");
const QString passwordKey = QStringLiteral("password 51:b:");
const QString addressKey = QStringLiteral("full address:s:");

// The first field without text, in the order given; fields of blanks count
// as filled.
QLineEdit *firstEmpty(std::initializer_list<QLineEdit *> fields)
{
    for (QLineEdit *field : fields)
        if (field->text().isEmpty())
            return field;
    return nullptr;
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Enter || key == Qt::Key_Return;
}

// Shift, Control, Alt, Meta, Caps Lock and the like, which leave a tool tip
// alone.
bool isModifierKey(int key)
{
    return key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock;
}

// A reminder asked for by an Enter key press. Where Qt hides a tool tip at
// the next key event, the release of that very key is one, so the tip is
// shown only after the release has been delivered. Another key or a mouse press
// first drops it: the user has moved on.
class ReminderAtRelease : public QObject
{
public:
    ReminderAtRelease(QWidget *field, const QString &text, QObject *parent)
        : QObject(parent), mField(field), mText(text)
    {
        qApp->installEventFilter(this);
    }

    ~ReminderAtRelease() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress) {
            drop();
        } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The press itself reaches the filter again on its way to the
            // window, and a held key repeats: neither ends the wait.
            if (isModifierKey(key->key()) || key->isAutoRepeat() ||
                (type == QEvent::KeyPress && isEnterKey(key->key())))
                return QObject::eventFilter(watched, event);
            if (type == QEvent::KeyRelease && isEnterKey(key->key()))
                showAfterRelease();
            else
                drop();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> mField;
    QString mText;

    void drop()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    void showAfterRelease()
    {
        qApp->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (mField)
                    QToolTip::showText(mField->mapToGlobal(QPoint(0, 0)), mText);
                deleteLater();
            },
            Qt::QueuedConnection);
    }
};

} // namespace

void MainForm::connectByKey()
{
    const QScopedValueRollback<bool> byKey(mConnectByKey, true);
    ui->btConnect->click();
}

void MainForm::on_btConnect_2_clicked()
{
    on_btConnect_clicked();
}

void MainForm::on_btConnect_clicked()
{
    qDebug() << "MainForm::on_btConnect_clicked";
    hideConnTypePopup();
    bool started = false;
    switch (mTabs->mCurrentIndex) {
    case 0:
        started = connectFrom1CPage();
        break;
    case 1:
        started = connectFromServerPage();
        break;
    default:
        qDebug() << "something is really wrong";
        return;
    }
    if (!started)
        return;
    if (mPanelShown)
        on_labRightButton_clicked();
    stepAsideForSession();
}

bool MainForm::connectFrom1CPage()
{
    if (QLineEdit *empty = firstEmpty({ui->edLogin, ui->edPassword, ui->edHost_2})) {
        showReminder(empty);
        return false;
    }
    return doConnect1C(ui->edLogin->text(), ui->edHost_2->text(), ui->edPassword->text(), mConnType,
                       QString());
}

bool MainForm::connectFromServerPage()
{
    if (QLineEdit *empty = firstEmpty({ui->edHost, ui->edLogin_2, ui->edPassword_2})) {
        showReminder(empty);
        return false;
    }
    return doConnectServer(ui->edLogin_2->text(), ui->edHost->text(), ui->edPassword_2->text(),
                           QString());
}

void MainForm::showReminder(QWidget *field)
{
    delete mPendingReminder;
    if (mConnectByKey) {
        mPendingReminder = new ReminderAtRelease(field, tr("Вы забыли ввести"), this);
        return;
    }
    QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), tr("Вы забыли ввести"));
}

bool MainForm::doConnect1C(const QString &login, const QString &address, const QString &password,
                           int tariff, const QString &name)
{
    qDebug() << "MainForm::doConnect1C";
    SettingsMap &settings = tariff != 0 ? mDefRdp : mDefApp;
    settings[userNameKey] = login;
    settings[passwordKey] = protectPassword(password);
    settings[addressKey] = address;
    const bool started = launchRemoteDesktop(settings, name);
    if (mRemember1C)
        rememberConnection(ConnInfo{QString(), QStringLiteral("0"), QString::number(tariff),
                                    address, login, password},
                           0);
    return started;
}

bool MainForm::doConnectServer(const QString &login, const QString &address,
                               const QString &password, const QString &name)
{
    qDebug() << "MainForm::doConnectServer";
    // The desktop template keeps its own address; only the file gets the typed one.
    const QString kept = mDefRdp.value(addressKey);
    mDefRdp[userNameKey] = login;
    mDefRdp[passwordKey] = protectPassword(password);
    SettingsMap filled = mDefRdp;
    filled[addressKey] = address;
    mDefRdp[addressKey] = kept;
    const bool started = launchRemoteDesktop(filled, name);
    if (mRememberSrv)
        rememberConnection(
            ConnInfo{QString(), QStringLiteral("1"), QString(), address, login, password}, 1);
    return started;
}

void MainForm::rememberConnection(const QStringList &info, int page)
{
    const int row = ui->niceList->addItem(info, -1);
    ui->niceList->resize(ui->niceList->sizeHint());
    while (mSelected.size() <= page)
        mSelected.append(-1);
    mSelected[page] = row;
    saveProfileList();
}
