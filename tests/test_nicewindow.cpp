// The frameless dialog base: mask, centring, dragging by the title bar,
// painting; and the drop shadow helper.
#include "widgets/lookhelpers.h"
#include "widgets/nicewindow.h"

#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QtTest>

namespace {

// QTest takes QPoint() for the widget's centre, so presses at exact pixels
// such as (0, 0) are built by hand.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void press(QWidget *widget, const QPoint &pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

void release(QWidget *widget, const QPoint &pos)
{
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// As a dialog shows itself: its size, the mask, then the first show.
bool showSized(NiceWindow &dialog, const QSize &size)
{
    dialog.resize(size);
    dialog.updateMask();
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

bool isGreyBlend(QRgb pixel)
{
    // Half of the #808080 line over the white body: a grey clearly between.
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) > 0x90 &&
           qRed(pixel) < 0xf0;
}

} // namespace

class TestNiceWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Centring positions below are for the offscreen platform's screen.
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(800, 600));
    }

    void construction()
    {
        NiceWindow dialog(QStringLiteral("Профиль"));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog.hasMouseTracking());
        // No meta-object of its own: the dialogs built on it name QDialog.
        QCOMPARE(dialog.metaObject(), &QDialog::staticMetaObject);
    }

    void maskCutsTheCorner()
    {
        NiceWindow dialog(QStringLiteral("t"));
        dialog.resize(360, 360);
        dialog.updateMask();

        const QPolygon polygon(
            {QPoint(0, 0), QPoint(348, 0), QPoint(360, 12), QPoint(360, 360), QPoint(0, 360)});
        QCOMPARE(dialog.mask(), QRegion(polygon, Qt::OddEvenFill));
        QVERIFY(dialog.mask().contains(QPoint(0, 0)));
        QVERIFY(dialog.mask().contains(QPoint(340, 0)));
        QVERIFY(!dialog.mask().contains(QPoint(359, 0)));
        QVERIFY(dialog.mask().contains(QPoint(359, 359)));

        // Every resize recomputes it.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(200, 100);
        const QPolygon smaller(
            {QPoint(0, 0), QPoint(188, 0), QPoint(200, 12), QPoint(200, 100), QPoint(0, 100)});
        QCOMPARE(dialog.mask(), QRegion(smaller, Qt::OddEvenFill));
    }

    void centresOnScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("pos");
        // x = (800 - 1) / 2 - (w - 1) / 2, y = (600 - 1) / 2 - (h - 1) / 2, truncated.
        QTest::newRow("360 x 360") << QSize(360, 360) << QPoint(220, 120);
        QTest::newRow("361 x 361") << QSize(361, 361) << QPoint(219, 119);
        QTest::newRow("330 x 392") << QSize(330, 392) << QPoint(235, 104);
        QTest::newRow("larger than the screen") << QSize(900, 700) << QPoint(-50, -50);
    }

    void centresOnScreen()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, pos);
        NiceWindow dialog(QStringLiteral("t"));
        dialog.resize(size);
        dialog.updateMask();
        QCOMPARE(dialog.pos(), pos);

        // The pending resize of the first show centres it again, over
        // QDialog's own placement.
        dialog.move(5, 5);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.pos(), pos);
    }

    void dragStartsOnlyInTitleBar_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<bool>("drags");
        QTest::newRow("y 24") << QPoint(40, 24) << true;
        QTest::newRow("y 1 at the left edge") << QPoint(0, 1) << true;
        QTest::newRow("y 25") << QPoint(40, 25) << false;
        QTest::newRow("body") << QPoint(100, 200) << false;
        // (0, 0) is the "no drag" mark itself.
        QTest::newRow("(0, 0)") << QPoint(0, 0) << false;
    }

    void dragStartsOnlyInTitleBar()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(bool, drags);
        NiceWindow dialog(QStringLiteral("t"));
        QVERIFY(showSized(dialog, QSize(360, 360)));
        const QPoint start = dialog.pos();

        press(&dialog, pressAt);
        // A real move through the platform: the cursor goes 30 right, 40 down.
        QTest::mouseMove(&dialog, pressAt + QPoint(30, 40));
        const QPoint moved = drags ? start + QPoint(30, 40) : start;
        QCOMPARE(dialog.pos(), moved);
        // The grabbed point stays under the cursor as it goes on.
        QTest::mouseMove(&dialog, pressAt + QPoint(10, 5));
        QCOMPARE(dialog.pos(), drags ? moved + QPoint(10, 5) : start);
        const QPoint dropped = dialog.pos();

        // After the release, tracked moves without a button do nothing.
        release(&dialog, pressAt);
        QTest::mouseMove(&dialog, pressAt + QPoint(50, 50));
        QCOMPARE(dialog.pos(), dropped);
    }

    void pressBelowTitleBarEndsDrag()
    {
        NiceWindow dialog(QStringLiteral("t"));
        QVERIFY(showSized(dialog, QSize(360, 360)));
        const QPoint start = dialog.pos();

        press(&dialog, QPoint(40, 10));
        press(&dialog, QPoint(40, 100));
        QTest::mouseMove(&dialog, QPoint(80, 140));
        QCOMPARE(dialog.pos(), start);
    }

    void paintsTitleBarAndOutline()
    {
        NiceWindow dialog(QStringLiteral("Удаление"));
        QPalette palette = dialog.palette();
        palette.setColor(QPalette::Window, Qt::white);
        dialog.setPalette(palette);
        dialog.resize(300, 200);
        const QImage image = dialog.grab().toImage();
        const int w = 300;
        const int h = 200;

        // The bar fills rows 0 to 24 across the whole width.
        QCOMPARE(QColor(image.pixel(w / 2, 3)), QColor(0xef, 0x7f, 0x1a));
        QCOMPARE(QColor(image.pixel(w - 30, 20)), QColor(0xef, 0x7f, 0x1a));
        QCOMPARE(QColor(image.pixel(2, 12)), QColor(0xef, 0x7f, 0x1a));
        // The title is white text, beginning at the inset.
        bool white = false;
        for (int x = 9; x < 120 && !white; ++x) {
            for (int y = 0; y < 25 && !white; ++y)
                white = QColor(image.pixel(x, y)) == QColor(Qt::white);
        }
        QVERIFY(white);
        for (int x = 2; x < 9; ++x) {
            for (int y = 2; y < 24; ++y)
                QCOMPARE(QColor(image.pixel(x, y)), QColor(0xef, 0x7f, 0x1a));
        }
        // The body is left to the palette.
        QCOMPARE(QColor(image.pixel(w / 2, h / 2)), QColor(Qt::white));

        // The outline lies on the geometric border: half of the outermost
        // pixels on every side alike, nothing on the next ones in.
        QVERIFY(isGreyBlend(image.pixel(0, h / 2)));
        QVERIFY(isGreyBlend(image.pixel(w - 1, h / 2)));
        QVERIFY(isGreyBlend(image.pixel(w / 2, h - 1)));
        QVERIFY(isGreyBlend(image.pixel(w / 2, 25)));
        QCOMPARE(QColor(image.pixel(1, h / 2)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(w - 2, h / 2)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(w / 2, h - 2)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(w / 2, 26)), QColor(Qt::white));
        // The cut runs from (w - 12, 0) to (w, 12): its middle is not orange.
        QVERIFY(QColor(image.pixel(w - 6, 6)) != QColor(0xef, 0x7f, 0x1a));
    }

    void shadow()
    {
        QLineEdit field;
        applyShadow(&field);
        QPointer<QGraphicsDropShadowEffect> first =
            qobject_cast<QGraphicsDropShadowEffect *>(field.graphicsEffect());
        QVERIFY(first);
        QCOMPARE(first->parent(), &field);
        QCOMPARE(first->blurRadius(), 9.0);
        QCOMPARE(first->color(), QColor(0, 0, 0, 160));
        QCOMPARE(first->offset(), QPointF(4.0, 4.0));

        // A second call puts a new shadow in place of the first.
        applyShadow(&field);
        QVERIFY(!first);
        auto *second = qobject_cast<QGraphicsDropShadowEffect *>(field.graphicsEffect());
        QVERIFY(second);
        QCOMPARE(second->blurRadius(), 9.0);
    }

    // Two small widgets beside a shadowed field repainting in the same frames,
    // as the blinking side-panel button and a text cursor do: the window's
    // pixels around the field stay as they were, instead of the shadow
    // blending onto itself outside the two repainted spots.
    void shadowKeepsItsPixelsOverPartialRepaints_data()
    {
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("second");
        QTest::newRow("right and lower left") << QRect(124, 10, 20, 60) << QRect(8, 54, 10, 10);
        QTest::newRow("right and below") << QRect(124, 10, 20, 60) << QRect(60, 56, 8, 8);
        QTest::newRow("right only") << QRect(124, 10, 20, 60) << QRect();
    }

    void shadowKeepsItsPixelsOverPartialRepaints()
    {
        QFETCH(QRect, first);
        QFETCH(QRect, second);
        struct Spot : QWidget
        {
            using QWidget::QWidget;
            int paints = 0;
            void paintEvent(QPaintEvent *) override { ++paints; }
        };
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.resize(200, 100);
        QLineEdit field(QStringLiteral("text"), &window);
        field.setGeometry(20, 20, 100, 30);
        field.setFocusPolicy(Qt::NoFocus); // no text cursor blinking in the pixels
        applyShadow(&field);
        Spot spotA(&window);
        spotA.setGeometry(first);
        Spot spotB(&window);
        spotB.setGeometry(second.isNull() ? QRect(150, 80, 4, 4) : second);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto pixels = [&window] {
            return QGuiApplication::primaryScreen()
                ->grabWindow(window.winId(), 0, 0, window.width(), window.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const QImage before = pixels();
        QVERIFY(!before.isNull());
        // The shadow is there to begin with: dark below the field, white further down.
        QVERIFY(qGray(before.pixel(70, 53)) < 200);
        QCOMPARE(before.pixel(70, 90), QColor(Qt::white).rgb());

        for (int round = 0; round < 6; ++round) {
            const int painted = spotA.paints;
            spotA.update();
            if (!second.isNull())
                spotB.update();
            QTRY_VERIFY_WITH_TIMEOUT(spotA.paints > painted, 10000);
        }
        const QImage after = pixels();
        const QRect around(0, 0, 200, 100);
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) went from %3 to %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(qGray(before.pixel(x, y)))
                                         .arg(qGray(after.pixel(x, y)))));
            }
        }
    }

    // A shadowed widget drawn on its own (a grab) right after its parent
    // repainted another spot, before the event loop ran again, is drawn whole:
    // the parent's repainted spot belongs to the window's own paint pass.
    void shadowedWidgetGrabbedAfterAnotherSpotRepainted()
    {
        QWidget window;
        window.resize(200, 100);
        QLineEdit field(QStringLiteral("text"), &window);
        field.setGeometry(20, 20, 100, 30);
        field.setFocusPolicy(Qt::NoFocus);
        applyShadow(&field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage whole = field.grab().toImage();
        window.repaint(QRect(150, 10, 20, 20));
        QCOMPARE(field.grab().toImage(), whole);
    }
};

QTEST_MAIN(TestNiceWindow)
#include "test_nicewindow.moc"
