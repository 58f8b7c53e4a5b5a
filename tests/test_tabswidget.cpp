// The vertical tab strip: outline, current-tab area, separators, press bands,
// the selection signal with its debug line, and what it paints.
#include "resources/initresources.h"
#include "mainwindow/mainform.h"
#include "mainwindow/tabswidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

// Registers QVector<QLine> with the meta-type system, which QTest needs before it can be a data
// column in separators_data.
Q_DECLARE_METATYPE(QVector<QLine>)

namespace {

// Returns the first TabsWidget found among the window's descendants, or null if there is none;
// placedAlongTheLeftEdge checks it is not null and is a direct child.
TabsWidget *stripOf(MainForm &window)
{
    return window.findChild<TabsWidget *>();
}

// A press at pixel (x, y) of the strip, built by hand so that (0, 0) is meant.
void pressAt(QWidget *widget, int x, int y)
{
    // The event carries an explicit local position, because QTest's own press helpers treat a null
    // QPoint as the widget's centre. sendEvent delivers it at once, so spies and fields can be
    // checked as soon as this returns.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), widget->mapToGlobal(QPoint(x, y)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Each of red, green and blue must lie within the tolerance, and alpha is ignored. For example, a
// red of 0xe0 against orange's 0xef differs by 15, which passes the default of 24.
bool near(QRgb pixel, const QColor &colour, int tolerance = 24)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance &&
           qAbs(qGreen(pixel) - colour.green()) <= tolerance &&
           qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The strip's background fill and the current tab's colour, as the painting tests expect to find
// them.
const QColor dark(0x2b, 0x2a, 0x29);
const QColor orange(0xef, 0x7f, 0x1a);

// Whether a line of the strip's drawing passes near a point: some pixel of
// the 3 x 3 block around it is neither the dark fill nor orange.
bool lineNear(const QImage &image, QPoint centre)
{
    // Antialiased lines blend into the fill, so a single pixel may miss. Any of the nine pixels
    // that is more than 12 off both colours in some channel counts as a line.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QRgb p = image.pixel(centre + QPoint(dx, dy));
            if (!near(p, dark, 12) && !near(p, orange, 12))
                return true;
        }
    }
    return false;
}

} // namespace

class TestTabsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }

    void placedAlongTheLeftEdge()
    {
        MainForm window(0, nullptr);
        TabsWidget *strip = stripOf(window);
        QVERIFY(strip);
        QCOMPARE(strip->parentWidget(), &window);
        // The strip sits 12 pixels below the window's top, is 24 wide and 392 high.
        QCOMPARE(strip->geometry(), QRect(0, 12, 24, 392));
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->mCurrentIndex, 0);
        QCOMPARE(strip->metaObject()->className(), "TabsWidget");
        // Captions in 11 pixels, bold: the DPI scaling leaves them alone.
        QCOMPARE(strip->font().pixelSize(), 11);
        QCOMPARE(strip->font().weight(), int(QFont::Bold));
    }

    void outlinePoints()
    {
        MainForm window(0, nullptr);
        // Tabs repeat every 112 pixels. The outline starts with a 24-pixel diagonal, and each
        // boundary adds a notch 8 deep at y = 112k + 16, here 128 and 240. The closing diagonal
        // ends at 112 * 3 + 32 = 368.
        const QPolygon expected({{24, 0},
                                 {0, 24},
                                 {0, 120},
                                 {8, 128},
                                 {0, 136},
                                 {0, 232},
                                 {8, 240},
                                 {0, 248},
                                 {0, 344},
                                 {24, 368}});
        QCOMPARE(stripOf(window)->mShapePoints, expected);
        QCOMPARE(tabStripOutline(24, 3), expected);
        // One notch per boundary between two tabs.
        QCOMPARE(tabStripOutline(24, 1), QPolygon({{24, 0}, {0, 24}, {0, 120}, {24, 144}}));
        // One tab gives 4 points, and each boundary adds 3: for 4 tabs that is 4 + 3 * 3 = 13.
        QCOMPARE(tabStripOutline(24, 4).size(), 13);
    }

    void currentTabArea_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QPolygon>("area");
        // This is the one-tab outline moved down by 112 * current. For tab 1 it runs from y 112 to
        // 256.
        QTest::newRow("tab 0") << 0 << QPolygon({{24, 0}, {0, 24}, {0, 120}, {24, 144}});
        QTest::newRow("tab 1") << 1 << QPolygon({{24, 112}, {0, 136}, {0, 232}, {24, 256}});
        QTest::newRow("tab 2") << 2 << QPolygon({{24, 224}, {0, 248}, {0, 344}, {24, 368}});
    }

    void currentTabArea()
    {
        QFETCH(int, current);
        QFETCH(QPolygon, area);
        QCOMPARE(::currentTabArea(24, current), area);
    }

    void separators_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QVector<QLine>>("lines");
        // Each separator starts at a notch (8, y) and ends 16 pixels up or down at x 24. Boundary
        // b rises when b <= current. The list order is compared too, so for tab 2 the 240 line
        // comes first.
        QTest::newRow("tab 0: both fall")
            << 0 << QVector<QLine>{QLine(8, 128, 24, 144), QLine(8, 240, 24, 256)};
        QTest::newRow("tab 1: one rises, one falls")
            << 1 << QVector<QLine>{QLine(8, 128, 24, 112), QLine(8, 240, 24, 256)};
        QTest::newRow("tab 2: both rise")
            << 2 << QVector<QLine>{QLine(8, 240, 24, 224), QLine(8, 128, 24, 112)};
    }

    void separators()
    {
        QFETCH(int, current);
        QFETCH(QVector<QLine>, lines);
        QCOMPARE(tabSeparators(24, 3, current), lines);
    }

    void paintsCurrentTabAndSeparators_data()
    {
        QTest::addColumn<int>("current");
        QTest::newRow("tab 0") << 0;
        QTest::newRow("tab 1") << 1;
        QTest::newRow("tab 2") << 2;
    }

    void paintsCurrentTabAndSeparators()
    {
        QFETCH(int, current);
        MainForm window(0, nullptr);
        TabsWidget *strip = stripOf(window);
        strip->setCurrentIndex(current);
        const QImage image = strip->grab().toImage();

        // Inside the current tab, beside its caption: orange. Inside the others: dark.
        for (int tab = 0; tab < 3; ++tab) {
            // x = 3 stays clear of the diagonals, and y = 112 * tab + 40 lies inside that tab's
            // band.
            const QRgb p = image.pixel(3, 112 * tab + 40);
            QVERIFY2(near(p, tab == current ? orange : dark),
                     qPrintable(QStringLiteral("tab %1: %2").arg(tab).arg(p, 0, 16)));
        }
        // Below the outline's end only the dark fill.
        QVERIFY(near(image.pixel(12, 385), dark, 2));
        // Each boundary's separator goes one way only.
        for (int boundary = 1; boundary <= 2; ++boundary) {
            const int y = 112 * boundary;
            const bool rises = boundary <= current;
            // These are the separator midpoints. For boundary 1 the rising line runs from (8, 128)
            // to (24, 112), with its middle at (16, 120) = y + 8. The falling line runs to (24,
            // 144), with its middle at (16, 136) = y + 24.
            const QPoint risingMiddle(16, y + 8);
            const QPoint fallingMiddle(16, y + 24);
            QVERIFY2(lineNear(image, rises ? risingMiddle : fallingMiddle),
                     qPrintable(QStringLiteral("boundary %1").arg(boundary)));
            QVERIFY2(!lineNear(image, rises ? fallingMiddle : risingMiddle),
                     qPrintable(QStringLiteral("boundary %1").arg(boundary)));
        }
    }

    void captionsInWhite()
    {
        MainForm window(0, nullptr);
        const QImage image = stripOf(window)->grab().toImage();
        // Each caption's middle lies at y = 112 * i + 16 + 56; some white is there.
        for (int tab = 0; tab < 3; ++tab) {
            int white = 0;
            // A 20 by 16 window of 320 pixels; more than 5 near-white pixels at a tolerance of 60
            // count as a caption.
            for (int y = 112 * tab + 62; y < 112 * tab + 82; ++y) {
                for (int x = 4; x < 20; ++x)
                    white += near(image.pixel(x, y), Qt::white, 60) ? 1 : 0;
            }
            QVERIFY2(white > 5, qPrintable(QStringLiteral("tab %1").arg(tab)));
        }
    }

    void pressBands_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("logged");  // index in the debug line, -1 none
        QTest::addColumn<int>("emitted"); // index reported, -1 nothing
        // Presses at y <= 16 do nothing. Below that, the index is (y - 16) / 112: y 17 and 127
        // give 0, 128 gives 1, and 352 gives 3. Index 3 is logged but rejected, so no signal is
        // emitted.
        QTest::newRow("top pixel") << 0 << -1 << -1;
        QTest::newRow("y = T") << 16 << -1 << -1;
        QTest::newRow("first of tab 0") << 17 << 0 << 0;
        QTest::newRow("last of tab 0") << 127 << 0 << 0;
        QTest::newRow("first of tab 1") << 128 << 1 << 1;
        QTest::newRow("last of tab 1") << 239 << 1 << 1;
        QTest::newRow("first of tab 2") << 240 << 2 << 2;
        QTest::newRow("last of tab 2") << 351 << 2 << 2;
        QTest::newRow("below the last tab") << 352 << 3 << -1;
        QTest::newRow("bottom") << 391 << 3 << -1;
    }

    void pressBands()
    {
        QFETCH(int, y);
        QFETCH(int, logged);
        QFETCH(int, emitted);
        MainForm window(0, nullptr);
        TabsWidget *strip = stripOf(window);
        // Starting from 1, a press that selects nothing can be told apart from the default index
        // 0.
        strip->setCurrentIndex(1);
        QApplication::processEvents(); // no repaint pending
        QSignalSpy changed(strip, SIGNAL(currentIndexChanged(int)));
        if (logged >= 0) {
            // QTest fails the test if a message it was told to ignore never arrives, so this also
            // checks that the debug line is written.
            QTest::ignoreMessage(
                QtDebugMsg,
                qPrintable(QStringLiteral("TabsWidget::setCurrentIndex index = %1").arg(logged)));
        }
        pressAt(strip, 12, y);

        QCOMPARE(changed.count(), emitted >= 0 ? 1 : 0);
        if (emitted >= 0)
            QCOMPARE(changed.first().first().toInt(), emitted);
        // When no signal is emitted, the index must stay at the 1 set above.
        QCOMPARE(strip->mCurrentIndex, emitted >= 0 ? emitted : 1);
    }

    void repaintOnlyForPressesBelowTheTop()
    {
        MainForm window(0, nullptr);
        TabsWidget *strip = stripOf(window);
        QApplication::processEvents();
        // A paint after a press shows as an update request on the strip.
        struct Counter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::UpdateRequest || e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        window.installEventFilter(&counter);
        strip->installEventFilter(&counter);
        // y = 10 falls in the top band and must not repaint. y = 360 is below the last tab, and
        // although its index is rejected, it must still repaint.
        pressAt(strip, 12, 10);
        QApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        pressAt(strip, 12, 360);
        QApplication::processEvents();
        QVERIFY(counter.paints > 0);
    }

    void setCurrentIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("accepted");
        // -1 and 3 lie outside the three tabs. The debug line is expected for every row, rejected
        // or not.
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("0") << 0 << true;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("3") << 3 << false;
    }

    void setCurrentIndex()
    {
        QFETCH(int, index);
        QFETCH(bool, accepted);
        MainForm window(0, nullptr);
        TabsWidget *strip = stripOf(window);
        // Starting from 2, a rejected index can be seen to leave the current index unchanged.
        strip->setCurrentIndex(2);
        QSignalSpy changed(strip, SIGNAL(currentIndexChanged(int)));
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("TabsWidget::setCurrentIndex index = %1").arg(index)));
        strip->setCurrentIndex(index);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        QCOMPARE(strip->mCurrentIndex, accepted ? index : 2);
    }

    void repeatedSelectionReportedAgain()
    {
        MainForm window(0, nullptr);
        TabsWidget *strip = stripOf(window);
        QSignalSpy changed(strip, SIGNAL(currentIndexChanged(int)));
        // y = 50 lies in tab 0's band, since (50 - 16) / 112 = 0. Selecting it again is reported
        // again rather than suppressed, so two signals arrive.
        pressAt(strip, 12, 50);
        pressAt(strip, 12, 50);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).first().toInt(), 0);
    }
};

// The moc output is included here because TestTabsWidget declares Q_OBJECT inside this .cpp file.
QTEST_MAIN(TestTabsWidget)
#include "test_tabswidget.moc"
