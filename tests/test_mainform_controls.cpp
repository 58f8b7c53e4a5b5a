// The main window's labels: the remember switches and their keys, the tariff
// chooser, the personal account, minimise, close, the side-panel button and
// the answer to a tab change.
#include "widgets/clickablelabel.h"
#include "resources/initresources.h"
#include "mainformfixture.h"
#include "mainwindow/manualsform.h"
#include "widgets/popupwidget.h"
#include "mainwindow/tabswidget.h"
#include "widgets/urlopener.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <memory>

using namespace mainformtest;

namespace {

// Turns both the label's current pixmap and the resource into QImage and compares them pixel by
// pixel. A label with no pixmap returns false at once, so a label that shows only text or nothing
// never matches a picture.
bool showsPicture(QLabel *label, const QString &path)
{
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    return !pixmap.isNull() && pixmap.toImage() == QPixmap(path).toImage();
}

// Sends a press and then a release at QTest's default position, the widget's centre. The tests
// therefore do not depend on which of the two events the label reacts to.
void press(QWidget *widget)
{
    QTest::mousePress(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

// Any active QTimer found under the widget counts as a running blink. findChildren searches
// recursively, so timers owned by the button's descendants also count.
bool blinking(QWidget *button)
{
    for (QTimer *timer : button->findChildren<QTimer *>())
        if (timer->isActive())
            return true;
    return false;
}

// The side-panel button's style sheet while the panel is shown. Tests compare it to styleSheet()
// exactly, so every space and newline in the text matters.
const char panelShownSheet[] = "QLabel { image: url(:/img/BorderButton.rev.png) } QLabel:hover { "
                               "image: url(:/img/BorderButton.rev.hovered.png) }";
// The panel hidden, the button has the form's own look back.
const char panelHiddenSheet[] = "QLabel { image: url(:/img/BorderButton.png) }\n"
                                "QLabel:hover {  image: url(:/img/BorderButton.hovered.png)  }\n";

} // namespace

// Each test builds its own window through makeWindow or windowWithConfig. cleanup destroys it, so
// no widget state carries over from one test or data row to the next.
class TestMainFormControls : public QObject
{
    Q_OBJECT

private:
    // Owns the window under test. Resetting it destroys the previous window before the next one is
    // built.
    std::unique_ptr<MainForm> mWindow;
    // The URLs the window asked to open, collected by the hook installed in initTestCase in place
    // of a real opener.
    QList<QUrl> mOpened;
    // A temporary directory shared by all tests in this object and passed to windowWithConfig as
    // its path. QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir mDir;

    // Replaces any window left from earlier in the same test and keeps ownership in mWindow. The
    // returned raw pointer stays valid until the next reset.
    MainForm *makeWindow()
    {
        mWindow.reset(new MainForm(0, nullptr));
        return mWindow.get();
    }

private slots:
    void initTestCase()
    {
        initResources();
        // Installed once for the whole run. The lambda captures this, which stays valid because
        // QTEST_MAIN keeps the test object alive until every slot has run. It returns true to
        // report the URL as opened.
        setUrlOpenerForTests([this](const QUrl &url) {
            mOpened << url;
            return true;
        });
    }

    void init()
    {
        // Every test starts from the store that writeStore builds from empty arguments. Keys
        // written by an earlier test, such as the remember keys, therefore cannot leak into later
        // checks like the absent-otherKey check in rememberSwitches.
        writeStore({}, {});
        mOpened.clear();
    }

    // QtTest calls this after each test function, so the window is destroyed even when a check
    // above returned early.
    void cleanup() { mWindow.reset(); }

    // Each click writes the key at once, and the picture follows it.
    void rememberSwitches_data()
    {
        // clicked is the label that gets pressed; picture is the label whose check image must
        // follow the state.
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("key");
        // The remember key of the other login page, which this switch must never write.
        QTest::addColumn<QString>("otherKey");
        // The debug lines the click produces. Each one must be registered with ignoreMessage, or
        // QtTest prints it as unexpected output.
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("1C picture")
            << "labCheck"
            << "labCheck"
            << "1c/rememberPassword" << QStringLiteral("srv/rememberPassword")
            << QStringList{QStringLiteral("MainForm::on_labCheck_clicked")};
        // Clicking a caption logs its own handler and the picture's handler. The caption rows
        // therefore expect two lines where the picture rows expect one.
        QTest::newRow("1C caption")
            << "labCheckText"
            << "labCheck"
            << "1c/rememberPassword"
            << "srv/rememberPassword"
            << QStringList{QStringLiteral("MainForm::on_labCheckText_clicked"),
                           QStringLiteral("MainForm::on_labCheck_clicked")};
        QTest::newRow("server picture")
            << "labCheck_2"
            << "labCheck_2"
            << "srv/rememberPassword" << QStringLiteral("1c/rememberPassword")
            << QStringList{QStringLiteral("MainForm::on_labCheck_2_clicked")};
        QTest::newRow("server caption")
            << QStringLiteral("labCheckText_2") << QStringLiteral("labCheck_2")
            << QStringLiteral("srv/rememberPassword") << QStringLiteral("1c/rememberPassword")
            << QStringList{QStringLiteral("MainForm::on_labCheckText_2_clicked"),
                           QStringLiteral("MainForm::on_labCheck_2_clicked")};
    }

    void rememberSwitches()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, picture);
        QFETCH(QString, key);
        QFETCH(QString, otherKey);
        QFETCH(QStringList, lines);
        MainForm *window = makeWindow();
        auto *label = child<ClickableLabel>(window, clicked);
        auto *check = child<QLabel>(window, picture);
        QVERIFY(label && check);
        QVERIFY(showsPicture(check, QStringLiteral(":/img/ch.unchecked.png")));

        // Two clicks from the unchecked start: the first must store "true" and show the checked
        // picture, the second must store "false" and show the unchecked one.
        for (const bool expected : {true, false}) {
            // The expected lines are registered again on each pass. Each ignoreMessage call covers
            // one later message only, and it must be made before the press that produces the
            // message.
            for (const QString &line : lines)
                QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
            press(label);
            // On disk while the window is still open.
            QCOMPARE(storedValue(key),
                     QVariant(expected ? QStringLiteral("true") : QStringLiteral("false")));
            QVERIFY(showsPicture(check, expected ? QStringLiteral(":/img/ch.checked.png")
                                                 : QStringLiteral(":/img/ch.unchecked.png")));
        }
        // After both clicks the other page's key is still absent. This holds only because init
        // gave every test the same empty starting store.
        QVERIFY(!storedValue(otherKey).isValid());
    }

    void tariffChooser()
    {
        MainForm *window = makeWindow();
        auto *label = child<ClickableLabel>(window, QStringLiteral("labConnType2"));
        QCOMPARE(label->text(), QStringLiteral("СТАНДАРТ"));
        // No chooser exists before the first click, so it is created on demand.
        QVERIFY(window->findChildren<PopUpWidget *>().isEmpty());

        press(label);
        const QList<PopUpWidget *> popups = window->findChildren<PopUpWidget *>();
        QCOMPARE(popups.size(), 1);
        PopUpWidget *popup = popups.first();
        // The chooser is parented to the tariff label. That is why the click positions below are
        // given relative to the label's height.
        QCOMPARE(popup->parentWidget(), label);
        QVERIFY(popup->isVisible());
        // A second click on the label while the chooser is open hides it, so the label toggles the
        // chooser.
        press(label);
        QVERIFY(!popup->isVisible());

        // Row 1 is the second band, 4 pixels apart from the first.
        press(label);
        QVERIFY(popup->isVisible());
        // The y coordinate is the label height plus the 4-pixel gap plus 3, which lands 3 pixels
        // inside row 1. For a label 35 pixels high the press is at y = 42.
        QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, label->height() + 4 + 3));
        QVERIFY(!popup->isVisible());
        QCOMPARE(label->text(), QStringLiteral("КОМФОРТ"));
        press(label);
        // The third opening finds exactly the same single popup object as the first, not a new
        // one.
        QCOMPARE(window->findChildren<PopUpWidget *>(), popups); // made once, reused
        // The press at y = 3 falls inside row 0, which puts back the first tariff's text.
        QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, QPoint(5, 3));
        QCOMPARE(label->text(), QStringLiteral("СТАНДАРТ"));
    }

    // Most labels close the open chooser first; the close label does not.
    void labelsHideTheChooser_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("picture") << "labCheck";
        QTest::newRow("server caption") << "labCheckText_2";
        QTest::newRow("personal account") << "labCabinet";
        QTest::newRow("account caption") << "labCabinet2";
    }

    void labelsHideTheChooser()
    {
        QFETCH(QString, clicked);
        // Each row opens the chooser first and then clicks one other label, which must hide the
        // chooser.
        MainForm *window = makeWindow();
        press(child<QWidget>(window, QStringLiteral("labConnType2")));
        PopUpWidget *popup = window->findChild<PopUpWidget *>();
        QVERIFY(popup && popup->isVisible());
        press(child<QWidget>(window, clicked));
        QVERIFY(!popup->isVisible());
    }

    // Without a configuration, both account labels only log their handlers and open nothing. The
    // caption logs its own handler and the picture's, so its press expects two lines.
    void personalAccountBeforeConfiguration()
    {
        MainForm *window = makeWindow();
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_labCabinet2_clicked");
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_labCabinet_clicked");
        press(child<QWidget>(window, QStringLiteral("labCabinet2")));
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_labCabinet_clicked");
        press(child<QWidget>(window, QStringLiteral("labCabinet")));
        QVERIFY(mOpened.isEmpty());
    }

    void personalAccountOpensItsPage()
    {
        // windowWithConfig hands back a raw pointer that mWindow takes over. The next line checks
        // it so that a null result fails the test instead of crashing.
        mWindow.reset(windowWithConfig(mDir.path(), configDocument()));
        QVERIFY(mWindow);
        // With a configuration, the account caption asks the hook to open exactly one URL, and no
        // other URL.
        press(child<QWidget>(mWindow.get(), QStringLiteral("labCabinet2")));
        QCOMPARE(mOpened, QList<QUrl>{QUrl(QStringLiteral("https://lk.korvelia.example/"))});
    }

    // The links of kind 1 changed with this configuration; the end step
    // cleared only the flag of the page shown (kind 0).
    void linksChangedBlink_data()
    {
        QTest::addColumn<bool>("panelOpen");
        QTest::newRow("panel closed") << false;
        QTest::newRow("panel open") << true;
    }

    void linksChangedBlink()
    {
        QFETCH(bool, panelOpen);
        // The third argument of configDocument is the link kind that the existing comment says
        // changed.
        mWindow.reset(windowWithConfig(mDir.path(), configDocument({}, {}, 1)));
        QVERIFY(mWindow);
        MainForm *window = mWindow.get();
        auto *button = child<QLabel>(window, QStringLiteral("labRightButton"));
        TabsWidget *tabs = window->findChild<TabsWidget *>();
        QVERIFY(!blinking(button)); // kind 0 did not change
        // With the panel already open, changing the tab must not start the blink. With it closed,
        // the change must start the blink.
        if (panelOpen)
            press(button);
        tabs->setCurrentIndex(1);
        QCOMPARE(blinking(button), !panelOpen);
        // 8 ticks of 500 ms; a busy machine only delays them.
        QTRY_VERIFY_WITH_TIMEOUT(!blinking(button), 60000);
        if (panelOpen)
            press(button);
        // Going away and coming back to tab 1 does not restart the blink, because the first visit
        // cleared the flag.
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
        QVERIFY(!blinking(button)); // cleared on the first visit
    }

    void sidePanelButton()
    {
        MainForm *window = makeWindow();
        auto *button = child<QLabel>(window, QStringLiteral("labRightButton"));
        ManualsForm *panel = window->findChild<ManualsForm *>();
        QVERIFY(panel && !panel->isVisible());
        QCOMPARE(button->styleSheet(), QLatin1String(panelHiddenSheet));
        // The button is disabled when the window is built without a configuration, so it is
        // enabled here before it can be pressed.
        button->setEnabled(true); // as the configuration's end step does
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_labRightButton_clicked");
        press(button);
        QVERIFY(panel->isVisible());
        // The button's style sheet switches between the two constants, so its look shows whether
        // the panel is open.
        QCOMPARE(button->styleSheet(), QLatin1String(panelShownSheet));
        press(button);
        QVERIFY(!panel->isVisible());
        QCOMPARE(button->styleSheet(), QLatin1String(panelHiddenSheet));
    }

    void minimiseClosesThePanel()
    {
        MainForm *window = makeWindow();
        // The window must be exposed before it is minimised; otherwise isMinimized below would not
        // reflect a real window-state change.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *button = child<QLabel>(window, QStringLiteral("labRightButton"));
        ManualsForm *panel = window->findChild<ManualsForm *>();
        button->setEnabled(true);
        press(button);
        QVERIFY(panel->isVisible());
        // Minimising logs its own handler and the side-panel button's handler. That is how the
        // panel gets closed and the button's sheet reset.
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_labMinimize_clicked");
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_labRightButton_clicked");
        press(child<QWidget>(window, QStringLiteral("labMinimize")));
        QVERIFY(!panel->isVisible());
        QCOMPARE(button->styleSheet(), QLatin1String(panelHiddenSheet));
        QVERIFY(window->isMinimized());
        // Restoring the window does not bring the panel back.
        window->showNormal();
        QVERIFY(!panel->isVisible());
    }

    void closeLabelClosesTheWindow()
    {
        MainForm *window = makeWindow();
        QVERIFY(window->isVisible());
        // The chooser is opened first so that the close path runs with a popup present. The
        // existing comment on labelsHideTheChooser notes that labClose does not hide the chooser
        // first.
        press(child<QWidget>(window, QStringLiteral("labConnType2")));
        PopUpWidget *popup = window->findChild<PopUpWidget *>();
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_labClose_clicked");
        press(child<QWidget>(window, QStringLiteral("labClose")));
        QVERIFY(!window->isVisible());
        // tabIndex can only be in the store because the close handler wrote it, since init started
        // this test from the empty store.
        QVERIFY(storedValue(QStringLiteral("tabIndex")).isValid()); // the close handler saved
        // The popup pointer was taken before the close, so this checks only that the chooser had
        // been created.
        QVERIFY(popup);
    }

    void tabChangeShowsItsPage_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("1C") << 0;
        QTest::newRow("server") << 1;
        QTest::newRow("profiles") << 2;
    }

    void tabChangeShowsItsPage()
    {
        QFETCH(int, index);
        MainForm *window = makeWindow();
        TabsWidget *tabs = window->findChild<TabsWidget *>();
        auto *pages = child<QStackedWidget>(window, QStringLiteral("stackedWidget"));
        tabs->setCurrentIndex(2 - index);
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("MainForm::tabItemChanged %1").arg(index)));
        tabs->setCurrentIndex(index);
        // The stacked widget's page index follows the tab index one to one: 0, 1 and 2 show pages
        // 0, 1 and 2.
        QCOMPARE(pages->currentIndex(), index);
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order. The
// .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainFormControls)
#include "test_mainform_controls.moc"
