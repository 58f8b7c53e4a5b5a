// The side panel's scroll area: vertical only, the scroll-bar signal, the
// minimum width that follows the content, and one-step scrolling.
#include "widgets/verticalscrollarea.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Content whose minimum size is set through one fixed-size block.
struct Fixture
{
    Fixture()
    {
        area.resize(200, 100);
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        block = new QWidget;
        block->setMinimumWidth(150);
        block->setFixedHeight(50);
        layout->addWidget(block);
        area.setWidget(content);
    }

    void setContentHeight(int height) { block->setFixedHeight(height); }

    VerticalScrollArea area;
    QWidget *block;
};

QList<bool> values(const QSignalSpy &spy)
{
    QList<bool> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toBool();
    return out;
}

} // namespace

class TestVerticalScrollArea : public QObject
{
    Q_OBJECT

private slots:
    void verticalOnly()
    {
        Fixture f;
        QVERIFY(f.area.widgetResizable());
        QCOMPARE(f.area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(f.area.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

        // Content far wider than the area: still no horizontal bar.
        f.block->setMinimumWidth(1000);
        f.setContentHeight(500);
        f.area.setMinimumWidth(0);
        f.area.setFixedWidth(200);
        f.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.area));
        QTRY_VERIFY(f.area.verticalScrollBar()->isVisible());
        QVERIFY(!f.area.horizontalScrollBar()->isVisible());
    }

    void scrollBarShowFollowsTheBar()
    {
        Fixture f;
        QSignalSpy spy(&f.area, SIGNAL(scrollBarShow(bool)));
        f.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.area));
        QVERIFY(!f.area.verticalScrollBar()->isVisible());
        spy.clear();

        // Taller than the viewport: the bar appears.
        f.setContentHeight(300);
        QTRY_VERIFY(f.area.verticalScrollBar()->isVisible());
        QTRY_COMPARE(values(spy), QList<bool>{true});
        spy.clear();

        // Back within the viewport: it goes.
        f.setContentHeight(40);
        QTRY_VERIFY(!f.area.verticalScrollBar()->isVisible());
        QTRY_COMPARE(values(spy), QList<bool>{false});
        spy.clear();

        // Hiding and showing the window that holds a shown bar.
        f.setContentHeight(300);
        QTRY_COMPARE(values(spy), QList<bool>{true});
        spy.clear();
        f.area.hide();
        QCOMPARE(values(spy), QList<bool>{false});
        f.area.show();
        QCOMPARE(values(spy), (QList<bool>{false, true}));
    }

    void minimumWidthFollowsContent()
    {
        Fixture f;
        f.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.area));
        QScrollBar *bar = f.area.verticalScrollBar();
        QVERIFY(!bar->isVisible());
        const int hiddenMinimum = f.area.minimumWidth();

        // A wider content minimum counts from the content's next resize on.
        f.block->setMinimumWidth(180);
        f.area.resize(260, 100);
        QTRY_VERIFY(f.area.minimumWidth() > hiddenMinimum);
        const int widerMinimum = f.area.minimumWidth();

        f.setContentHeight(300);
        QTRY_VERIFY(bar->isVisible());
        f.area.resize(300, 100);
        QTRY_COMPARE(f.area.minimumWidth(), 180 + bar->width());
        // While hidden, the bar counted with the width it has now that it is
        // shown, not with the size of a widget never placed.
        QCOMPARE(hiddenMinimum, 150 + bar->width());
        QCOMPARE(widerMinimum, 180 + bar->width());
    }

    void stepsByOneSingleStep()
    {
        Fixture f;
        f.setContentHeight(300);
        f.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.area));
        QScrollBar *bar = f.area.verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 100);
        QCOMPARE(bar->singleStep(), 20);
        QCOMPARE(bar->value(), 0);

        f.area.doUp();
        QCOMPARE(bar->value(), 0);
        f.area.doDown();
        f.area.doDown();
        f.area.doDown();
        QCOMPARE(bar->value(), 60);
        f.area.doUp();
        QCOMPARE(bar->value(), 40);

        bar->setValue(bar->maximum());
        f.area.doDown();
        QCOMPARE(bar->value(), bar->maximum());
    }
};

QTEST_MAIN(TestVerticalScrollArea)
#include "test_verticalscrollarea.moc"
