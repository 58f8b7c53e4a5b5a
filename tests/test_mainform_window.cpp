// The main window's outline, mask and painting, dragging with the panel
// following, and the keypad Enter key that clicks btConnect once.
#include "resources/initresources.h"
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "mainwindow/tabswidget.h"
#include "mainwindow/windowshape.h"

#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Registers both enum types with the meta-type system so QTest data columns can hold them and
// QFETCH can read them back.
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Qt::Key)

namespace {

// Finds the side panel among the window's descendants by type; findChild gives nullptr when there
// is none, which panelFollowsTheWindow checks before relying on it.
ManualsForm *panelOf(MainForm &window)
{
    return window.findChild<ManualsForm *>();
}

// Finds the connect button by object name, so the Enter-key tests depend on the form keeping the
// name btConnect.
QPushButton *connectButton(MainForm &window)
{
    return window.findChild<QPushButton *>(QStringLiteral("btConnect"));
}

// Builds one mouse event with both a widget-local and a global position and delivers it at once
// through sendEvent, so the handlers run without a real cursor; button is the button that changed,
// held is the set still down after the event, which is why a release passes Qt::NoButton as held.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, QPoint global,
               Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The segments of a path made of moveTo/lineTo pairs.
QVector<QLineF> segments(const QPainterPath &path)
{
    QVector<QLineF> lines;
    // Reads elements two at a time, each pair taken as moveTo then lineTo; with an odd count the
    // last element is left out.
    for (int i = 0; i + 1 < path.elementCount(); i += 2) {
        const QPainterPath::Element from = path.elementAt(i);
        const QPainterPath::Element to = path.elementAt(i + 1);
        // Any other pairing, such as a curve, yields an empty list, so the comparison fails
        // instead of matching part of the path.
        if (!from.isMoveTo() || !to.isLineTo())
            return {};
        lines << QLineF(from.x, from.y, to.x, to.y);
    }
    return lines;
}

// The expected window mask for a 330 by 392 window: the border's top is pushed out to y -1 and its
// right chamfer out to x 331, and on the left the strip runs from x 0 to 24, with points at x 7,
// such as {7, 140}, cutting notches into it.
const QPolygon partMask({{36, -1},
                         {289, -1},
                         {331, 41},
                         {330, 351},
                         {289, 392},
                         {36, 393},
                         {24, 380},
                         {24, 380},
                         {-1, 356},
                         {0, 259},
                         {7, 252},
                         {0, 244},
                         {0, 147},
                         {7, 140},
                         {0, 132},
                         {0, 35},
                         {23, 12}});

// Reference colour for paintsStripAndBorder; only its red channel is compared, within 40.
const QColor darkStrip(0x2b, 0x2a, 0x29);

} // namespace

class TestMainFormWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function.
    void initTestCase() { initResources(); }

    void borderSegments()
    {
        // Clockwise from the top-left: top edge, the right chamfers and edge, the bottom edge,
        // then the left side at x 24, where the strip begins, back to {36, 0}.
        const QVector<QLineF> expected = {
            {36, 0, 289, 0},     {289, 0, 330, 41},  {330, 41, 330, 351}, {330, 351, 289, 392},
            {289, 392, 36, 392}, {36, 392, 24, 380}, {24, 380, 24, 12},   {24, 12, 36, 0}};
        // segments() returns an empty list for a path not built from moveTo/lineTo pairs, so a
        // path drawn any other way fails here.
        QCOMPARE(segments(windowBorderPath(QSize(330, 392))), expected);
    }

    void maskPolygon()
    {
        // QPolygon equality is point by point, so the order and every repeated point, such as the
        // two {24, 380}, must match.
        QCOMPARE(windowMaskPolygon(QSize(330, 392), tabStripOutline(24, 3)), partMask);
    }

    void windowMask_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("inside");
        // {0, 0} lies outside the cut from {0, 35} to {23, 12}.
        QTest::newRow("top-left corner") << QPoint(0, 0) << false;
        QTest::newRow("above the strip's slant") << QPoint(2, 2) << false;
        QTest::newRow("below the strip's end") << QPoint(5, 380) << false;
        QTest::newRow("right of the big chamfer") << QPoint(325, 3) << false;
        QTest::newRow("bottom-right chamfer") << QPoint(325, 388) << false;
        QTest::newRow("middle") << QPoint(160, 200) << true;
        QTest::newRow("on the strip") << QPoint(3, 60) << true;
        // At y 140 the mask's edge goes in to {7, 140}, so x 3 falls outside there, while x 3 at y
        // 60 is on the strip.
        QTest::newRow("in a notch") << QPoint(3, 140) << false;
        // With the mask's top edge at y -1, row 0 stays inside; the right column 329 and bottom
        // row 391 fall just inside edges at x 330 and y 392.
        QTest::newRow("top row") << QPoint(100, 0) << true;
        QTest::newRow("right column") << QPoint(329, 200) << true;
        QTest::newRow("bottom row") << QPoint(100, 391) << true;
    }

    void windowMask()
    {
        QFETCH(QPoint, pixel);
        QFETCH(bool, inside);
        MainForm window(0, nullptr);
        // Both checks read the mask set by the constructor, without showing the window.
        QCOMPARE(window.mask(), QRegion(partMask, Qt::OddEvenFill));
        QCOMPARE(window.mask().contains(pixel), inside);
    }

    void panelOutline()
    {
        const QPolygon expected(
            {{294, 0}, {41, 0}, {0, 41}, {0, 351}, {41, 392}, {294, 392}, {306, 380}, {306, 12}});
        // The leading :: reaches the free function, which this test slot of the same name would
        // otherwise hide.
        QCOMPARE(::panelOutline(QSize(330, 392)), expected);

        MainForm window(0, nullptr);
        // The panel's mask is the outline grown by one pixel: points 0 and 1 move up to y -1,
        // point 2 left to x -1 and point 7 right to x 307.
        QPolygon mask = expected;
        mask[0].ry() -= 1;
        mask[1].ry() -= 1;
        mask[2].rx() -= 1;
        mask[7].rx() += 1;
        QCOMPARE(panelOf(window)->mask(), QRegion(mask, Qt::OddEvenFill));
        // {2, 2} sits in the cut corner from {41, 0} to {0, 41}, since 2 + 2 is below 41.
        QVERIFY(!panelOf(window)->mask().contains(QPoint(2, 2)));
        QVERIFY(panelOf(window)->mask().contains(QPoint(150, 200)));
    }

    void paintsStripAndBorder()
    {
        MainForm window(0, nullptr);
        // grab renders the unshown window into a pixmap, so pixels can be read without a screen.
        const QImage image = window.grab().toImage();
        // The dark strip: the right-most 29 columns, under the side-panel button's
        // transparent parts.
        const QRgb strip = image.pixel(305, 200);
        // Only the red channel is tested, within 40 of darkStrip's 0x2b.
        QVERIFY2(qAbs(qRed(strip) - darkStrip.red()) < 40, qPrintable(QString::number(strip, 16)));
        // The grey border on the bottom edge, inner half of the pen.
        const QRgb border = image.pixel(150, 391);
        // y 391 is the last row inside the window; red between 0x60 and 0xd0 counts as grey and
        // rules out the white palette.
        QVERIFY2(qRed(border) < 0xd0 && qRed(border) > 0x60,
                 qPrintable(QString::number(border, 16)));
        // The palette's white between the banner and the pages.
        QCOMPARE(image.pixel(150, 93) & 0xffffff, 0xffffffu);
    }

    void panelFollowsTheWindow()
    {
        MainForm window(0, nullptr);
        ManualsForm *panel = panelOf(window);
        QVERIFY(panel);
        QVERIFY(!panel->isVisible());
        // Equal minimum and maximum sizes make the panel's size fixed.
        QCOMPARE(panel->size(), QSize(306, 392));
        QCOMPARE(panel->minimumSize(), panel->maximumSize());
        window.move(100, 50);
        // The panel sits 329 pixels right of the window's x at the same y: 100 + 329 = 429, and
        // after the second move 7 + 329 = 336.
        QCOMPARE(panel->pos(), QPoint(429, 50));
        window.move(7, 300);
        QCOMPARE(panel->pos(), QPoint(336, 300));
    }

    void dragWithAnyButton_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void dragWithAnyButton()
    {
        QFETCH(Qt::MouseButton, button);
        MainForm window(0, nullptr);
        window.move(100, 50);
        // Window-local press point; with the window at {100, 50} its global point is {260, 100}.
        const QPoint grab(160, 50);
        sendMouse(&window, QEvent::MouseButtonPress, grab, QPoint(260, 100), button, button);
        // The global point moves by {40, 30}, so the window goes from {100, 50} to {140, 80} and
        // the panel to {140 + 329, 80} = {469, 80}.
        sendMouse(&window, QEvent::MouseMove, grab + QPoint(40, 30), QPoint(300, 130), Qt::NoButton,
                  button);
        QCOMPARE(window.pos(), QPoint(140, 80));
        QCOMPARE(panelOf(window)->pos(), QPoint(469, 80));
        // After the release a further move, even far away, must leave the window where it is.
        sendMouse(&window, QEvent::MouseButtonRelease, grab, QPoint(300, 130), button,
                  Qt::NoButton);
        sendMouse(&window, QEvent::MouseMove, grab, QPoint(500, 500), Qt::NoButton, Qt::NoButton);
        QCOMPARE(window.pos(), QPoint(140, 80));
    }

    void dragFromFreeSpots_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<bool>("drags");
        // Children that let the press through make the window drag; labCheckText and edLogin keep
        // the press and the window stays put.
        QTest::newRow("logo") << "labLogo" << true;
        QTest::newRow("banner") << "labPlanet" << true;
        QTest::newRow("icon label") << "labLogin" << true;
        QTest::newRow("header row") << "horizontalLayoutWidget" << true;
        QTest::newRow("page") << "page" << true;
        QTest::newRow("clickable label") << "labCheckText" << false;
        QTest::newRow("field") << "edLogin" << false;
    }

    void dragFromFreeSpots()
    {
        // The press goes to the widget under the cursor and on to the window
        // only when that widget leaves it.
        QFETCH(QString, child);
        QFETCH(bool, drags);
        MainForm window(0, nullptr);
        window.move(100, 50);
        auto *target = window.findChild<QWidget *>(child);
        QVERIFY(target);
        const QPoint local(2, 2);
        const QPoint global = target->mapToGlobal(local);
        sendMouse(target, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
        // The move is sent to the window with its own local point; a drag shifts the window by
        // {10, 10} to {110, 60}.
        sendMouse(&window, QEvent::MouseMove, window.mapFromGlobal(global) + QPoint(10, 10),
                  global + QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window.pos(), drags ? QPoint(110, 60) : QPoint(100, 50));
    }

    void pressAtOriginStartsNoDrag()
    {
        MainForm window(0, nullptr);
        window.move(100, 50);
        sendMouse(&window, QEvent::MouseButtonPress, QPoint(0, 0), QPoint(100, 50), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(&window, QEvent::MouseMove, QPoint(30, 30), QPoint(130, 80), Qt::NoButton,
                  Qt::LeftButton);
        QCOMPARE(window.pos(), QPoint(100, 50));
    }

    void enterKey_data()
    {
        QTest::addColumn<QString>("focus"); // empty: the window itself
        QTest::addColumn<Qt::Key>("key");
        // clicks is how many times btConnect must emit clicked for one key press.
        QTest::addColumn<int>("clicks");
        // In each of the six fields both keypad Enter and Return click once.
        for (const char *field :
             {"edHost_2", "edLogin", "edPassword", "edHost", "edLogin_2", "edPassword_2"}) {
            QTest::addRow("keypad Enter in %s", field) << field << Qt::Key_Enter << 1;
            QTest::addRow("Return in %s", field) << field << Qt::Key_Return << 1;
        }
        QTest::newRow("keypad Enter on the tariff label") << "labConnType2" << Qt::Key_Enter << 1;
        // On the tariff label and on the window only keypad Enter clicks; Return and other keys
        // click nothing.
        QTest::newRow("Return on the tariff label") << "labConnType2" << Qt::Key_Return << 0;
        QTest::newRow("keypad Enter on the window") << "" << Qt::Key_Enter << 1;
        QTest::newRow("Return on the window") << "" << Qt::Key_Return << 0;
        QTest::newRow("other key on the window") << "" << Qt::Key_Space << 0;
    }

    void enterKey()
    {
        QFETCH(QString, focus);
        QFETCH(Qt::Key, key);
        QFETCH(int, clicks);
        MainForm window(0, nullptr);
        QPushButton *button = connectButton(window);
        button->setEnabled(true); // as after the configuration's end step
        QWidget *target = focus.isEmpty() ? &window : window.findChild<QWidget *>(focus);
        QVERIFY(target);
        // For edHost alone, not edHost_2, stackedWidget is switched to index 1 through its
        // currentIndex property before focus is set.
        if (focus.startsWith(QLatin1String("edHost")) && focus != QLatin1String("edHost_2"))
            window.findChild<QWidget *>(QStringLiteral("stackedWidget"))
                ->setProperty("currentIndex", 1);
        target->setFocus();
        // The spy starts counting here, so nothing done during set-up can add to the count.
        QSignalSpy clicked(button, SIGNAL(clicked()));
        // The event goes to the focused widget and up to the window when ignored.
        QTest::keyClick(target, key);
        QCOMPARE(clicked.count(), clicks);
    }

    void disabledButtonIgnoresEnter()
    {
        MainForm window(0, nullptr);
        QPushButton *button = connectButton(window);
        button->setEnabled(false);
        QSignalSpy clicked(button, SIGNAL(clicked()));
        auto *field = window.findChild<QLineEdit *>(QStringLiteral("edLogin"));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Enter);
        // The second press goes to the window directly, so both routes to the button are checked
        // while it is disabled.
        QTest::keyClick(&window, Qt::Key_Enter);
        QCOMPARE(clicked.count(), 0);
    }

    void constructionSteps()
    {
        MainForm window(0, nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Korvelia"));
        auto *tariff = window.findChild<QWidget *>(QStringLiteral("labConnType2"));
        QCOMPARE(tariff->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(tariff->font().weight(), int(QFont::Normal));
        QVERIFY(!tariff->font().italic());

        // Exactly these twelve widgets must carry a drop shadow, and no other widget of the
        // window.
        const QStringList shadowed = {QStringLiteral("btExport"),   QStringLiteral("btImport"),
                                      QStringLiteral("edHost_2"),   QStringLiteral("edLogin"),
                                      QStringLiteral("edPassword"), QStringLiteral("labConnType2"),
                                      QStringLiteral("btConnect"),  QStringLiteral("scrollArea"),
                                      QStringLiteral("edLogin_2"),  QStringLiteral("edPassword_2"),
                                      QStringLiteral("edHost"),     QStringLiteral("btConnect_2")};
        // findChildren is recursive, so it also reaches the side panel, a child that is a window
        // of its own.
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            if (widget->window() != &window)
                continue; // the side panel's own widgets
            auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(widget->graphicsEffect());
            // Checked both ways: a listed widget without a shadow and an unlisted one with a
            // shadow both fail, naming the widget.
            QVERIFY2(bool(shadow) == shadowed.contains(widget->objectName()),
                     qPrintable(widget->objectName()));
            if (!shadow)
                continue;
            // Every shadow must share the same blur, colour and offset.
            QCOMPARE(shadow->blurRadius(), 9.0);
            QCOMPARE(shadow->color(), QColor(0, 0, 0, 160));
            QCOMPARE(shadow->offset(), QPointF(4, 4));
        }
    }
};

// Creates the application and runs every private slot in order; each name_data slot supplies the
// rows for the slot of that name.
QTEST_MAIN(TestMainFormWindow)
#include "test_mainform_window.moc"
