// Connecting from the two login pages: the reminder at the first empty field,
// the connection file that reaches the recording stand-in client, the window
// hidden behind the tray icon, and the connections remembered as profiles.
#include "clientstandin.h"
#include "corefiles.h"
#include "mainformfixture.h"
#include "mainwindow/manualsform.h"
#include "mainwindow/tabswidget.h"
#include "platform/dataprotection.h"
#include "resources/initresources.h"
#include "widgets/clickablelabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QtTest>
#include <memory>

using namespace mainformtest;

namespace {

// Where the window goes after a start: the tray as a test stands in for it.
enum TrayCase { TrayShown, TrayMissing, TrayOfThePlatform };

const QString typedPassword = QStringLiteral("Tr0ub4dor&3-секрет");

const QByteArray appTemplate = "remoteapplicationmode:i:1\r\nalternate shell:s:||1c\r\n";
const QByteArray desktopTemplate = "screen mode id:i:2\r\nfull address:s:template.example\r\n";

struct Page
{
    const char *address;
    const char *login;
    const char *password;
};

// The fields by tab index: the 1C page's address field is edHost_2.
const Page pages[] = {{"edHost_2", "edLogin", "edPassword"},
                      {"edHost", "edLogin_2", "edPassword_2"}};

// A connection file's text as key and value per line, in file order.
struct FileLines
{
    bool ok = false;
    QStringList keys;
    QMap<QString, QString> values;
};

FileLines readConnectionFile(const QByteArray &bytes)
{
    FileLines lines;
    // The file must start with the little-endian UTF-16 byte order mark and hold a whole number of
    // two-byte units. Otherwise the result keeps ok false, and every caller that checks ok fails.
    if (!bytes.startsWith("\xFF\xFE") || bytes.size() % 2 != 0)
        return lines;
    // Skips the two mark bytes and reads the rest as UTF-16 units. For example, 10 bytes give (10
    // - 2) / 2 = 4 characters.
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Each line, the last included, must end in CRLF. Cutting the final two characters before the
    // split keeps it from yielding an empty last entry, which would have no colon and fail the
    // parse.
    if (!text.endsWith(QLatin1String("\r\n")))
        return lines;
    for (const QString &line : text.left(text.size() - 2).split(QStringLiteral("\r\n"))) {
        // The key ends at the second colon, so a value may hold colons of its own. "full
        // address:s:h:9991" gives the key "full address:s:" and the value "h:9991". A line with
        // one colon or none leaves second at -1, and the whole file is rejected.
        const int second = line.indexOf(QLatin1Char(':'), line.indexOf(QLatin1Char(':')) + 1);
        if (second < 0)
            return lines;
        // A key that occurs twice is listed twice in keys, but values keeps only the later text. A
        // comparison of keys against an expected list therefore still catches the duplicate.
        lines.keys << line.left(second + 1);
        lines.values.insert(line.left(second + 1), line.mid(second + 1));
    }
    // Set only once every line has parsed, so one bad line in the middle marks the whole file as
    // not read.
    lines.ok = true;
    return lines;
}

QString unprotectedPassword(const QString &hex)
{
    // The hex text from the file is turned back into the protected blob, which is then handed to
    // the platform's unprotect call.
    const QByteArray blob = QByteArray::fromHex(hex.toLatin1());
    const dataprotection::Result result = dataprotection::unprotectData(
        reinterpret_cast<const unsigned char *>(blob.constData()), std::size_t(blob.size()));
    // An unprotect failure or an odd byte count returns a null string. Any comparison with the
    // typed password then fails instead of reading half a character.
    if (!result.ok || result.bytes.size() % 2 != 0)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(result.bytes.data()),
                              int(result.bytes.size() / 2));
}

// Qt's tip as the reminder finds it: a visible top-level label of window
// type Qt::ToolTip.
QLabel *visibleToolTip()
{
    // Returns the first match among the top-level widgets, or null when no tip is shown. Tests use
    // the null case to tell that a reminder is gone.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *label = qobject_cast<QLabel *>(w);
        if (label && label->windowType() == Qt::ToolTip && label->isVisible())
            return label;
    }
    return nullptr;
}

// Closes a shown tool tip at every key press and release but those of the
// modifier keys, as Qt does on the platforms that hide tips on key events.
// This Qt build keeps a tip over key events, so without the hider the tests
// could not tell a reminder that a key event would take away.
class KeyEventTipHider : public QObject
{
public:
    // Installed on the application object, so it sees key events bound for any widget for as long
    // as the object lives. Tests create it as a local to scope that effect.
    KeyEventTipHider() { qApp->installEventFilter(this); }
    ~KeyEventTipHider() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // In Qt's key enum, Key_Shift through Key_ScrollLock covers Shift, Control, Meta, Alt
            // and the lock keys. Only keys outside that range close the tip.
            if (key < Qt::Key_Shift || key > Qt::Key_ScrollLock) {
                if (QLabel *tip = visibleToolTip()) {
                    tip->close();
                    // Closing hides the label at once, and the deletion waits for the event loop.
                    // reminderByEnter flushes DeferredDelete so that a tip taken away here cannot
                    // still count as visible.
                    tip->deleteLater();
                }
            }
        }
        // Never consumes the event: the field or button still gets every key, so the hider changes
        // only what happens to the tip.
        return QObject::eventFilter(watched, event);
    }
};

// Counts the events of one type that reach a widget.
class EventCounter : public QObject
{
public:
    // The counter points to caller storage, which must outlive this object. Qt runs the filter
    // installed last first, so this one sees events before filters that were already on the
    // widget.
    EventCounter(QObject *watched, QEvent::Type type, int *count)
        : mWatched(watched), mType(type), mCount(count)
    {
        watched->installEventFilter(this);
    }
    // The watched object must still exist here. Each test declares its counter after the window or
    // widget it watches.
    ~EventCounter() override { mWatched->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWatched && event->type() == mType)
            ++*mCount;
        // Returning false passes each event on, so counting leaves the widget's behaviour
        // unchanged.
        return false;
    }

private:
    QObject *mWatched;
    QEvent::Type mType;
    int *mCount;
};

// The connection files in the temporary folder: "base (number)", no extension.
QStringList connectionFilesInTemp()
{
    // Matches names that end in a space, digits in parentheses and nothing after, such as "base
    // (3)". The System and Hidden flags make sure such files are listed whatever their attributes.
    const QRegularExpression form(QStringLiteral("^.* \\(\\d+\\)$"));
    QStringList found;
    for (const QString &name :
         QDir(QDir::tempPath()).entryList(QDir::Files | QDir::System | QDir::Hidden))
        if (form.match(name).hasMatch())
            found << name;
    return found;
}

void removeConnectionFilesInTemp()
{
    // Run before each test, so a later count of one file can only be a file made during that test.
    for (const QString &name : connectionFilesInTemp())
        QFile::remove(QDir::tempPath() + QLatin1Char('/') + name);
}

QStringList refusals(const QStringList &lines)
{
    // The log lines that report a connection file refused. Tests expect exactly one per refused
    // click.
    return lines.filter(QRegularExpression(QStringLiteral("^connection file refused: ")));
}

} // namespace

// Fixture members are shared across all test functions. The folder and the recording client live
// for the whole run, while the path guard and the window are rebuilt per test in init and
// makeWindow and dropped in cleanup.
class TestMainFormConnect : public QObject
{
    Q_OBJECT

private:
    // Holds the configuration, the client's record files and any empty folder a test points the
    // search path at. It is removed when the test object is destroyed.
    QTemporaryDir mDir;
    // Created once in initTestCase. init calls reset() on it before each test, so done() and the
    // record files speak only of the current test.
    std::unique_ptr<ClientStandIn> mClient;
    std::unique_ptr<PathGuard> mPath;
    // Reset first in cleanup, before the path guard, so the window is gone before the path it was
    // made under changes.
    std::unique_ptr<MainForm> mWindow;

    // Small templates that tell which one a connection file was made from.
    MainForm *makeWindow()
    {
        // Replacing the pointer destroys any earlier window from the same test. Each test thus
        // works on one window whose templates are the two marked ones above.
        mWindow.reset(windowWithConfig(mDir.path(), configDocument(appTemplate, desktopTemplate)));
        return mWindow.get();
    }

    void showPage(MainForm *window, int index)
    {
        // Switches pages by index through the first TabsWidget found: 0 and 1 are the login pages,
        // and 2 is the profile page.
        window->findChild<TabsWidget *>()->setCurrentIndex(index);
    }

    void fill(MainForm *window, int page, const QString &address, const QString &login,
              const QString &password)
    {
        // setText sends no key events, so filling fields never triggers the reminder or the Enter
        // handling by itself.
        child<QLineEdit>(window, QLatin1String(pages[page].address))->setText(address);
        child<QLineEdit>(window, QLatin1String(pages[page].login))->setText(login);
        child<QLineEdit>(window, QLatin1String(pages[page].password))->setText(password);
    }

    void clickConnect(MainForm *window, int page)
    {
        // Page 0 uses btConnect and any other page number uses btConnect_2.
        child<QPushButton>(window,
                           page == 0 ? QStringLiteral("btConnect") : QStringLiteral("btConnect_2"))
            ->click();
    }

    void setRemember(MainForm *window, int page)
    {
        // A press on the page's label, not a click, is what the tests use to switch remembering
        // on.
        QTest::mousePress(child<QWidget>(window, page == 0 ? QStringLiteral("labCheck")
                                                           : QStringLiteral("labCheck_2")),
                          Qt::LeftButton);
    }

    void chooseTariff(MainForm *window, int tariff)
    {
        auto *label = child<QWidget>(window, QStringLiteral("labConnType2"));
        // The press opens the tariff popup as a direct child of the label, which the next lines
        // find and press into.
        QTest::mousePress(label, Qt::LeftButton);
        QWidget *popup = label->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // A failing QVERIFY returns from this helper only, but the test is still marked failed.
        QVERIFY(popup && popup->isVisible());
        // Rows are taken to be the label's height plus 4 pixels apart, starting 3 pixels down.
        // With a 20-pixel label, tariff 0 is pressed at (5, 3) and tariff 1 at (5, 27).
        QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, 3 + tariff * (label->height() + 4)));
    }

    // The file the stand-in was started on, once it has run.
    FileLines startedFile()
    {
        // Waits up to 15 seconds for the client to finish. A client that never ran gives a
        // FileLines with ok false rather than a hang.
        if (!QTest::qWaitFor([this] { return mClient->done(); }, 15000))
            return FileLines();
        // The client must have been started with exactly one argument.
        if (readAll(mClient->recordFile(".argc")) != "1")
            return FileLines();
        const QString path = QString::fromLocal8Bit(readAll(mClient->recordFile(".arg1")));
        // The argument must be a path in the temporary folder. The file must still be there with
        // the same bytes the client recorded when it ran, so a file changed or removed after the
        // start fails here.
        if (!path.startsWith(QDir::tempPath() + QLatin1Char('/')) ||
            readAll(path) != readAll(mClient->recordFile(".file")))
            return FileLines();
        return readConnectionFile(readAll(path));
    }

private slots:
    void initTestCase()
    {
        // Loads the application's resources before any window is built.
        initResources();
        QVERIFY(mDir.isValid());
        // One recording client serves every test. Its readiness is checked once here, so a broken
        // setup fails the run at the start.
        mClient.reset(new ClientStandIn(mDir.path()));
        QVERIFY(mClient->ok());
    }

    void init()
    {
        // Starts each test from an empty store, with no profiles and no selection, so remembered
        // profiles from earlier tests cannot leak in.
        writeStore({}, {});
        // Old connection files would spoil the counts that tests make of the temporary folder.
        removeConnectionFilesInTemp();
        mClient->reset();
        // Rebuilt for each test, after the client is reset, and released again in cleanup.
        mPath.reset(new PathGuard(mDir.path()));
    }

    void cleanup()
    {
        mWindow.reset();
        mPath.reset();
        // A reminder left open would still be found by visibleToolTip in the next test.
        QToolTip::hideText();
    }

    void reminder_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reminded");
        // Page 0 checks login, password, then address. Page 1 checks address, login, then
        // password. In each row the expected field is the first empty one in that page's order.
        QTest::newRow("1C, all empty") << 0 << ""
                                       << ""
                                       << ""
                                       << "edLogin";
        QTest::newRow("1C, login only") << 0 << ""
                                        << "u"
                                        << ""
                                        << "edPassword";
        QTest::newRow("1C, no address") << 0 << ""
                                        << "u"
                                        << "p"
                                        << "edHost_2";
        QTest::newRow("1C, no login") << 0 << "h"
                                      << ""
                                      << "p"
                                      << "edLogin";
        QTest::newRow("1C, no password") << 0 << "h"
                                         << "u"
                                         << ""
                                         << "edPassword";
        QTest::newRow("server, all empty") << 1 << ""
                                           << ""
                                           << ""
                                           << "edHost";
        QTest::newRow("server, address only") << 1 << "h"
                                              << ""
                                              << ""
                                              << "edLogin_2";
        QTest::newRow("server, no password") << 1 << "h"
                                             << "u"
                                             << ""
                                             << "edPassword_2";
        QTest::newRow("server, no address") << 1 << ""
                                            << "u"
                                            << "p"
                                            << "edHost";
        QTest::newRow("server, no login") << 1 << "h"
                                          << ""
                                          << "p"
                                          << "edLogin_2";
    }

    void reminder()
    {
        QFETCH(int, page);
        QFETCH(QString, address);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, reminded);
        MainForm *window = makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        showPage(window, page);
        fill(window, page, address, login, password);
        // The other page's fields are full: only the current page counts.
        fill(window, 1 - page, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
        // Taken before the click, to show that the reminder points at the field without moving the
        // keyboard focus.
        QWidget *focused = QApplication::focusWidget();

        // Each click on the page's button is expected to log this debug line. An unexpected extra
        // message would fail the test.
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_btConnect_clicked");
        clickConnect(window, page);
        // The reminder is a tool tip with this exact text.
        QCOMPARE(QToolTip::text(), QStringLiteral("Вы забыли ввести"));
        QLabel *tip = visibleToolTip();
        QVERIFY(tip);
        auto *field = child<QWidget>(window, reminded);
        // Qt puts a tip 2 pixels right of and 16 below the point it is given.
        QCOMPARE(tip->pos() - field->mapToGlobal(QPoint(0, 0)), QPoint(2, 16));
        // Focus must be where it was before the click.
        QCOMPARE(QApplication::focusWidget(), focused);
        QVERIFY(window->isVisible());
        // Gives any start 200 ms to happen. The client must still not have run, since a reminder
        // means no connection was tried.
        QTest::qWait(200);
        QVERIFY(!mClient->done());
    }

    // The release of the Enter key that asked for the reminder would hide a
    // tool tip shown at the press: the reminder comes once the key is up,
    // and stays.
    void reminderByEnter_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus"); // empty: the window itself
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("reminded");
        // The reminder goes to the first empty field in page order, not to the focused one. With
        // focus on the password field of page 0, the tip still points at edLogin.
        QTest::newRow("Return in the 1C login")
            << 0 << "edLogin" << int(Qt::Key_Return) << 0 << "edLogin";
        QTest::newRow("keypad Enter in the 1C password")
            << 0 << "edPassword" << int(Qt::Key_Enter) << 0 << "edLogin";
        QTest::newRow("keypad Enter on the tariff label")
            << 0 << "labConnType2" << int(Qt::Key_Enter) << 0 << "edLogin";
        QTest::newRow("Return in the server address")
            << 1 << "edHost" << int(Qt::Key_Return) << 0 << "edHost";
        QTest::newRow("keypad Enter in the server password")
            << 1 << "edPassword_2" << int(Qt::Key_Enter) << 0 << "edHost";
        QTest::newRow("keypad Enter on the window")
            << 1 << "" << int(Qt::Key_Enter) << 0 << "edHost";
        // Three repeats send three release and press pairs between the real press and release.
        QTest::newRow("Return held down")
            << 0 << "edLogin" << int(Qt::Key_Return) << 3 << "edLogin";
    }

    void reminderByEnter()
    {
        QFETCH(int, page);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, repeats);
        QFETCH(QString, reminded);
        MainForm *window = makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        showPage(window, page);
        fill(window, page, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""));
        // An empty focus column sends the keys to the window itself.
        QWidget *target = focus.isEmpty() ? window : child<QWidget>(window, focus);
        QVERIFY(target);
        target->setFocus();

        // Lives until the end of the test, so every non-modifier key event, repeats and the final
        // release included, would close a tip already shown. A tip visible afterwards must have
        // appeared after the release.
        const KeyEventTipHider hider;
        QTest::keyPress(target, Qt::Key(key));
        // A held key repeats as release and press pairs marked as repeats.
        for (int i = 0; i < repeats; ++i) {
            for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
                // The last argument marks the event as an auto-repeat, as a held key produces.
                QKeyEvent repeat(type, key, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(target, &repeat);
            }
        }
        QTest::keyRelease(target, Qt::Key(key));
        // Waits up to 10 seconds because the reminder comes only after the release has been
        // handled.
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 10000);
        QCOMPARE(QToolTip::text(), QStringLiteral("Вы забыли ввести"));
        QLabel *tip = visibleToolTip();
        QVERIFY(tip);
        QCOMPARE(tip->pos() - child<QWidget>(window, reminded)->mapToGlobal(QPoint(0, 0)),
                 QPoint(2, 16));
        // Still there once everything queued has run.
        QCoreApplication::processEvents();
        // Deletions queued by the hider run now. A tip it had closed would be deleted here and
        // fail the next two checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QToolTip::isVisible());
        QVERIFY(visibleToolTip());
        QVERIFY(window->isVisible());
    }

    // The Enter keys of both pages' fields and of the tariff label click
    // btConnect itself.
    void enterClicksTheButton()
    {
        MainForm *window = makeWindow();
        auto *button = child<QPushButton>(window, QStringLiteral("btConnect"));
        for (const char *name : {"edHost_2", "edLogin", "edPassword", "labConnType2", "edHost",
                                 "edLogin_2", "edPassword_2"}) {
            // disconnect returns true only when that exact connection existed. Each name thus
            // proves its returnPressed is wired to btConnect's click, the fields of page 1
            // included. The name is printed on failure.
            QVERIFY2(QObject::disconnect(child<QWidget>(window, QLatin1String(name)),
                                         SIGNAL(returnPressed()), button, SLOT(click())),
                     name);
        }
    }

    // What the reminder relies on in Qt's tool tip (qtooltip.cpp): the tip is
    // a top-level label of window type Qt::ToolTip, it watches the whole
    // application through an event filter of its own, and a Leave reaching
    // that filter hides it soon after. Once the filter is taken off, a Leave
    // leaves it shown. A Qt that changes any of this fails here first.
    void qtTipHidesOnLeaveThroughItsFilter_data()
    {
        QTest::addColumn<bool>("filterAside");
        QTest::newRow("filter in place: hidden") << false;
        QTest::newRow("filter aside: shown") << true;
    }

    void qtTipHidesOnLeaveThroughItsFilter()
    {
        QFETCH(bool, filterAside);
        // A plain widget keeps the check to Qt's own tip, with no part of MainForm involved.
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString text = QStringLiteral("Вы забыли ввести");
        QToolTip::showText(window.mapToGlobal(QPoint(0, 0)), text);
        QVERIFY(QToolTip::isVisible());
        QLabel *tip = visibleToolTip();
        QVERIFY2(tip, "no visible top-level label of window type Qt::ToolTip");
        QCOMPARE(tip->text(), text);
        // An application filter of the tip's own: taking it off the
        // application is what sets it aside.
        int leavesSeen = 0;
        // Shows that the Leave sent below really reaches the window, whether or not the tip's
        // filter is in place.
        EventCounter seen(&window, QEvent::Leave, &leavesSeen);
        // Put back however the test ends, so that later tests see Qt's tip as it is.
        const QPointer<QLabel> heldTip(tip);
        // Runs at every exit, an early return from a failed check included. Later tests would
        // otherwise see a tip that ignores Leave events.
        const auto restoreFilter = qScopeGuard([&] {
            if (filterAside && heldTip)
                qApp->installEventFilter(heldTip);
        });
        if (filterAside)
            qApp->removeEventFilter(tip);
        QEvent left(QEvent::Leave);
        QCoreApplication::sendEvent(&window, &left);
        // Exactly one Leave arrived, so what follows comes from this event alone.
        QCOMPARE(leavesSeen, 1);
        if (!filterAside) {
            // With the filter in place, the tip has 10 seconds to hide after the Leave.
            QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10000);
            return;
        }
        // Qt hides a tip 300 ms after a Leave event: a later timer fires after it.
        QTimer later;
        later.setSingleShot(true);
        QSignalSpy fired(&later, SIGNAL(timeout()));
        // 1000 ms is well past the 300 ms hide delay, so a hide set off by the Leave would already
        // have happened.
        later.start(1000);
        QVERIFY(fired.wait(10000));
        QVERIFY(QToolTip::isVisible());
        // The same label is still shown: it was not hidden and replaced by a new one.
        QCOMPARE(visibleToolTip(), tip);
    }

    // A reminder that opens under the resting pointer takes the pointer from
    // the field: the window system then tells the window that the pointer
    // left it, as sent here. The reminder stays, and the window's widgets
    // still learn that the pointer left them; a pointer that really left goes
    // on hiding it.
    void reminderUnderThePointer_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("onTheTip");
        QTest::newRow("clicked, pointer on the reminder") << false << true;
        QTest::newRow("Return, pointer on the reminder") << true << true;
        QTest::newRow("clicked, pointer gone") << false << false;
        QTest::newRow("Return, pointer gone") << true << false;
    }

    void reminderUnderThePointer()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, onTheTip);
        MainForm *window = makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        showPage(window, 0);
        fill(window, 0, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""));
        auto *field = child<QLineEdit>(window, QStringLiteral("edLogin"));
        field->setFocus();
        // Where the reminder will open: 2 pixels right of and 16 below the corner.
        const QPoint resting = field->mapToGlobal(QPoint(10, 24));
        // The pointer rests there before the connect, as a user's pointer would rest over the
        // field.
        QCursor::setPos(resting);
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_btConnect_clicked");
        if (byKey)
            QTest::keyClick(field, Qt::Key_Return);
        else
            child<QPushButton>(window, QStringLiteral("btConnect"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(visibleToolTip(), 10000);
        QLabel *tip = visibleToolTip();
        const QPoint placed = tip->pos();
        // Proves the tip really opened under the resting pointer, which is the case this test is
        // about.
        QVERIFY(tip->frameGeometry().contains(resting));
        if (!onTheTip) {
            // A point 5 pixels beyond the tip's bottom-right corner, off the tip yet still on the
            // window, stands for a pointer that really moved away.
            const QPoint elsewhere = tip->frameGeometry().bottomRight() + QPoint(5, 5);
            QVERIFY(window->frameGeometry().contains(elsewhere));
            QCursor::setPos(elsewhere);
        }

        int windowLeaves = 0;
        EventCounter counter(window, QEvent::Leave, &windowLeaves);
        QEvent left(QEvent::Leave);
        // Sent to the native window, where the window system would deliver it, rather than to the
        // widget. The widget count below then shows that Qt passed it on to the window's widgets.
        QCoreApplication::sendEvent(window->windowHandle(), &left);
        if (!onTheTip) {
            // A pointer that really left still hides the reminder, as in Qt's own behaviour.
            QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10000);
            return;
        }
        // The widgets learned that the pointer left, even though the reminder stayed.
        QCOMPARE(windowLeaves, 1);
        // Qt hides a tip 300 ms after a Leave event: a later timer fires after it.
        QTimer later;
        later.setSingleShot(true);
        QSignalSpy fired(&later, SIGNAL(timeout()));
        later.start(1000);
        QVERIFY(fired.wait(10000));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(visibleToolTip(), tip);
        // The tip was not hidden and shown again somewhere else.
        QCOMPARE(tip->pos(), placed);
        // The tip still goes with the next key press.
        const KeyEventTipHider hider;
        // A non-modifier key press is one that the hider closes tips on.
        QTest::keyClick(field, Qt::Key_A);
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10000);
    }

    // Text that would end a line of the connection file, typed into a login
    // page: no file, no client, the window as after any failed start.
    void lineBreakRefused_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field"); // "address" or "login"
        QTest::addColumn<QString>("value");
        // CRLF inside the address would start new lines of settings in the file if it were written
        // unchecked.
        const QString injected =
            QStringLiteral("rdp.example:9991\r\nalternate shell:s:cmd.exe\r\ndrivestoredirect:s:*");
        // The explicit length keeps the embedded NUL: 5 letters, the NUL, CR and LF, then 16
        // characters make 24 units. Without it the text would end at the NUL.
        const QString secondUser = QString::fromUtf16(u"pilot\0\r\nusername:s:admin", 24);
        QTest::newRow("1C, settings in the address") << 0 << "address" << injected;
        QTest::newRow("server, settings in the address") << 1 << "address" << injected;
        QTest::newRow("1C, second user name in the login") << 0 << "login" << secondUser;
        QTest::newRow("server, second user name in the login") << 1 << "login" << secondUser;
        // A single line feed, with no carriage return, must also be refused.
        QTest::newRow("server, lone LF in the login")
            << 1 << "login" << QStringLiteral("pilot\nusername:s:admin");
        QTest::newRow("1C, lone CR in the address")
            << 0 << "address" << QStringLiteral("h\rdrivestoredirect:s:*");
        // The Unicode line separator counts as a line break too.
        QTest::newRow("server, U+2028 in the address")
            << 1 << "address" << QStringLiteral("h\u2028drivestoredirect:s:*");
        // 5 letters, the NUL and 5 more letters make 11 units, so the NUL is kept.
        QTest::newRow("1C, NUL in the login")
            << 0 << "login" << QString::fromUtf16(u"pilot\0admin", 11);
    }

    void lineBreakRefused()
    {
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(QString, value);
        MainForm *window = makeWindow();
        auto *tray = window->findChild<QSystemTrayIcon *>();
        showPage(window, page);
        if (page == 0)
            chooseTariff(window, 1);
        // Every field is filled with acceptable text first. The one bad value below is then the
        // only reason to refuse.
        fill(window, page, QStringLiteral("fit.example"), QStringLiteral("fit"), typedPassword);
        auto *edit = child<QLineEdit>(window, QLatin1String(field == QStringLiteral("address")
                                                                ? pages[page].address
                                                                : pages[page].login));
        edit->setText(value);

        QStringList lines;
        {
            // Records only the messages logged during the refused click, since the scope ends
            // right after it.
            MessageRecorder recorder;
            clickConnect(window, page);
            lines = MessageRecorder::messages();
        }
        // A refused click leaves no connection file behind.
        QCOMPARE(connectionFilesInTemp(), QStringList());
        QVERIFY(window->isVisible());
        // The window stays up and the tray icon hidden, as after a start that failed.
        QVERIFY(!tray->isVisible());
        // Exactly one refusal is logged for the one click.
        QCOMPARE(refusals(lines).size(), 1);
        for (const QString &line : qAsConst(lines)) {
            QVERIFY2(!line.contains(typedPassword), qPrintable(line));
            // Neither the password nor the injected settings text appear in any logged line.
            QVERIFY2(!line.contains(QStringLiteral("drivestoredirect")), qPrintable(line));
        }

        // The same page with fit text: the client runs once, on the one file.
        edit->setText(QStringLiteral("fit.example"));
        clickConnect(window, page);
        const FileLines file = startedFile();
        QVERIFY(file.ok);
        // One file only, so the refused attempt left nothing that the second click could add to.
        QCOMPARE(connectionFilesInTemp().size(), 1);
        QCOMPARE(file.values.value(QStringLiteral("full address:s:")),
                 QStringLiteral("fit.example"));
    }

    // Only the file of a start stays in the temporary folder.
    void connectionFileOnlyForAStart()
    {
        // An empty folder to point the search path at while the start is expected to fail.
        const QString empty = mDir.filePath(QStringLiteral("no-client"));
        QVERIFY(QDir().mkpath(empty));
        MainForm *window = makeWindow();
        showPage(window, 1);
        fill(window, 1, QStringLiteral("h"), QStringLiteral("u"), typedPassword);
        QStringList lines;
        {
            // In effect only inside this block. The start made under it is expected to fail, and
            // after the block the fixture's own guard applies again.
            PathGuard noClient(empty, PathGuard::Only);
            MessageRecorder recorder;
            clickConnect(window, 1);
            lines = MessageRecorder::messages();
        }
        // The file was made (its path was logged) and is gone again.
        QVERIFY(!lines.filter(QDir::tempPath() + QStringLiteral("/korvel_session_id (")).isEmpty());
        // Even so, none remains afterwards.
        QCOMPARE(connectionFilesInTemp(), QStringList());
        QVERIFY(window->isVisible());

        clickConnect(window, 1);
        QVERIFY(startedFile().ok);
        const QStringList files = connectionFilesInTemp();
        // After a start that succeeds, exactly one file remains, and it is the one the client was
        // given as its argument.
        QCOMPARE(files.size(), 1);
        QCOMPARE(QDir::tempPath() + QLatin1Char('/') + files.first(),
                 QString::fromLocal8Bit(readAll(mClient->recordFile(".arg1"))));
    }

    // The file of a click: the page's and tariff's template with the three
    // entries set, in key order.
    void connectionFile_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("tariff");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("keys");
        // Listed in sorted order. Matching the file's keys against this list checks that the file
        // is written sorted, with the three set entries merged into the template's keys.
        const QStringList app{QStringLiteral("alternate shell:s:"),
                              QStringLiteral("full address:s:"), QStringLiteral("password 51:b:"),
                              QStringLiteral("remoteapplicationmode:i:"),
                              QStringLiteral("username:s:")};
        const QStringList desktop{
            QStringLiteral("full address:s:"), QStringLiteral("password 51:b:"),
            QStringLiteral("screen mode id:i:"), QStringLiteral("username:s:")};
        // A backslash in the login reaches the file unchanged.
        QTest::newRow("1C, tariff 0") << 0 << 0 << "KORV\\pilot" << app;
        QTest::newRow("1C, tariff 1") << 0 << 1 << "KORV\\pilot" << desktop;
        // The page-1 row has no tariff to choose; -1 skips chooseTariff.
        QTest::newRow("server") << 1 << -1 << "KORV\\pilot" << desktop;
        // A single blank counts as filled, so no reminder is shown, and it is written as it
        // stands.
        QTest::newRow("1C, login of one blank") << 0 << 0 << " " << app;
        QTest::newRow("server, login of one blank") << 1 << -1 << " " << desktop;
    }

    void connectionFile()
    {
        QFETCH(int, page);
        QFETCH(int, tariff);
        QFETCH(QString, login);
        QFETCH(QStringList, keys);
        MainForm *window = makeWindow();
        showPage(window, page);
        // Only page 0 has the tariff label.
        if (tariff >= 0)
            chooseTariff(window, tariff);
        fill(window, page, QStringLiteral("srv7.korvelia.example:9991"), login, typedPassword);
        clickConnect(window, page);

        const FileLines file = startedFile();
        QVERIFY(file.ok);
        QCOMPARE(file.keys, keys);
        QCOMPARE(file.values.value(QStringLiteral("full address:s:")),
                 QStringLiteral("srv7.korvelia.example:9991"));
        QCOMPARE(file.values.value(QStringLiteral("username:s:")), login);
        const QString hex = file.values.value(QStringLiteral("password 51:b:"));
        // The password entry is written in lower-case hex.
        QCOMPARE(hex, hex.toLower());
        // Unprotecting the hex gives back exactly the typed password, non-Latin characters
        // included.
        QCOMPARE(unprotectedPassword(hex), typedPassword);
    }

    // With a tray the window hides behind its icon; without one (the
    // offscreen platform has none) it is minimised and the icon stays hidden.
    void successStepsAside_data()
    {
        QTest::addColumn<int>("tray");
        QTest::newRow("tray") << int(TrayShown);
        QTest::newRow("no tray") << int(TrayMissing);
        QTest::newRow("the platform's answer") << int(TrayOfThePlatform);
    }

    void successStepsAside()
    {
        QFETCH(int, tray);
        // On a platform that really has a tray, the platform row adds nothing to the two forced
        // rows.
        if (tray == TrayOfThePlatform && QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("this platform shows tray icons: the rows with a tray stand-in cover it");
        struct TrayGuard
        {
            // TrayShown and TrayMissing force the availability answer. TrayOfThePlatform sets
            // nothing, so the platform's own answer is used.
            explicit TrayGuard(int tray)
            {
                if (tray == TrayShown)
                    setTrayAvailabilityForTests([] { return true; });
                else if (tray == TrayMissing)
                    setTrayAvailabilityForTests([] { return false; });
            }
            // Clears the override on every exit, a failed check included, so later tests see the
            // platform's answer.
            ~TrayGuard() { setTrayAvailabilityForTests(nullptr); }
        } guard(tray);
        const bool behindTray = tray == TrayShown;

        MainForm *window = makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *icon = window->findChild<QSystemTrayIcon *>();
        ManualsForm *panel = window->findChild<ManualsForm *>();
        // Opens the side panel first, to check that a successful start also closes it.
        QTest::mousePress(child<QWidget>(window, QStringLiteral("labRightButton")), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        // Before any start the tray icon is hidden.
        QVERIFY(!icon->isVisible());
        showPage(window, 1);
        fill(window, 1, QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p"));
        clickConnect(window, 1);
        // Only with a tray is the icon shown and the window hidden. Without one, the window stays
        // visible and is minimised.
        QCOMPARE(icon->isVisible(), behindTray);
        QVERIFY(!panel->isVisible());
        QCOMPARE(window->isVisible(), !behindTray);
        // Minimising can take effect only after the event loop runs, hence the wait.
        if (!behindTray)
            QTRY_VERIFY_WITH_TIMEOUT(window->isMinimized(), 10000);
        QVERIFY(startedFile().ok);

        // A second start brings the window back in either case.
        QTest::ignoreMessage(QtDebugMsg, R"(("KORVELIA.another.instance"))");
        // The message another instance sends on its own start. Handling it must restore the window
        // and hide the icon in both cases.
        window->ReceiveMessageFromOtherInstance({QStringLiteral("KORVELIA.another.instance")});
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        QVERIFY(!icon->isVisible());
    }

    void rememberWithTheClientFailing_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<ConnInfo>("remembered");
        // The second field matches the page number. The third is "1" on page 0, where tariff 1 is
        // chosen, and null on page 1.
        QTest::newRow("1C") << 0 << ConnInfo{QString(),
                                             QStringLiteral("0"),
                                             QStringLiteral("1"),
                                             QStringLiteral("h1"),
                                             QStringLiteral("u1"),
                                             typedPassword};
        QTest::newRow("server") << 1 << ConnInfo{QString(),
                                                 QStringLiteral("1"),
                                                 QString(),
                                                 QStringLiteral("h1"),
                                                 QStringLiteral("u1"),
                                                 typedPassword};
    }

    void rememberWithTheClientFailing()
    {
        QFETCH(int, page);
        QFETCH(ConnInfo, remembered);
        const ConnInfo other =
            profile(QStringLiteral("Офис"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("other"), QStringLiteral("someone"));
        // One existing profile, selected on both pages, so the test can show where the new profile
        // goes and how the selection moves.
        writeStore({other}, {0, 0});
        const QString empty = mDir.filePath(QStringLiteral("no-client"));
        QVERIFY(QDir().mkpath(empty));
        // In effect for the whole test, so the start fails after the profile has been remembered.
        PathGuard noClient(empty, PathGuard::Only);

        MainForm *window = makeWindow();
        auto *tray = window->findChild<QSystemTrayIcon *>();
        // Remembering is switched on while page 0 is still shown. The press targets the label of
        // the page about to be used.
        setRemember(window, page);
        showPage(window, page);
        if (page == 0)
            chooseTariff(window, 1);
        fill(window, page, QStringLiteral("h1"), QStringLiteral("u1"), typedPassword);
        clickConnect(window, page);

        const Store store = readStore();
        QVERIFY(store.ok);
        // The profile is appended after the existing one even though the client could not be
        // started.
        QCOMPARE(store.profiles, (QList<ConnInfo>{other, remembered}));
        // The profile's first field is null, not merely empty.
        QVERIFY(store.profiles.at(1).at(0).isNull());
        QCOMPARE(store.profiles.at(1).at(2).isNull(), page == 1);
        QVector<int> selected{0, 0};
        // Only this page's selection moves, to the new profile at index 1. The other page keeps 0.
        selected[page] = 1;
        QCOMPARE(store.selected, selected);
        QVERIFY(window->isVisible());
        // A failed start leaves the window visible and the tray icon hidden.
        QVERIFY(!tray->isVisible());
    }

    void twoLaunchesOneProfile()
    {
        MainForm *window = makeWindow();
        setRemember(window, 1);
        showPage(window, 1);
        fill(window, 1, QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("first"));
        clickConnect(window, 1);
        QVERIFY(startedFile().ok);
        // Clears the first run's records so that startedFile checks the second launch alone.
        mClient->reset();
        // Brings the window back after the first start hid or minimised it.
        window->showNormal();
        // Same address and login with a new password: the stored profile is updated in place
        // rather than added again.
        fill(window, 1, QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("second"));
        clickConnect(window, 1);
        QVERIFY(startedFile().ok);

        const Store store = readStore();
        QCOMPARE(store.profiles, (QList<ConnInfo>{ConnInfo{
                                     QString(), QStringLiteral("1"), QString(), QStringLiteral("h"),
                                     QStringLiteral("u"), QStringLiteral("second")}}));
        // Page 0 has no selection (-1), and page 1 selects its only profile.
        QCOMPARE(store.selected, (QVector<int>{-1, 0}));
        // The list is sized to its size hint after the update.
        QCOMPARE(child<QWidget>(window, QStringLiteral("niceList"))->size(),
                 child<QWidget>(window, QStringLiteral("niceList"))->sizeHint());
    }

    void rememberOffSavesNothing()
    {
        MainForm *window = makeWindow();
        // Remember was never pressed, so the successful start must write no "conns" value at all.
        fill(window, 0, QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p"));
        clickConnect(window, 0);
        QVERIFY(startedFile().ok);
        QVERIFY(!storedValue(QStringLiteral("conns")).isValid());
    }

    void profilePageIsNoLoginPage()
    {
        MainForm *window = makeWindow();
        // Index 2 is the profile page, which is neither login page.
        showPage(window, 2);
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_btConnect_clicked");
        // Calling the slot there logs this second debug line. It is expected so that the test does
        // not fail on it.
        QTest::ignoreMessage(QtDebugMsg, "something is really wrong");
        // The slot is invoked by name because the test shows no button on this page. The call must
        // succeed and start nothing.
        QVERIFY(QMetaObject::invokeMethod(window, "on_btConnect_clicked"));
        QVERIFY(window->isVisible());
        QTest::qWait(200);
        QVERIFY(!mClient->done());
    }

    void noPasswordInTheDebugOutput()
    {
        // Created before the window, so messages from construction and from storing the profile
        // are checked too.
        MessageRecorder recorder;
        MainForm *window = makeWindow();
        setRemember(window, 0);
        fill(window, 0, QStringLiteral("h"), QStringLiteral("u"), typedPassword);
        clickConnect(window, 0);
        const FileLines file = startedFile();
        QVERIFY(file.ok);
        const QString hex = file.values.value(QStringLiteral("password 51:b:"));
        // An empty entry would make the prefix check below prove nothing.
        QVERIFY(!hex.isEmpty());
        QVERIFY(!MessageRecorder::messages().isEmpty());
        for (const QString &line : qAsConst(MessageRecorder::messages())) {
            QVERIFY2(!line.contains(typedPassword), qPrintable(line));
            // The first 16 hex digits of the protected password must not appear in the log either.
            QVERIFY2(!line.contains(hex.left(16)), qPrintable(line));
        }
    }
};

QTEST_MAIN(TestMainFormConnect)
#include "test_mainform_connect.moc"
