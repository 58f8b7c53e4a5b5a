// Moving a profile row with Shift and the mouse.
#include "widgets/clickablelabel.h"
#include "resources/initresources.h"
#include "nicelistfixture.h"
#include "widgets/nicelistpopup.h"

#include <QTimer>
#include <QtTest>

using namespace nicelisttest;

class TestNiceListDrag : public QObject
{
    Q_OBJECT

    NiceList *mList = nullptr;

    // Events go to the list's native window, so Qt delivers them as it would real input, including
    // routing them to an active popup.
    QWindow *window() const { return mList->windowHandle(); }
    // Takes the first NiceListPopup child that findChild finds; the checks below treat it as the
    // drag's picture.
    NiceListPopup *popup() const { return mList->findChild<NiceListPopup *>(); }
    // Takes the first QTimer child that findChild finds; the checks below treat it as the drag's
    // tick timer, whose interval drop() expects to be 100 ms.
    QTimer *dragTimer() const { return mList->findChild<QTimer *>(); }

    // Moves the real cursor, since drag ticks follow QCursor::pos() and not event positions; x 100
    // lies inside the row body.
    void moveCursor(int y) { QCursor::setPos(mList->mapToGlobal(QPoint(100, y))); }

    // Where the popup's top-left lands when it is first shown at a global
    // point. The offscreen platform gives every window a frame, which shifts a
    // popup at its first showing by the frame's margins (0 on a real desktop).
    QPoint shownAt(const QPoint &global) const
    {
        const QMargins m = popup()->windowHandle()->frameMargins();
        return global + QPoint(m.left(), m.top());
    }

    // Lets at least one drag tick see the cursor where it is now. The popup
    // only moves when its y differs from the cursor's: the table avoids places
    // where the two meet.
    void waitForTick()
    {
        // 150 ms is longer than the 100 ms tick interval, so at least one tick has run before the
        // check.
        QTest::qWait(150);
        // A tick centres the popup on the cursor vertically: with the cursor at y 80 in list space
        // and rows 24 high, the popup's top sits 12 above it. QTRY retries until a tick has placed
        // it.
        QTRY_COMPARE(popup()->y(), QCursor::pos().y() - L / 2);
    }

    void shiftPress(int row)
    {
        // The cursor starts at the pressed row's middle, so the first tick sees the press point:
        // row 1 gives y 36 with rows 24 high.
        moveCursor(row * L + L / 2);
        QTest::mousePress(window(), Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(100, row * L + L / 2));
    }

    // The release goes to the popup, as Qt's active popup; where it happens
    // does not matter, only the last tick's place.
    void release()
    {
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 12));
    }

    // The y of each shown row, by caption, top to bottom.
    QStringList layoutNow() const
    {
        QStringList rows;
        // Probes eight row-high slots at x 5 through their middles; a slot without a row, such as
        // the open place under the dragged picture, gives "-".
        for (int y = 0; y < 8 * L; y += L) {
            NiceListItem *row = rowAt(mList, QPoint(5, y + L / 2));
            rows << (row ? textLabel(row)->text() : QStringLiteral("-"));
        }
        // Only trailing empty slots are trimmed, so a gap inside the list stays visible in the
        // result.
        while (!rows.isEmpty() && rows.last() == QLatin1String("-"))
            rows.removeLast();
        return rows;
    }

    // Idle: every row shown at its own place, no popup, no timer.
    void verifyIdle(const QStringList &order)
    {
        // The model order must match the order on screen, with the new-profile row always last.
        QCOMPARE(names(mList), order);
        QStringList expected;
        for (const QString &name : order)
            expected << QStringLiteral("1C ") + name;
        expected << QStringLiteral("Создать новый профиль");
        QCOMPARE(layoutNow(), expected);
        const auto rows = mList->findChildren<NiceListItem *>();
        // Every row must be shown again, including the one hidden while it was dragged.
        for (NiceListItem *row : rows)
            QVERIFY(row->isVisible());
        QVERIFY(!popup()->isVisible());
        QVERIFY(!dragTimer()->isActive());
    }

    const QStringList five{QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2"),
                           QStringLiteral("p3"), QStringLiteral("p4")};

private slots:
    void initTestCase() { initResources(); }

    void init()
    {
        // Each test function and data row gets a fresh list of five profiles; cleanup() deletes
        // it.
        mList = makeList(five);
        QVERIFY(QTest::qWaitForWindowExposed(mList));
    }

    void cleanup()
    {
        deleteLists();
        mList = nullptr;
    }

    // Each row gives the pressed row, the cursor y at the last tick, the expected order, and the
    // target index of the single rearranged signal, or -1 when none may come.
    void drop_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("y");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("to");
        QTest::newRow("row 1 to y 80")
            << 1 << 80
            << QStringList{QStringLiteral("p0"), QStringLiteral("p2"), QStringLiteral("p3"),
                           QStringLiteral("p1"), QStringLiteral("p4")}
            << 3;
        QTest::newRow("row 3 to y 20")
            << 3 << 20
            << QStringList{QStringLiteral("p0"), QStringLiteral("p3"), QStringLiteral("p1"),
                           QStringLiteral("p2"), QStringLiteral("p4")}
            << 1;
        // The hover index is (y + 12) / 24. Here y 11 gives 23 / 24 = 0, so row 2 goes to the top.
        QTest::newRow("row 2 to y 11")
            << 2 << 11
            << QStringList{QStringLiteral("p2"), QStringLiteral("p0"), QStringLiteral("p1"),
                           QStringLiteral("p3"), QStringLiteral("p4")}
            << 0;
        // One pixel lower, y 12 gives 24 / 24 = 1, the boundary of the case above.
        QTest::newRow("row 2 to y 12")
            << 2 << 12
            << QStringList{QStringLiteral("p0"), QStringLiteral("p2"), QStringLiteral("p1"),
                           QStringLiteral("p3"), QStringLiteral("p4")}
            << 1;
        // y 107 gives 119 / 24 = 4, the last profile, so row 0 goes to the end.
        QTest::newRow("row 0 to y 107")
            << 0 << 107
            << QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3"),
                           QStringLiteral("p4"), QStringLiteral("p0")}
            << 4;
        QTest::newRow("row 4 to y 0")
            << 4 << 0
            << QStringList{QStringLiteral("p4"), QStringLiteral("p0"), QStringLiteral("p1"),
                           QStringLiteral("p2"), QStringLiteral("p3")}
            << 0;
        // y 40 gives hover 2, the row's own place: no move.
        QTest::newRow("own place") << 2 << 40 << five << -1;
        QTest::newRow("above the list") << 2 << -5 << five << -1;
        // y 108 gives 120 / 24 = 5, which is not below 5, so the hover is -1.
        QTest::newRow("lower half of the last row") << 2 << 108 << five << -1;
        // y 130 lies on the new-profile row: 142 / 24 = 5, so the hover is -1.
        QTest::newRow("new-profile row") << 1 << 130 << five << -1;
    }

    void drop()
    {
        QFETCH(int, from);
        QFETCH(int, y);
        QFETCH(QStringList, order);
        QFETCH(int, to);
        ListSpies spies(mList);

        shiftPress(from);
        QVERIFY(popup()->isVisible());
        QVERIFY(dragTimer()->isActive());
        QCOMPARE(dragTimer()->interval(), 100);

        // Mirrors the hover the list logs. Negative y gives -1, and so does any slot from 5 on,
        // which is the new-profile row or below.
        const int hover = y < 0 ? -1 : ((y + 12) / 24 < 5 ? (y + 12) / 24 : -1);
        // QTest fails the test if an expected message never arrives, so this also proves the tick
        // logged that hover.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("HOVER = %1").arg(hover)));
        moveCursor(y);
        waitForTick();

        QTest::ignoreMessage(QtDebugMsg, "NiceList::onPopupKeyReleased");
        // On release the list logs the hover and then the pressed row.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("%1 %2").arg(hover).arg(from)));
        release();
        if (to < 0) {
            QCOMPARE(spies.rearranged.count(), 0);
        } else {
            QCOMPARE(spies.rearranged.count(), 1);
            // The signal carries the pressed row first and the new index second.
            QCOMPARE(spies.rearranged.at(0).at(0).toInt(), from);
            QCOMPARE(spies.rearranged.at(0).at(1).toInt(), to);
        }
        // A drag never triggers a row action.
        QCOMPARE(spies.action.count(), 0);
        verifyIdle(order);
        // The rows keep their records, and a record merges into its row at
        // the row's new place.
        for (int i = 0; i < 5; ++i) {
            // Field 4 still matches field 0 past its first character, so each record moved
            // together with its row.
            QCOMPARE(mList->itemInfo(i).at(4),
                     QStringLiteral("user") + mList->itemInfo(i).at(0).mid(1));
            // Adding a record that is already present returns its current index and does not add a
            // row, as the count of 5 after the loop confirms.
            QCOMPARE(mList->addItem(mList->itemInfo(i)), i);
        }
        QCOMPARE(mList->itemCount(), 5);
    }

    void whileDragging()
    {
        // Hovering row 1's middle shows its action icons, so there is a delete icon to watch
        // later.
        moveCursor(36);
        // The icon's picture comes when the hover shows it.
        const auto shownDelete = [this]() -> ClickableLabel * {
            for (ClickableLabel *icon : mList->findChildren<ClickableLabel *>())
                if (icon->isVisible() && samePixmap(icon, QStringLiteral(":/img/icon.delete.png")))
                    return icon;
            return nullptr;
        };
        QTRY_VERIFY(shownDelete());
        ClickableLabel *del = shownDelete();
        NiceListItem *dragged = rowAtIndex(mList, 1);
        // Grabbed before the press, because the row is hidden once the drag starts and the popup
        // must show exactly this picture.
        const QImage picture = dragged->grab().toImage();

        shiftPress(1);
        QVERIFY(!dragged->isVisible());
        QCOMPARE(popup()->size(), QSize(240, 24));
        // Compared with a tolerance rather than for equality.
        QVERIFY(qAbs(popup()->windowOpacity() - 0.5) < 0.01);
        QVERIFY(popup()->windowFlags() & Qt::Popup);
        // Row 1's top in global coordinates; the popup's first position is this point shifted by
        // the frame margins.
        const QPoint rowTop = mList->mapToGlobal(QPoint(0, 24));
        QCOMPARE(popup()->pos(), shownAt(rowTop));
        QCOMPARE(popup()->pixmap().toImage(), picture);
        // The grab is converted to the picture's format first, so only the pixels are compared.
        QCOMPARE(popup()->grab().toImage().convertToFormat(picture.format()), picture);
        QCOMPARE(QApplication::activePopupWidget(), popup());
        // The place stays open under the picture.
        QCOMPARE(layoutNow(),
                 (QStringList{QStringLiteral("1C p0"), QStringLiteral("-"), QStringLiteral("1C p2"),
                              QStringLiteral("1C p3"), QStringLiteral("1C p4"),
                              QStringLiteral("Создать новый профиль")}));

        // y 80 gives hover 92 / 24 = 3, so the gap moves to slot 3.
        moveCursor(80);
        waitForTick();
        // Only y follows the cursor; x stays where the popup was first shown.
        QCOMPARE(popup()->x(), shownAt(rowTop).x());
        QCOMPARE(layoutNow(),
                 (QStringList{QStringLiteral("1C p0"), QStringLiteral("1C p2"),
                              QStringLiteral("1C p3"), QStringLiteral("-"), QStringLiteral("1C p4"),
                              QStringLiteral("Создать новый профиль")}));
        // No action icons while a row is moving.
        QVERIFY(!del->isVisible());
        // y 84 gives hover 96 / 24 = 4, another tick at a new place.
        moveCursor(84);
        waitForTick();
        QVERIFY(!del->isVisible());
        // A row that reports the mouse entering while a row is moving counts
        // as a leave: the icons stay hidden.
        NiceListItem *entered = rowAtIndex(mList, 0);
        QVERIFY(entered);
        // Calls the slot directly, as a row would when the mouse enters it.
        QVERIFY(QMetaObject::invokeMethod(entered, "onHoverChanged", Q_ARG(bool, true)));
        QVERIFY(!del->isVisible());

        // y 20 gives hover 1: the gap is back at the dragged row's own slot.
        moveCursor(20);
        waitForTick();
        QCOMPARE(layoutNow(),
                 (QStringList{QStringLiteral("1C p0"), QStringLiteral("-"), QStringLiteral("1C p2"),
                              QStringLiteral("1C p3"), QStringLiteral("1C p4"),
                              QStringLiteral("Создать новый профиль")}));
        // Above the list there is no gap: the rows close up.
        moveCursor(-5);
        waitForTick();
        QCOMPARE(layoutNow(), (QStringList{QStringLiteral("1C p0"), QStringLiteral("1C p2"),
                                           QStringLiteral("1C p3"), QStringLiteral("1C p4"),
                                           QStringLiteral("Создать новый профиль")}));
        QVERIFY(!del->isVisible());

        // y 56 gives hover 68 / 24 = 2, so p1 drops between p2 and p3.
        moveCursor(56);
        waitForTick();
        release();
        verifyIdle({QStringLiteral("p0"), QStringLiteral("p2"), QStringLiteral("p1"),
                    QStringLiteral("p3"), QStringLiteral("p4")});
        // A second drag starts from a clean state.
        shiftPress(4);
        moveCursor(10);
        waitForTick();
        release();
        verifyIdle({QStringLiteral("p4"), QStringLiteral("p0"), QStringLiteral("p2"),
                    QStringLiteral("p1"), QStringLiteral("p3")});
    }

    // Each row gives the pressed row, the press x, the modifiers, and how many action and
    // newProfile signals are expected. Only the press and release are sent, never a drag.
    void notADrag_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("newProfiles");
        QTest::newRow("Shift and Ctrl on the body")
            << 1 << 100 << int(Qt::ShiftModifier | Qt::ControlModifier) << 0 << 0;
        QTest::newRow("Shift and Ctrl in the delete zone")
            << 1 << 230 << int(Qt::ShiftModifier | Qt::ControlModifier) << 1 << 0;
        QTest::newRow("Shift and Alt in the edit zone")
            << 1 << 200 << int(Qt::ShiftModifier | Qt::AltModifier) << 1 << 0;
        // Row 5 is the new-profile row. Shift alone does nothing there, while Shift with Ctrl
        // emits newProfile once.
        QTest::newRow("Shift on the new-profile row")
            << 5 << 100 << int(Qt::ShiftModifier) << 0 << 0;
        QTest::newRow("Shift and Ctrl on the new-profile row")
            << 5 << 100 << int(Qt::ShiftModifier | Qt::ControlModifier) << 0 << 1;
    }

    void notADrag()
    {
        QFETCH(int, row);
        QFETCH(int, x);
        QFETCH(int, modifiers);
        QFETCH(int, actions);
        QFETCH(int, newProfiles);
        ListSpies spies(mList);
        // Presses at the middle of the row.
        const QPoint at(x, row * L + L / 2);
        QTest::mousePress(window(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), at);
        // Checked between press and release: no drag started at all.
        QVERIFY(!popup()->isVisible());
        QVERIFY(!dragTimer()->isActive());
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), at);
        QCOMPARE(spies.action.count(), actions);
        QCOMPARE(spies.newProfile.count(), newProfiles);
        QCOMPARE(spies.rearranged.count(), 0);
        verifyIdle(five);
    }

    void destroyedWhileDragging()
    {
        shiftPress(2);
        moveCursor(80);
        waitForTick();
        // A QPointer becomes null when the popup is destroyed.
        QPointer<NiceListPopup> picture = popup();
        // Deleting the list mid-drag must take the popup with it and leave no active popup.
        delete mList;
        mList = nullptr;
        QVERIFY(picture.isNull());
        QVERIFY(!QApplication::activePopupWidget());
        // More than two tick intervals pass, so a tick left over from the deleted list would have
        // run by now.
        QTest::qWait(250);
    }

    // A drag that Qt ends by closing the popup, or that loses its popup some
    // other way, is a drop without a move.
    void endedWithoutRelease_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("press outside the picture") << "press";
        QTest::newRow("popup closed") << "close";
        QTest::newRow("application loses the focus") << "deactivate";
        QTest::newRow("popup hidden") << "hide";
    }

    void endedWithoutRelease()
    {
        QFETCH(QString, how);
        ListSpies spies(mList);
        shiftPress(1);
        moveCursor(80);
        waitForTick();
        QVERIFY(popup()->isVisible());

        if (how == QLatin1String("escape")) {
            // The cancel is expected to log once, with the dragged row 1.
            QTest::ignoreMessage(QtDebugMsg, "NiceList::cancelDrag 1");
            QTest::keyClick(window(), Qt::Key_Escape);
        } else if (how == QLatin1String("press")) {
            QTest::ignoreMessage(QtDebugMsg, "NiceList::cancelDrag 1");
            // y 5 lies outside the popup, whose top sits near y 68 after the tick at 80, so Qt
            // closes the popup.
            QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
        } else if (how == QLatin1String("deactivate")) {
            // What Qt sends to the application when its last window loses the focus.
            QTest::ignoreMessage(QtDebugMsg, "NiceList::cancelDrag 1");
            QEvent deactivate(QEvent::ApplicationDeactivate);
            // Sent to the application object itself, where Qt delivers it.
            QCoreApplication::sendEvent(qApp, &deactivate);
        } else if (how == QLatin1String("close")) {
            QTest::ignoreMessage(QtDebugMsg, "NiceList::cancelDrag 1");
            popup()->close();
        } else {
            // No cancel message is expected here; the drag ends when a tick finds the popup
            // hidden.
            popup()->hide();
            // The next tick finds the picture gone.
            QTRY_VERIFY(!dragTimer()->isActive());
        }
        QCOMPARE(spies.rearranged.count(), 0);
        verifyIdle(five);

        // A late release changes nothing either.
        QTest::ignoreMessage(QtDebugMsg, "-1 -1");
        // After a cancel, both the hover and the dragged row have been reset to -1, so a late
        // release moves nothing.
        QVERIFY(QMetaObject::invokeMethod(mList, "onPopupKeyReleased"));
        QCOMPARE(spies.rearranged.count(), 0);
        verifyIdle(five);

        // And the next drag works.
        shiftPress(3);
        // y 20 gives hover 1, so row 3 moves up to index 1.
        moveCursor(20);
        waitForTick();
        release();
        QCOMPARE(spies.rearranged.count(), 1);
        verifyIdle({QStringLiteral("p0"), QStringLiteral("p3"), QStringLiteral("p1"),
                    QStringLiteral("p2"), QStringLiteral("p4")});
    }
};

QTEST_MAIN(TestNiceListDrag)
#include "test_nicelistdrag.moc"
