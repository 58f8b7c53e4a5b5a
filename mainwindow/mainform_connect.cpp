// From a login page's connect button to a running Remote Desktop client.
#include "core/connectionfile.h"
#include "core/profilestream.h"
#include "mainwindow/mainform.h"
#include "mainwindow/tabswidget.h"
#include "ui_mainform.h"
#include "widgets/nicelist.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>
#include <QWindow>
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

} // namespace

// Watches the application's events for the Enter keys and for the reminder.
// A reminder asked for while an Enter key is down comes once that key is
// released: where Qt hides a tool tip at the next key event, the release of
// that very key is one. Another key or a mouse press first drops it: the user
// has moved on.
// A shown reminder that opens under the pointer takes the pointer from the
// field, and Qt hides a tip 300 ms after any Leave event. Those Leave events
// are the reminder's own doing, not the user's: they are delivered as usual,
// with the tip's own filter set aside for them.
//
// No public call keeps a tip over a Leave: a rect given to QToolTip::showText
// only hides it on moves out of the rect, and a Leave hides it whatever the
// rect. This depends on Qt 5.15's src/widgets/kernel/qtooltip.cpp: the
// QTipLabel constructor puts the tip itself in front of the application's
// event filters (qApp->installEventFilter), QTipLabel::eventFilter answers
// every QEvent::Leave with hideTip(), which hides it on a 300 ms timer, and
// QToolTip::showText makes the tip a top-level QLabel of window type
// Qt::ToolTip; the tip is found by those public traits, not by its name.
// TestMainFormConnect::qtTipHidesOnLeaveThroughItsFilter fails when a Qt
// update changes any of them; reminderUnderThePointer shows what this does.
class EnterKeyWatch : public QObject
{
public:
    explicit EnterKeyWatch(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

    // Shows the reminder at the field's top-left corner: at once, or when
    // an Enter key is down (the click came from the keyboard), after its
    // release.
    void remind(QWidget *field, const QString &text)
    {
        mField = field;
        mText = text;
        if (!mEnterDown)
            showNow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            mEnterDown = false;
            mField.clear();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            noteKey(event);
            break;
        case QEvent::Leave:
            if (pointerOnShownTip() && !isTipItself(watched))
                setTipFilterAsideOnce();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // An Enter key was pressed and is not released yet.
    bool mEnterDown = false;
    // The reminder waiting for the Enter key's release; null when none.
    QPointer<QWidget> mField;
    QString mText;
    // Qt's tool-tip window while it shows our reminder.
    QPointer<QWidget> mTip;

    void noteKey(QEvent *event)
    {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A key press reaches the filter once for every widget it passes on
        // its way to the window, and a held key repeats: neither changes
        // anything.
        if (isModifierKey(key->key()) || key->isAutoRepeat())
            return;
        if (!isEnterKey(key->key())) {
            mEnterDown = false;
            mField.clear();
        } else if (event->type() == QEvent::KeyPress) {
            mEnterDown = true;
        } else {
            mEnterDown = false;
            // After the release has been delivered.
            QMetaObject::invokeMethod(
                this, [this] { showNow(); }, Qt::QueuedConnection);
        }
    }

    void showNow()
    {
        if (!mField)
            return;
        QToolTip::showText(mField->mapToGlobal(QPoint(0, 0)), mText);
        mField.clear();
        mTip = shownTip(mText);
        // Before the tip's own filter, which has just been put in front.
        qApp->installEventFilter(this);
    }

    // The visible top-level tool-tip label that shows text.
    static QWidget *shownTip(const QString &text)
    {
        if (!QToolTip::isVisible() || QToolTip::text() != text)
            return nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            const auto *label = qobject_cast<QLabel *>(widget);
            if (label && label->windowType() == Qt::ToolTip && label->isVisible() &&
                label->text() == text)
                return widget;
        }
        return nullptr;
    }

    bool isTipItself(const QObject *object) const
    {
        return object == mTip || object == mTip->windowHandle();
    }

    bool pointerOnShownTip() const
    {
        return mTip && mTip->isVisible() && mTip->frameGeometry().contains(QCursor::pos());
    }

    // The tip watches the application's events for itself; it is put back
    // once this event has been delivered.
    void setTipFilterAsideOnce()
    {
        qApp->removeEventFilter(mTip);
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!mTip)
                    return;
                qApp->installEventFilter(mTip);
                qApp->installEventFilter(this);
            },
            Qt::QueuedConnection);
    }
};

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
    mEnterKeyWatch->remind(field, tr("Вы забыли ввести"));
}

void MainForm::connectEnterToConnect()
{
    mEnterKeyWatch = new EnterKeyWatch(this);
    // Both pages' fields click the 1C page's button; its slot works on the
    // page that is current.
    for (QWidget *source : enterSources())
        connect(source, SIGNAL(returnPressed()), ui->btConnect, SLOT(click()));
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
    if (row == -1) {
        // The page keeps the profile it had selected.
        tellListFull(tr("Подключение не запомнено"));
        return;
    }
    while (mSelected.size() <= page)
        mSelected.append(-1);
    mSelected[page] = row;
    saveProfileList();
}
