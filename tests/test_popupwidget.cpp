// The tariff chooser: its rows, size, placement below the anchor and the
// press bands. CTest runs it at 120 DPI, so the row fonts show the scaling.
#include "core/globals.h"
#include "resources/initresources.h"
#include "widgets/popupwidget.h"

#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Each key names a normal and a hover image, :/img/<key>.normal.png and .hover.png. Row i pairs
// keys[i] with tarifNames[i].
const QStringList keys = {QStringLiteral("cb.app"), QStringLiteral("cb.rdp")};

// Gives the widget in layout slot index as a QLabel, or null when it is not a label.
QLabel *row(PopUpWidget *chooser, int index)
{
    return qobject_cast<QLabel *>(chooser->layout()->itemAt(index)->widget());
}

// A press where a user would make it: on the row label under the point when
// there is one (the label leaves it to the chooser), else on the chooser.
void pressAt(PopUpWidget *chooser, const QPoint &pos, Qt::MouseButton button)
{
    QWidget *target = chooser->childAt(pos);
    if (!target)
        target = chooser;
    // The press is given in the target's own coordinates.
    QTest::mousePress(target, button, Qt::NoModifier, target->mapFrom(chooser, pos));
}

// A shown window with a 105 x 25 anchor at (30, 40), and its chooser (a Qt
// child of the anchor, so it goes with the window). The window ends at the
// anchor's bottom, since the offscreen cursor hovers the first window under it.
struct Scene
{
    Scene()
    {
        window.resize(300, 65);
        window.move(100, 150);
        anchor = new QLabel(&window);
        anchor->setGeometry(30, 40, 105, 25);
        window.show();
        // The chooser must log exactly this when built; QTest fails if the message does not come.
        QTest::ignoreMessage(QtDebugMsg, "scale = 0.8");
        chooser = new PopUpWidget(anchor, keys, tarifNames);
    }

    QWidget window;
    QLabel *anchor;
    PopUpWidget *chooser;
};

} // namespace

class TestPopUpWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The font and size checks below assume both the resources and 120 DPI.
        QCOMPARE(initResources(), 1);
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()), 120);
    }

    void rows_data()
    {
        QTest::addColumn<QSize>("anchorSize");
        QTest::addColumn<QSize>("chooserSize");
        QTest::addColumn<int>("indent");
        // Chooser width is the anchor width plus 4, and its height is two anchor heights plus 12:
        // 105 x 25 gives 109 x 62. The indent grows with the width, 19 at 100 and 40 at 210.
        QTest::newRow("105 x 25") << QSize(105, 25) << QSize(109, 62) << 20;
        QTest::newRow("100 x 30") << QSize(100, 30) << QSize(104, 72) << 19;
        QTest::newRow("210 x 35") << QSize(210, 35) << QSize(214, 82) << 40;
    }

    void rows()
    {
        QFETCH(QSize, anchorSize);
        QFETCH(QSize, chooserSize);
        QFETCH(int, indent);
        QWidget window;
        auto *anchor = new QLabel(&window);
        anchor->resize(anchorSize);

        QTest::ignoreMessage(QtDebugMsg, "scale = 0.8");
        PopUpWidget chooser(anchor, keys, tarifNames);
        // A Qt child of the anchor, yet shown as a frameless tool window that does not take focus.
        QCOMPARE(chooser.parentWidget(), anchor);
        QVERIFY(chooser.isHidden());
        QCOMPARE(chooser.size(), chooserSize);
        QCOMPARE(chooser.sizeHint(), chooserSize);
        QVERIFY(chooser.windowFlags() & Qt::Tool);
        QVERIFY(chooser.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(chooser.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(chooser.testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(chooser.layout()->count(), 2);
        QCOMPARE(chooser.layout()->spacing(), 4);
        QCOMPARE(chooser.layout()->contentsMargins(), QMargins(0, 0, 0, 0));

        for (int i = 0; i < 2; ++i) {
            QLabel *label = row(&chooser, i);
            QVERIFY(label);
            QCOMPARE(label->parentWidget(), &chooser);
            // Each row is fixed to exactly the anchor size.
            QCOMPARE(label->size(), anchorSize);
            QCOMPARE(label->minimumSize(), anchorSize);
            QCOMPARE(label->maximumSize(), anchorSize);
            QCOMPARE(label->indent(), indent);
            QCOMPARE(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
            QCOMPARE(label->text(), tarifNames.at(i));
            // Hovering swaps the border image and turns the text white.
            QCOMPARE(label->styleSheet(),
                     QStringLiteral("QLabel { border-image: url(:/img/%1.normal.png) } "
                                    "QLabel:hover { border-image: url(:/img/%1.hover.png); "
                                    "color: white; }")
                         .arg(keys.at(i)));
            // Both images are in the bundle.
            QVERIFY(QFile::exists(QStringLiteral(":/img/%1.normal.png").arg(keys.at(i))));
            QVERIFY(QFile::exists(QStringLiteral(":/img/%1.hover.png").arg(keys.at(i))));
            // Verdana 9 scaled once at 120 DPI.
            QCOMPARE(label->font().family(), QStringLiteral("Verdana"));
            QCOMPARE(label->font().pointSize(), 7);
            QCOMPARE(label->font().weight(), int(QFont::Normal));
            QVERIFY(!label->font().italic());
            auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(label->graphicsEffect());
            QVERIFY(shadow);
            // Each row casts its own drop shadow.
            QCOMPARE(shadow->blurRadius(), 9.0);
            QCOMPARE(shadow->color(), QColor(0, 0, 0, 160));
            QCOMPARE(shadow->offset(), QPointF(4.0, 4.0));
        }
    }

    void opensBelowAnchorAndToggles()
    {
        Scene scene;
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        PopUpWidget *chooser = scene.chooser;
        const QPoint anchorAt = scene.anchor->mapToGlobal(QPoint(0, 0));

        // triggerClick toggles the chooser; here it opens.
        chooser->triggerClick();
        QVERIFY(chooser->isVisible());
        // One pixel left of the anchor, three below its bottom row.
        QCOMPARE(chooser->pos(), anchorAt + QPoint(-1, 25 + 3));

        // Moving the window under it does not carry it along.
        scene.window.move(160, 210);
        // Moving the window by (60, 60) moves the anchor by the same, once the move has been
        // handled.
        QTRY_COMPARE(scene.anchor->mapToGlobal(QPoint(0, 0)), anchorAt + QPoint(60, 60));
        QCOMPARE(chooser->pos(), anchorAt + QPoint(-1, 28));

        chooser->triggerClick();
        QVERIFY(chooser->isHidden());
        // It opens where the anchor is now.
        chooser->triggerClick();
        QVERIFY(chooser->isVisible());
        // The old anchor point plus (60, 60), plus the (-1, 28) offset, gives (59, 88).
        QCOMPARE(chooser->pos(), anchorAt + QPoint(59, 88));
        chooser->triggerClick();
        QVERIFY(chooser->isHidden());
    }

    void pressBands_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("expected"); // -1: no signal
        // Rows are 25 high and 4 apart. Row 0 answers from 1 to 28, gap included, and row 1 from
        // 29 to 57. 0 and 58 to 61 answer nothing, and any mouse button counts.
        QTest::newRow("y 0") << 0 << int(Qt::LeftButton) << -1;
        QTest::newRow("y 1") << 1 << int(Qt::LeftButton) << 0;
        QTest::newRow("y 12 right button") << 12 << int(Qt::RightButton) << 0;
        QTest::newRow("y 26 between rows") << 26 << int(Qt::LeftButton) << 0;
        QTest::newRow("y 28") << 28 << int(Qt::LeftButton) << 0;
        QTest::newRow("y 29") << 29 << int(Qt::LeftButton) << 1;
        QTest::newRow("y 40 middle button") << 40 << int(Qt::MiddleButton) << 1;
        QTest::newRow("y 57") << 57 << int(Qt::LeftButton) << 1;
        QTest::newRow("y 58") << 58 << int(Qt::LeftButton) << -1;
        QTest::newRow("y 61") << 61 << int(Qt::LeftButton) << -1;
    }

    void pressBands()
    {
        QFETCH(int, y);
        QFETCH(int, button);
        QFETCH(int, expected);
        Scene scene;
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        PopUpWidget *chooser = scene.chooser;
        QSignalSpy spy(chooser, SIGNAL(connTypeChanged(int)));
        chooser->triggerClick();
        QVERIFY(QTest::qWaitForWindowExposed(chooser));

        // x 50 lies inside both rows.
        pressAt(chooser, QPoint(50, y), Qt::MouseButton(button));
        // Every press closes the chooser, whether or not a row was chosen.
        QVERIFY(chooser->isHidden());
        if (expected < 0) {
            QCOMPARE(spy.count(), 0);
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), expected);
        }
    }

    void hoveredRowChangesLook()
    {
        Scene scene;
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        PopUpWidget *chooser = scene.chooser;
        chooser->triggerClick();
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QLabel *first = row(chooser, 0);
        QLabel *second = row(chooser, 1);
        // Both rows are captured before any hover, to compare against.
        const QImage normal = first->grab().toImage();
        const QImage secondNormal = second->grab().toImage();

        // The real cursor over the first row.
        QCursor::setPos(first->mapToGlobal(first->rect().center()));
        QTRY_VERIFY(first->underMouse());
        // The hovered row must change look while the other stays as it was.
        QTRY_VERIFY(first->grab().toImage() != normal);
        QCOMPARE(second->grab().toImage(), secondNormal);
    }
};

QTEST_MAIN(TestPopUpWidget)
#include "test_popupwidget.moc"
