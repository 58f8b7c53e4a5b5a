// The profile list: rows, captions, merge rules, press zones, hover icons, export.
#include "widgets/clickablelabel.h"
#include "resources/initresources.h"
#include "nicelistfixture.h"
#include "widgets/nicelistpopup.h"
#include "core/profilestore.h"

#include <QPixmapCache>
#include <QtTest>

using namespace nicelisttest;

namespace {

// The action icon for the picture at path; its picture comes when it is
// first shown, and must be that one from then on.
ClickableLabel *actionIcon(NiceList *list, const QString &path)
{
    // The icon is chosen by object name according to whether path mentions "delete". It is null
    // when no icon has that name, or when its pixmap is already set and differs from the one at
    // path. An icon with no pixmap yet is accepted.
    auto *icon = list->findChild<ClickableLabel *>(
        path.contains(QLatin1String("delete")) ? QStringLiteral("deleteIcon")
                                               : QStringLiteral("editIcon"));
    if (!icon || (!icon->pixmap(Qt::ReturnByValue).isNull() && !samePixmap(icon, path)))
        return nullptr;
    return icon;
}

// The click goes to the list's window handle, so it arrives through the window system and the list
// must work out for itself which row and zone were hit. The list must be shown first.
void click(NiceList *list, const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(list->windowHandle(), Qt::LeftButton, modifiers, pos);
}

// Press, release, press, release: the window system's second press becomes
// the double-click event.
void doubleClick(NiceList *list, const QPoint &pos)
{
    QTest::mouseDClick(list->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
}

// The real cursor is moved, and events are processed only once. Enter and hover updates may come
// later, which is why the callers follow with QTRY_ checks.
void hover(NiceList *list, const QPoint &pos)
{
    QCursor::setPos(list->mapToGlobal(pos));
    QCoreApplication::processEvents();
}

// The longest head of caption that fits with margin into width, as the list
// shortens it, with the ellipsis.
QString shortened(const QString &caption, const QFontMetrics &metrics, int margin, int width)
{
    // Characters are dropped from the end until the advance plus margin fits width. If even an
    // empty head fails, n reaches 0 and the result is "..." alone. The rows use a margin of 34, or
    // 82 while a row shows its two 24-pixel icons.
    int n = caption.size();
    while (n > 0 && metrics.horizontalAdvance(caption.left(n)) + margin > width)
        --n;
    // trimmed keeps a cut that ends at a space from leaving "word ...".
    return caption.left(n).trimmed() + QStringLiteral("...");
}

} // namespace

class TestNiceList : public QObject
{
    Q_OBJECT

private slots:
    // QStringList is registered so that signal arguments of that type can travel as QVariants and
    // be read back with toStringList.
    void initTestCase()
    {
        initResources();
        qRegisterMetaType<QStringList>();
    }

    void cleanup() { deleteLists(); }

    // An empty list still has one row, the new-profile row, at 240 x 24. The action icons and the
    // popup exist but stay hidden.
    void newList()
    {
        NiceList list;
        QCOMPARE(list.itemCount(), 0);
        QCOMPARE(list.sizeHint(), QSize(240, 24));
        QVERIFY(showList(&list));
        NiceListItem *row = rowAtIndex(&list, 0);
        QVERIFY(row);
        QCOMPARE(row->pos(), QPoint(0, 0));
        QCOMPARE(row->size(), QSize(240, 24));
        QCOMPARE(textLabel(row)->text(), QStringLiteral("Создать новый профиль"));
        QCOMPARE(row->toolTip(), QStringLiteral("Создать новый профиль"));
        QVERIFY(samePixmap(iconLabel(row), QStringLiteral(":/img/icon.add.png")));
        QCOMPARE(iconLabel(row)->size(), QSize(24, 24));
        // There is no layout, so rows and icons are placed by the list itself. Their positions are
        // what the later geometry checks read.
        QVERIFY(list.layout() == nullptr);

        ClickableLabel *del = actionIcon(&list, QStringLiteral(":/img/icon.delete.png"));
        ClickableLabel *edit = actionIcon(&list, QStringLiteral(":/img/icon.edit.png"));
        QVERIFY(del && edit);
        QVERIFY(!del->isVisible());
        QVERIFY(!edit->isVisible());
        QCOMPARE(del->size(), QSize(24, 24));
        NiceListPopup *popup = list.findChild<NiceListPopup *>();
        QVERIFY(popup);
        QVERIFY(!popup->isVisible());
        // An empty list exports these four zero bytes, and exportEmpty expects the same after an
        // add and a remove.
        QCOMPARE(list.exportData(), QByteArray::fromHex("00000000"));
    }

    void addItemMerges_data()
    {
        // record is what addItem receives and index its second argument, -1 for none. result is
        // the row written or -1, and rows is the whole expected content afterwards.
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<QStringList>>("rows");

        const QStringList office =
            profile(QStringLiteral("Office"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("srv1"), QStringLiteral("User"), QStringLiteral("p1"));
        const QStringList home =
            profile(QStringLiteral("Home"), QStringLiteral("1"), QString(), QStringLiteral("srv2"),
                    QStringLiteral("bob"), QStringLiteral("p2"));

        // The login "User" and address "srv1" match row 0, so the record merges there. Its empty
        // name keeps "Office", while the other fields, including the password "new", replace the
        // stored ones.
        QTest::newRow("same login and address, empty name keeps the stored name")
            << profile(QStringLiteral(""), QStringLiteral("1"), QString(), QStringLiteral("srv1"),
                       QStringLiteral("User"), QStringLiteral("new"))
            << -1 << 0
            << QList<QStringList>{profile(QStringLiteral("Office"), QStringLiteral("1"), QString(),
                                          QStringLiteral("srv1"), QStringLiteral("User"),
                                          QStringLiteral("new")),
                                  home};
        QTest::newRow("null name keeps the stored name")
            << profile(QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("srv1"),
                       QStringLiteral("User"), QStringLiteral("new"))
            << -1 << 0
            << QList<QStringList>{profile(QStringLiteral("Office"), QStringLiteral("0"),
                                          QStringLiteral("1"), QStringLiteral("srv1"),
                                          QStringLiteral("User"), QStringLiteral("new")),
                                  home};
        QTest::newRow("a new name wins")
            << profile(QStringLiteral("Renamed"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("srv1"), QStringLiteral("User"), QStringLiteral("p1"))
            << -1 << 0
            << QList<QStringList>{profile(QStringLiteral("Renamed"), QStringLiteral("0"),
                                          QStringLiteral("0"), QStringLiteral("srv1"),
                                          QStringLiteral("User"), QStringLiteral("p1")),
                                  home};
        // Logins are compared by case, so "user" is not "User" and a third row is appended.
        QTest::newRow("logins differing in case are two profiles")
            << profile(QStringLiteral("Other"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("srv1"), QStringLiteral("user"), QStringLiteral("p3"))
            << -1 << 2
            << QList<QStringList>{office, home,
                                  profile(QStringLiteral("Other"), QStringLiteral("0"),
                                          QStringLiteral("0"), QStringLiteral("srv1"),
                                          QStringLiteral("user"), QStringLiteral("p3"))};
        // Addresses are compared by case as well, so "SRV1" does not merge with "srv1".
        QTest::newRow("addresses differing in case are two profiles")
            << profile(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("SRV1"), QStringLiteral("User"), QStringLiteral("p3"))
            << -1 << 2
            << QList<QStringList>{office, home,
                                  profile(QStringLiteral(""), QStringLiteral("0"),
                                          QStringLiteral("0"), QStringLiteral("SRV1"),
                                          QStringLiteral("User"), QStringLiteral("p3"))};
        // A login alone is not enough to merge. "bob" at another address becomes a new row.
        QTest::newRow("same login, other address")
            << profile(QStringLiteral("X"), QStringLiteral("1"), QString(), QStringLiteral("srv3"),
                       QStringLiteral("bob"), QStringLiteral("p3"))
            << -1 << 2
            << QList<QStringList>{office, home,
                                  profile(QStringLiteral("X"), QStringLiteral("1"), QString(),
                                          QStringLiteral("srv3"), QStringLiteral("bob"),
                                          QStringLiteral("p3"))};
        // With an index, row 1 is overwritten even though the record's login and address match row
        // 0. Its empty name is stored as it stands.
        QTest::newRow("an index replaces in place, no merge, no name kept")
            << profile(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("srv1"), QStringLiteral("User"), QStringLiteral("p9"))
            << 1 << 1
            << QList<QStringList>{office, profile(QStringLiteral(""), QStringLiteral("0"),
                                                  QStringLiteral("0"), QStringLiteral("srv1"),
                                                  QStringLiteral("User"), QStringLiteral("p9"))};
        // An empty record is refused, with or without an index, and the rows stay as they were.
        QTest::newRow("empty record")
            << QStringList() << -1 << -1 << QList<QStringList>{office, home};
        QTest::newRow("empty record with index")
            << QStringList() << 0 << -1 << QList<QStringList>{office, home};
        // Five strings are refused as well, so a profile needs all six fields.
        QTest::newRow("five strings are no profile")
            << QStringList{QStringLiteral("Short"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("srv1"), QStringLiteral("User")}
            << -1 << -1 << QList<QStringList>{office, home};
        QTest::newRow("five strings with index")
            << QStringList{QStringLiteral("Short"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("srv1"), QStringLiteral("User")}
            << 0 << -1 << QList<QStringList>{office, home};
        QTest::newRow("one string is no profile")
            << QStringList{QStringLiteral("Alone")} << -1 << -1 << QList<QStringList>{office, home};
    }

    void addItemMerges()
    {
        QFETCH(QStringList, record);
        QFETCH(int, index);
        QFETCH(int, result);
        QFETCH(QList<QStringList>, rows);

        NiceList list;
        // Every case starts from the same two rows: "Office" of kind 0 and "Home" of kind 1.
        list.addItem(profile(QStringLiteral("Office"), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("srv1"), QStringLiteral("User"), QStringLiteral("p1")));
        list.addItem(profile(QStringLiteral("Home"), QStringLiteral("1"), QString(),
                             QStringLiteral("srv2"), QStringLiteral("bob"), QStringLiteral("p2")));
        list.resize(list.sizeHint());
        list.show();

        // QTest fails when an ignored message never arrives, so this also requires addItem to log
        // its name on the tested call.
        QTest::ignoreMessage(QtDebugMsg, "NiceList::addItem");
        // The returned value is the row written, or -1 for a refused record.
        QCOMPARE(list.addItem(record, index), result);
        list.resize(list.sizeHint());
        QCOMPARE(list.itemCount(), rows.size());
        // QString equality treats null and empty as equal, so the inner loop checks each field's
        // isNull separately.
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(list.itemInfo(i), rows.at(i));
            // Null and empty stay apart.
            for (int f = 0; f < 6; ++f)
                QCOMPARE(list.itemInfo(i).at(f).isNull(), rows.at(i).at(f).isNull());
        }
        // Rows at their places, the new-profile row last.
        QCOMPARE(list.sizeHint(), QSize(240, (rows.size() + 1) * L));
        // Every data row, merged or new, carries a tooltip.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rowAtIndex(&list, i)->toolTip().isEmpty(), false);
        // The new-profile row always follows the last data row, at index rows.size().
        QCOMPARE(captionAt(&list, rows.size()), QStringLiteral("Создать новый профиль"));
    }

    // A batch gives what one addition and one resize after another give:
    // the same rows, places and captions; the first record meets the list at
    // the width the form gave it, every later one at the row width.
    void batchAddsAsOneByOne()
    {
        // probe exists only for its default font metrics, which the lists below share.
        NiceList probe;
        const QFontMetrics metrics(probe.font());
        // A caption that fits a list of 249 pixels but not one of 240.
        QString name = QStringLiteral("Band");
        // "i" is added until the caption plus L no longer fits 240. The check below then confirms
        // that it still fits 249, so the caption is whole at 249 and shortened at 240.
        while (metrics.horizontalAdvance(QStringLiteral("1C ") + name) + L <= 240)
            name += QLatin1Char('i');
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("1C ") + name) + L <= 249);
        // The third record has two strings and is refused. The fifth has the login and address of
        // the second and merges into it. The sixth's "U1" differs by case from "u1" and is a new
        // row. That leaves 4 rows.
        const QList<QStringList> records{
            profile(name, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("h0"),
                    QStringLiteral("u0")),
            profile(QStringLiteral("Second"), QStringLiteral("1"), QString(), QStringLiteral("h1"),
                    QStringLiteral("u1")),
            QStringList{QStringLiteral("short"), QStringLiteral("0")},
            profile(name, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("h2"),
                    QStringLiteral("u2")),
            profile(QStringLiteral(""), QStringLiteral("1"), QString(), QStringLiteral("h1"),
                    QStringLiteral("u1"), QStringLiteral("merged")),
            profile(QStringLiteral("Last"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("h3"), QStringLiteral("U1"))};

        NiceList single, batch;
        // Both lists start 249 wide. single shrinks to its 240-wide hint after each addition, so
        // only its first record is placed at 249.
        single.resize(249, 216);
        batch.resize(249, 216);
        for (const QStringList &record : records) {
            single.addItem(record);
            single.resize(single.sizeHint());
        }
        // addItems returns 0 even though one record was refused. It counts only the records turned
        // away for lack of room, as fullList shows.
        QCOMPARE(batch.addItems(records), 0);
        QVERIFY(showList(&single, single.size()));
        QVERIFY(showList(&batch, batch.size()));

        QCOMPARE(batch.size(), single.size());
        QCOMPARE(batch.itemCount(), 4);
        // The first record met the 249-pixel width and keeps its whole caption. The same name in
        // row 2 met 240 and is shortened.
        QCOMPARE(captionAt(&batch, 0), QStringLiteral("1C ") + name);
        QVERIFY(captionAt(&batch, 2).endsWith(QLatin1String("...")));
        // The merge kept the stored name "Second" and took the new password.
        QCOMPARE(batch.itemInfo(1),
                 profile(QStringLiteral("Second"), QStringLiteral("1"), QString(),
                         QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("merged")));
        // The bound is <=, so the new-profile row is compared as well.
        for (int i = 0; i <= batch.itemCount(); ++i) {
            NiceListItem *row = rowAtIndex(&batch, i);
            QVERIFY(row && rowAtIndex(&single, i));
            QCOMPARE(row->pos(), QPoint(0, i * L));
            QCOMPARE(textLabel(row)->text(), captionAt(&single, i));
            QCOMPARE(row->toolTip(), rowAtIndex(&single, i)->toolTip());
            if (i < batch.itemCount())
                QCOMPARE(batch.itemInfo(i), single.itemInfo(i));
        }
    }

    // The list holds at most maxProfiles rows: a batch takes them in order and
    // counts the rest; a full list still merges, and refuses a new row with a
    // debug line.
    void fullList()
    {
        // maxProfiles + 3 records with distinct logins, so none merges and the last three find no
        // room.
        QList<QStringList> records;
        for (int i = 0; i < maxProfiles + 3; ++i)
            records << profile(QString::number(i), QStringLiteral("1"), QString(),
                               QStringLiteral("h"), QString::number(i));
        NiceList list;
        // The three records past the bound are counted. The first maxProfiles are kept in order.
        QCOMPARE(list.addItems(records), 3);
        QCOMPARE(list.itemCount(), maxProfiles);
        QCOMPARE(list.itemInfo(maxProfiles - 1), records.at(maxProfiles - 1));
        QCOMPARE(list.sizeHint(), QSize(240, (maxProfiles + 1) * L));
        // addItems leaves the list at its own size hint.
        QCOMPARE(list.size(), list.sizeHint());

        const QStringList newOne = profile(QStringLiteral("new"), QStringLiteral("1"), QString(),
                                           QStringLiteral("h"), QStringLiteral("new"));
        // The refusal is logged with the bound in its text, and the message must match exactly.
        const QByteArray refused = QByteArray("profile refused: the list holds at most ") +
                                   QByteArray::number(maxProfiles) + " profiles";
        QTest::ignoreMessage(QtDebugMsg, refused.constData());
        QCOMPARE(list.addItem(newOne), -1);
        const QStringList merged =
            profile(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("1"),
                    QStringLiteral("h"), QStringLiteral("7"), QStringLiteral("changed"));
        // A full list still merges. The login "7" finds row 7, and its empty name keeps "7".
        QCOMPARE(list.addItem(merged), 7);
        QCOMPARE(list.itemInfo(7),
                 profile(QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("1"),
                         QStringLiteral("h"), QStringLiteral("7"), QStringLiteral("changed")));
        // In one batch, the new record is refused and counted, while the merge into login "8"
        // still takes the name "again".
        QCOMPARE(
            list.addItems({newOne, profile(QStringLiteral("again"), QStringLiteral("1"), QString(),
                                           QStringLiteral("h"), QStringLiteral("8"))}),
            1);
        QCOMPARE(list.itemInfo(8).at(0), QStringLiteral("again"));
        QCOMPARE(list.itemCount(), maxProfiles);

        // A removed row makes room for one more.
        list.removeItem(0);
        // Removing row 0 frees a slot, and the new record lands at the end, at maxProfiles - 1.
        QCOMPARE(list.addItem(newOne), maxProfiles - 1);
    }

    // Merges go to the first row of a login and address in display order,
    // also after edits that make twins, removals and moves changed the rows.
    void mergeFindsTheFirstTwin()
    {
        NiceList *list = makeList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Row 2 is overwritten with row 0's login and address, making two twins.
        QCOMPARE(
            list->addItem(profile(QStringLiteral("twin"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("host0"), QStringLiteral("user0")),
                          2),
            2);
        // The merge reaches row 0, the first twin in display order, and keeps its name "a".
        QCOMPARE(list->addItem(profile(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"),
                                       QStringLiteral("host0"), QStringLiteral("user0"),
                                       QStringLiteral("first"))),
                 0);
        QCOMPARE(list->itemInfo(0), profile(QStringLiteral("a"), QStringLiteral("0"),
                                            QStringLiteral("0"), QStringLiteral("host0"),
                                            QStringLiteral("user0"), QStringLiteral("first")));
        // Once row 0 is removed, the former row 1 becomes row 0 and the twin moves up to row 1.
        list->removeItem(0);
        // With the first twin gone, the merge reaches the remaining twin, now at row 1.
        QCOMPARE(list->addItem(profile(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"),
                                       QStringLiteral("host0"), QStringLiteral("user0"),
                                       QStringLiteral("second"))),
                 1);
        QCOMPARE(list->itemInfo(1), profile(QStringLiteral("twin"), QStringLiteral("0"),
                                            QStringLiteral("0"), QStringLiteral("host0"),
                                            QStringLiteral("user0"), QStringLiteral("second")));
        // Row 1 is overwritten with another login and address, leaving no row with host0 and
        // user0.
        QCOMPARE(
            list->addItem(profile(QStringLiteral("moved"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("host9"), QStringLiteral("user9")),
                          1),
            1);
        // No twin is left, so the record is appended as row 2 with its empty name.
        QCOMPARE(list->addItem(profile(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"),
                                       QStringLiteral("host0"), QStringLiteral("user0"))),
                 2);
        QCOMPARE(names(list),
                 (QStringList{QStringLiteral("b"), QStringLiteral("moved"), QStringLiteral("")}));
        // A merge also reaches a row whose login and address came from an overwrite.
        QCOMPARE(list->addItem(profile(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"),
                                       QStringLiteral("host9"), QStringLiteral("user9"),
                                       QStringLiteral("p"))),
                 1);
    }

    void captions_data()
    {
        // record goes in as row 0. caption is its expected text and tooltip, and icon is the
        // resource its pixmap must match.
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("icon");
        QTest::newRow("1C with name")
            << profile(QStringLiteral("Office"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("h"), QStringLiteral("u"))
            << QStringLiteral("1C Office") << ":/img/icon.conntype.png";
        // Kind "1" gives the other prefix and the server icon.
        QTest::newRow("server with name")
            << profile(QStringLiteral("Box"), QStringLiteral("1"), QString(), QStringLiteral("h"),
                       QStringLiteral("u"))
            << QStringLiteral("SRV Box") << ":/img/icon.srv.png";
        // With no name, the caption shows the login and address joined by "@". A backslash in the
        // login stays as written.
        QTest::newRow("1C without name")
            << profile(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("1"),
                       QStringLiteral("10.0.0.1:3389"), QStringLiteral("DOM\\admin"))
            << QStringLiteral("1C DOM\\admin@10.0.0.1:3389") << ":/img/icon.conntype.png";
        QTest::newRow("server with null name")
            << profile(QString(), QStringLiteral("1"), QString(), QStringLiteral("srv.example"),
                       QStringLiteral("root"))
            << QStringLiteral("SRV root@srv.example") << ":/img/icon.srv.png";
        // Kind "2" takes the "SRV" prefix but the kind-0 icon, so the prefix and the icon are
        // chosen by different tests.
        QTest::newRow("unknown kind")
            << profile(QStringLiteral("Odd"), QStringLiteral("2"), QStringLiteral("0"),
                       QStringLiteral("h"), QStringLiteral("u"))
            << QStringLiteral("SRV Odd") << ":/img/icon.conntype.png";
        // An empty kind behaves like "2": the "SRV" prefix with the kind-0 icon.
        QTest::newRow("empty kind")
            << profile(QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral("h"), QStringLiteral("u"))
            << QStringLiteral("SRV u@h") << ":/img/icon.conntype.png";
    }

    void captions()
    {
        QFETCH(QStringList, record);
        QFETCH(QString, caption);
        QFETCH(QString, icon);
        NiceList list;
        // Each caption case starts from an empty list, so the record becomes row 0.
        QCOMPARE(list.addItem(record), 0);
        list.resize(list.sizeHint());
        list.show();
        NiceListItem *row = rowAtIndex(&list, 0);
        QVERIFY(row);
        QCOMPARE(textLabel(row)->text(), caption);
        QCOMPARE(row->toolTip(), caption);
        QVERIFY(samePixmap(iconLabel(row), icon));
        QCOMPARE(row->size(), QSize(240, 24));
    }

    void longCaptionIsShortened()
    {
        // Eight repeats of "Profile_" are wide enough not to fit 240 pixels, as the first check
        // confirms.
        const QString name = QStringLiteral("Profile_").repeated(8);
        const QString full = QStringLiteral("1C ") + name;
        NiceList list;
        list.resize(240, 48);
        const QFontMetrics metrics(list.font());
        QVERIFY(metrics.horizontalAdvance(full) + 24 > 240);
        // The plain row leaves a margin of 34 pixels beside the caption.
        const QString cut = shortened(full, metrics, 34, 240);
        const QString head = cut.chopped(3);
        // The last line of the loop is the one that fits.
        QTest::ignoreMessage(QtDebugMsg, QStringLiteral("\"%1\" 240 %2")
                                             .arg(head)
                                             .arg(metrics.horizontalAdvance(head) + 34)
                                             .toUtf8()
                                             .constData());
        // Adding the row triggers the shortening and its debug lines. The last line must hold the
        // head that fits, the width 240, and the head's advance plus 34.
        list.addItem(profile(name, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("h"),
                             QStringLiteral("u")));
        QVERIFY(showList(&list));
        NiceListItem *row = rowAtIndex(&list, 0);
        QCOMPARE(textLabel(row)->text(), cut);
        // The tooltip keeps the whole caption; only the label is shortened.
        QCOMPARE(row->toolTip(), full);
        QVERIFY(metrics.horizontalAdvance(head) + 34 <= 240);

        // Hovered, it leaves room for the two icons; back to the plain cut after.
        hover(&list, QPoint(100, 12));
        // Hovering adds 48 pixels of margin, 82 in all, for the two 24-pixel icons.
        QTRY_COMPARE(textLabel(row)->text(), shortened(full, metrics, 82, 240));
        // y 36 is on the new-profile row, which shows no icons, so row 0 goes back to its plain
        // cut.
        hover(&list, QPoint(100, 36));
        QTRY_COMPARE(textLabel(row)->text(), cut);
    }

    void shortCaptionStaysWhole()
    {
        NiceList list;
        list.addItem(profile(QStringLiteral("Short"), QStringLiteral("1"), QString(),
                             QStringLiteral("h"), QStringLiteral("u")));
        QVERIFY(showList(&list));
        NiceListItem *row = rowAtIndex(&list, 0);
        // A caption that fits is never shortened, including while the icons are shown.
        QCOMPARE(textLabel(row)->text(), QStringLiteral("SRV Short"));
        hover(&list, QPoint(100, 12));
        QTRY_VERIFY(actionIcon(&list, QStringLiteral(":/img/icon.edit.png"))->isVisible());
        QCOMPARE(textLabel(row)->text(), QStringLiteral("SRV Short"));
    }

    // Even an empty caption does not fit: the loops still end.
    void narrowListEndsTheLoops()
    {
        // At 20 pixels even the empty head plus the margin is too wide. n still stops at 0, and
        // the label shows only the ellipsis.
        NiceList list;
        list.resize(20, 48);
        list.addItem(profile(QStringLiteral("Name"), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("h"), QStringLiteral("u")));
        QVERIFY(showList(&list, QSize(20, 48)));
        NiceListItem *row = rowAtIndex(&list, 0);
        QCOMPARE(textLabel(row)->text(), QStringLiteral("..."));
        QCOMPARE(row->toolTip(), QStringLiteral("1C Name"));

        // After widening to 60 the hover shows the icons, but the caption is not shortened again
        // and still reads "...".
        list.resize(60, 48);
        hover(&list, QPoint(10, 12));
        QTRY_VERIFY(actionIcon(&list, QStringLiteral(":/img/icon.delete.png"))->isVisible());
        QCOMPARE(textLabel(row)->text(), QStringLiteral("..."));
    }

    void pressZones_data()
    {
        // x is the horizontal position of a press on row 1. actId is the expected action, -1 for
        // none. The 24-pixel icons sit at the right end of the 240-pixel row.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("actId");
        QTest::newRow("230 delete") << 230 << 0;
        QTest::newRow("239 delete") << 239 << 0;
        QTest::newRow("217 delete") << 217 << 0;
        QTest::newRow("216 edit") << 216 << 1;
        QTest::newRow("200 edit") << 200 << 1;
        QTest::newRow("193 edit") << 193 << 1;
        // Positions from 217 to 239 give 0 (delete) and 193 to 216 give 1 (edit). 192 and below is
        // the row body.
        QTest::newRow("192 body") << 192 << -1;
        QTest::newRow("60 body") << 60 << -1;
    }

    void pressZones()
    {
        QFETCH(int, x);
        QFETCH(int, actId);
        NiceList *list = makeList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QVERIFY(QTest::qWaitForWindowExposed(list));
        ListSpies spies(list);
        // y 36 falls on row 1 of the three rows.
        const QPoint at(x, 36);

        // Every press logs the handler's name and the integer (240 - x) / L, including presses on
        // the body, which lead to no action.
        QTest::ignoreMessage(QtDebugMsg, "NiceList::mousePressEvent");
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("actId = %1").arg((240 - x) / L)));
        click(list, at);
        if (actId >= 0) {
            // The action signal carries the row's record, its index and the action id.
            QCOMPARE(spies.action.count(), 1);
            QCOMPARE(spies.action.at(0).at(0).toStringList(), list->itemInfo(1));
            QCOMPARE(spies.action.at(0).at(1).toInt(), 1);
            QCOMPARE(spies.action.at(0).at(2).toInt(), actId);
        } else {
            QCOMPARE(spies.action.count(), 0);
        }

        spies.action.clear();
        QTest::ignoreMessage(QtDebugMsg, "NiceList::mouseDoubleClickEvent");
        doubleClick(list, at);
        // The first press of the double click acts once more and the double-click event acts
        // again, giving two actions. On the body a single click does nothing, and only the double
        // click emits itemClick.
        if (actId >= 0) {
            // The first press and the double click both act.
            QCOMPARE(spies.action.count(), 2);
            QCOMPARE(spies.action.at(1).at(2).toInt(), actId);
            QCOMPARE(spies.itemClick.count(), 0);
        } else {
            QCOMPARE(spies.action.count(), 0);
            QCOMPARE(spies.itemClick.count(), 1);
            QCOMPARE(spies.itemClick.at(0).at(0).toStringList(), list->itemInfo(1));
            QCOMPARE(spies.itemClick.at(0).at(1).toInt(), 1);
        }
        // Data rows never emit newProfile.
        QCOMPARE(spies.newProfile.count(), 0);
    }

    void newProfileRow()
    {
        NiceList *list = makeList({QStringLiteral("a"), QStringLiteral("b")});
        QVERIFY(QTest::qWaitForWindowExposed(list));
        ListSpies spies(list);
        // With two data rows, y 60 falls on the third row, the new-profile row.
        click(list, QPoint(100, 60));
        QCOMPARE(spies.newProfile.count(), 1);
        // Its right end is no action zone.
        click(list, QPoint(230, 60));
        QCOMPARE(spies.newProfile.count(), 2);
        doubleClick(list, QPoint(100, 60));
        // A double click counts twice, going from 2 to 4, so the row answers both the first press
        // and the double-click event.
        QCOMPARE(spies.newProfile.count(), 4);
        QCOMPARE(spies.action.count(), 0);
        QCOMPARE(spies.itemClick.count(), 0);
    }

    void pressesOutsideRows()
    {
        NiceList *list = makeList({QStringLiteral("a"), QStringLiteral("b")});
        // The rows fill only the top of the list, and the resize leaves empty space below them.
        list->resize(240, 120);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        ListSpies spies(list);

        // Below the last row: nothing but the list itself.
        QTest::ignoreMessage(QtDebugMsg, "NiceList::itemAtPos child");
        // The press hits no row and, as the log shows, only the list itself.
        click(list, QPoint(100, 100));

        // The spacing between a row's icon and its caption.
        NiceListItem *row = rowAtIndex(list, 1);
        // One pixel left of the caption label. The check below requires this to be past the first
        // L pixels, where the icon ends.
        const int gapX = textLabel(row)->x() - 1;
        QVERIFY2(gapX >= L, "the row layout leaves no spacing");
        // A press in the gap finds the row widget itself rather than a label, and nothing is
        // emitted.
        QTest::ignoreMessage(QtDebugMsg, "NiceList::itemAtPos parWidget == this");
        click(list, QPoint(gapX, 36));
        QTest::ignoreMessage(QtDebugMsg, "NiceList::itemAtPos parWidget == this");
        doubleClick(list, QPoint(gapX, 36));

        QCOMPARE(spies.action.count(), 0);
        QCOMPARE(spies.itemClick.count(), 0);
        QCOMPARE(spies.newProfile.count(), 0);
    }

    void itemAtPos()
    {
        NiceList *list = makeList({QStringLiteral("a"), QStringLiteral("b")});
        list->resize(240, 120);
        // row starts as a non-null value so that the last call proves it is reset to nullptr when
        // no row is hit.
        NiceListItem *row = reinterpret_cast<NiceListItem *>(1);
        QCOMPARE(list->itemAtPos(QPoint(100, 30), &row), 1);
        QCOMPARE(row, rowAtIndex(list, 1));
        // x 5 lies on the icon of the new-profile row, which itemAtPos still reports as row 2.
        QCOMPARE(list->itemAtPos(QPoint(5, 50), &row), 2);
        QCOMPARE(textLabel(row)->text(), QStringLiteral("Создать новый профиль"));
        QTest::ignoreMessage(QtDebugMsg, "NiceList::itemAtPos child");
        QCOMPARE(list->itemAtPos(QPoint(100, 100), &row), -1);
        QCOMPARE(row, static_cast<NiceListItem *>(nullptr));
    }

    void hoverIcons()
    {
        NiceList *list = makeList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QVERIFY(QTest::qWaitForWindowExposed(list));
        ClickableLabel *del = actionIcon(list, QStringLiteral(":/img/icon.delete.png"));
        ClickableLabel *edit = actionIcon(list, QStringLiteral(":/img/icon.edit.png"));

        QTest::ignoreMessage(QtDebugMsg, "NiceList::onHoverChanged");
        hover(list, QPoint(100, 12));
        QTRY_VERIFY(del->isVisible());
        QVERIFY(edit->isVisible());
        // The icons sit at the row's right end: edit at 240 - 48 and delete at 240 - 24, on the
        // hovered row's top edge.
        QCOMPARE(edit->pos(), QPoint(192, 0));
        QCOMPARE(del->pos(), QPoint(216, 0));

        hover(list, QPoint(100, 60));
        // Moving to the third row carries both icons down to its top edge at y 48.
        QTRY_COMPARE(del->pos(), QPoint(216, 48));
        QVERIFY(del->isVisible());
        QCOMPARE(edit->pos(), QPoint(192, 48));

        // The new-profile row never shows them.
        hover(list, QPoint(100, 84));
        QTRY_VERIFY(!del->isVisible());
        QVERIFY(!edit->isVisible());

        hover(list, QPoint(100, 36));
        QTRY_VERIFY(del->isVisible());
        // Leaving the window hides both icons.
        hover(list, QPoint(400, 400));
        QTRY_VERIFY(!del->isVisible());
        QVERIFY(!edit->isVisible());
    }

    void iconSlotsOnlyLog()
    {
        NiceList *list = makeList({QStringLiteral("a")});
        ListSpies spies(list);
        QTest::ignoreMessage(QtDebugMsg, "NiceList::onDeleteClicked");
        // The labels' own clicked signals only log. Actions come from the list's press handling
        // instead.
        emit actionIcon(list, QStringLiteral(":/img/icon.delete.png"))->clicked();
        QTest::ignoreMessage(QtDebugMsg, "NiceList::onEditClicked");
        emit actionIcon(list, QStringLiteral(":/img/icon.edit.png"))->clicked();
        QCOMPARE(spies.action.count(), 0);
    }

    void removeItem()
    {
        NiceList *list = makeList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QVERIFY(QTest::qWaitForWindowExposed(list));
        // The icons are shown on row 1 before that row is removed beneath them.
        hover(list, QPoint(100, 36));
        QTRY_VERIFY(actionIcon(list, QStringLiteral(":/img/icon.delete.png"))->isVisible());

        list->removeItem(1);
        QCOMPARE(list->itemCount(), 2);
        QCOMPARE(names(list), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        // Two data rows plus the new-profile row make a hint of 72 pixels.
        QCOMPARE(list->sizeHint(), QSize(240, 72));
        QCOMPARE(captionAt(list, 1), QStringLiteral("1C c"));
        QCOMPARE(captionAt(list, 2), QStringLiteral("Создать новый профиль"));
        // The row after the removed one moves up into its place.
        QCOMPARE(rowAtIndex(list, 1)->pos(), QPoint(0, 24));

        // The hover goes on from the removed row without trouble.
        hover(list, QPoint(100, 12));
        QTRY_COMPARE(actionIcon(list, QStringLiteral(":/img/icon.delete.png"))->pos(),
                     QPoint(216, 0));
        list->removeItem(0);
        list->removeItem(0);
        QCOMPARE(list->itemCount(), 0);
        QCOMPARE(captionAt(list, 0), QStringLiteral("Создать новый профиль"));
        // Once the list is emptied it takes new rows again from index 0.
        QCOMPARE(list->addItem(profile(QStringLiteral("d"), QStringLiteral("1"), QString(),
                                       QStringLiteral("h"), QStringLiteral("u"))),
                 0);
    }

    void resizeMovesIconsOnly()
    {
        const QString name = QStringLiteral("Profile_").repeated(8);
        NiceList *list = makeList({name, QStringLiteral("b")});
        QVERIFY(QTest::qWaitForWindowExposed(list));
        hover(list, QPoint(100, 36));
        ClickableLabel *del = actionIcon(list, QStringLiteral(":/img/icon.delete.png"));
        QTRY_VERIFY(del->isVisible());
        const QString before = captionAt(list, 0);
        // The resize logs the new size, and QTest requires that exact line.
        QTest::ignoreMessage(QtDebugMsg, "QSize(300, 72)");
        list->resize(300, 72);
        // The icons follow the new right edge at 300 - 24 and 300 - 48, still on row 1. The
        // caption is not shortened again, as the last check shows.
        QCOMPARE(del->pos(), QPoint(276, 24));
        QCOMPARE(actionIcon(list, QStringLiteral(":/img/icon.edit.png"))->pos(), QPoint(252, 24));
        QCOMPARE(captionAt(list, 0), before);
    }

    void noPasswordInDebugOutput()
    {
        // The lambda captures nothing, so it can serve as a QtMessageHandler function pointer. It
        // can therefore only reach a static list.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &msg) { lines << msg; });
        // The password is fed through every route that logs: merges, a name long enough to be
        // shortened, a refused five-string record with the password as address and login, a hover,
        // a press on an action zone, a double click and an export.
        const QString password = QStringLiteral("Zq7-unique-pass");
        NiceList list;
        list.addItem(profile(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("h"), QStringLiteral("u"), password));
        list.addItem(profile(QStringLiteral(""), QStringLiteral("1"), QString(),
                             QStringLiteral("h"), QStringLiteral("u"), password));
        list.addItem(profile(QStringLiteral("Long_").repeated(20), QStringLiteral("1"), QString(),
                             QStringLiteral("h2"), QStringLiteral("u2"), password));
        list.addItem(QStringList{QStringLiteral(""), QStringLiteral("0"), QStringLiteral("0"),
                                 password, password});
        QVERIFY(showList(&list));
        hover(&list, QPoint(100, 36));
        click(&list, QPoint(230, 36));
        doubleClick(&list, QPoint(100, 12));
        list.exportData();
        // The previous handler is restored before the checks, so a failing check prints as usual.
        qInstallMessageHandler(previous);
        // More than five lines show that logging did happen, so an empty capture cannot pass the
        // check.
        QVERIFY(lines.size() > 5);
        for (const QString &line : lines)
            QVERIFY2(!line.contains(password), qPrintable(line));
    }

    // A long list under the main form's sheet: every row's labels belong to
    // the row, keep their own transparent sheets, so the list's action icons
    // show through a row's right end, and show the icon of the row's kind.
    void rowsUnderTheListSheet()
    {
        auto *list = new NiceList;
        // The sheet sets a white background on the list, and every child would take it unless it
        // overrides it.
        list->setStyleSheet(QStringLiteral("font: \"Verdana\";\nbackground-color:white;"));
        for (int i = 0; i < 40; ++i)
            list->addItem(profile(QStringLiteral("P%1").arg(i), QString::number(i % 2),
                                  QStringLiteral("0"), QStringLiteral("h") + QString::number(i),
                                  QStringLiteral("u")));
        QVERIFY(showList(list));
        for (int i = 0; i <= list->itemCount(); ++i) {
            NiceListItem *row = rowAtIndex(list, i);
            QVERIFY(row);
            for (QLabel *label : {iconLabel(row), textLabel(row)}) {
                QCOMPARE(label->parentWidget(), row);
                QCOMPARE(label->styleSheet(), QStringLiteral("background-color:transparent;"));
            }
        }
        QTest::ignoreMessage(QtDebugMsg, "NiceList::onHoverChanged");
        // A hover on row 5. The icon is then grabbed twice: in place from the list and on its own.
        hover(list, QPoint(100, 5 * L + 12));
        ClickableLabel *edit = actionIcon(list, QStringLiteral(":/img/icon.edit.png"));
        QTRY_VERIFY(edit->isVisible());
        const QImage shown = list->grab(QRect(edit->pos(), edit->size())).toImage();
        const QImage icon = edit->grab().toImage();
        // The list's pixels under the icon equal the icon's own picture, so the row under it draws
        // nothing over it.
        QCOMPARE(shown.convertToFormat(icon.format()), icon);
        QImage white(icon.size(), icon.format());
        white.fill(Qt::white);
        // The icon is not plain white, so the equality cannot come from two blank areas.
        QVERIFY(icon != white);
    }

    // Whenever a row is added (before the list was ever on screen, while it
    // is, or while the page holding it is hidden again) it is on screen with
    // the list, in its place, at its size, with its caption and icon, and a
    // row added to a shown list is on screen at once.
    void rowsShowWithTheList_data()
    {
        // moment 0 adds the second row before the window is ever shown, moment 1 while it is
        // shown, and moment 2 while the page holding the list is hidden.
        QTest::addColumn<int>("moment");
        QTest::newRow("before the first show") << 0;
        QTest::newRow("while shown") << 1;
        QTest::newRow("while the page is hidden") << 2;
    }

    void rowsShowWithTheList()
    {
        QFETCH(int, moment);
        QWidget window;
        window.resize(300, 400);
        auto *page = new QWidget(&window);
        page->resize(300, 400);
        auto *list = new NiceList(page);
        // The list is ten times L tall, leaving room for the rows without resizing.
        list->resize(240, 10 * L);
        list->addItem(profile(QStringLiteral("first"), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("h0"), QStringLiteral("u0")));
        if (moment > 0) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        if (moment == 2)
            page->hide();
        // Only in moment 1 is the list on screen when the second row arrives.
        QVERIFY(list->isVisible() == (moment == 1));
        list->addItem(profile(QStringLiteral("second"), QStringLiteral("1"), QStringLiteral("0"),
                              QStringLiteral("h1"), QStringLiteral("u1")));
        if (moment == 1)
            QVERIFY(rowAtIndex(list, 1)); // found only when visible
        if (moment == 0)
            window.show();
        if (moment == 2)
            page->show();
        // The window is waited for again after each moment's show, so geometry and pictures are
        // read from an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList captions{QStringLiteral("1C first"), QStringLiteral("SRV second"),
                                   QStringLiteral("Создать новый профиль")};
        for (int i = 0; i < captions.size(); ++i) {
            NiceListItem *row = rowAtIndex(list, i);
            QVERIFY2(row, qPrintable(captions.at(i)));
            QVERIFY(row->isVisible());
            // Each row sits at i times L, the full 240 wide and L high, with its icon filling a
            // square of L at its left.
            QCOMPARE(row->geometry(), QRect(0, i * L, 240, L));
            QCOMPARE(row->toolTip(), captions.at(i));
            QVERIFY(!textLabel(row)->text().isEmpty());
            QVERIFY(textLabel(row)->isVisible());
            QCOMPARE(iconLabel(row)->geometry(), QRect(0, 0, L, L));
        }
        QVERIFY(samePixmap(iconLabel(rowAtIndex(list, 1)), QStringLiteral(":/img/icon.srv.png")));
        // Drawn, not only flagged visible: the row's caption reaches the screen.
        const QImage drawn = list->grab(QRect(0, L, 240, L)).toImage();
        // blank takes the colour at the row's right end, which the caption does not reach. A drawn
        // row that differs from it shows that caption pixels reached the grab.
        QImage blank(drawn.size(), drawn.format());
        blank.fill(drawn.pixel(239, 0));
        QVERIFY(drawn != blank);
    }

    // Rows of one kind share one decoded icon; a cleared pixmap cache gives
    // later rows the same pictures.
    void rowIconsAreShared()
    {
        NiceList list;
        list.addItem(profile(QStringLiteral("a"), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("h1"), QStringLiteral("u")));
        list.addItem(profile(QStringLiteral("b"), QStringLiteral("1"), QString(),
                             QStringLiteral("h2"), QStringLiteral("u")));
        list.addItem(profile(QStringLiteral("c"), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("h3"), QStringLiteral("u")));
        // Clearing the cache between additions checks that the rows added afterwards still get a
        // picture of their kind.
        QPixmapCache::clear();
        list.addItem(profile(QStringLiteral("d"), QStringLiteral("1"), QString(),
                             QStringLiteral("h4"), QStringLiteral("u")));
        list.addItem(profile(QStringLiteral("e"), QStringLiteral("2"), QStringLiteral("0"),
                             QStringLiteral("h5"), QStringLiteral("u")));
        list.addItem(profile(QStringLiteral("f"), QStringLiteral("1"), QString(),
                             QStringLiteral("h6"), QStringLiteral("u")));
        QVERIFY(showList(&list));
        // Kinds run 0, 1, 0, 1, 2, 1. Kind 2 takes the kind-0 icon, and the last entry is the
        // new-profile row.
        const QStringList icons{
            QStringLiteral(":/img/icon.conntype.png"), QStringLiteral(":/img/icon.srv.png"),
            QStringLiteral(":/img/icon.conntype.png"), QStringLiteral(":/img/icon.srv.png"),
            QStringLiteral(":/img/icon.conntype.png"), QStringLiteral(":/img/icon.srv.png"),
            QStringLiteral(":/img/icon.add.png")};
        for (int i = 0; i < icons.size(); ++i)
            QVERIFY2(samePixmap(iconLabel(rowAtIndex(&list, i)), icons.at(i)),
                     qPrintable(icons.at(i)));
        const auto key = [&](int i) {
            return iconLabel(rowAtIndex(&list, i))->pixmap(Qt::ReturnByValue).cacheKey();
        };
        // Rows 0 and 2 share one pixmap from before the clear, and rows 3 and 5 share one from
        // after it.
        QCOMPARE(key(0), key(2));
        QCOMPARE(key(3), key(5));
    }

    void exportEmpty()
    {
        NiceList list;
        QCOMPARE(list.exportData(), QByteArray::fromHex("00000000"));
        list.addItem(profile(QStringLiteral("a"), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("h"), QStringLiteral("u")));
        // Adding and removing a row leaves the export as it is for a new list.
        list.removeItem(0);
        QCOMPARE(list.exportData(), QByteArray::fromHex("00000000"));
    }

    void exportBytes()
    {
        NiceList list;
        // The first record has a null name and an empty password. The second has an empty name and
        // a null third field. The export must keep null and empty apart in both directions.
        list.addItem(QStringList{QString(), QStringLiteral("0"), QStringLiteral("1"),
                                 QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("")});
        list.addItem(QStringList{QStringLiteral(""), QStringLiteral("1"), QString(),
                                 QStringLiteral("s"), QStringLiteral("v"), QStringLiteral("p")});
        const QByteArray expected = QByteArray::fromHex("00000002"
                                                        "00000006"
                                                        "ffffffff"
                                                        "00000002"
                                                        "0030"
                                                        "00000002"
                                                        "0031"
                                                        "00000002"
                                                        "0068"
                                                        "00000002"
                                                        "0075"
                                                        "00000000"
                                                        "00000006"
                                                        "00000000"
                                                        "00000002"
                                                        "0031"
                                                        "ffffffff"
                                                        "00000002"
                                                        "0073"
                                                        "00000002"
                                                        "0076"
                                                        "00000002"
                                                        "0070");
        // Comparing the hex forms makes a failure print readable text.
        QCOMPARE(list.exportData().toHex(), expected.toHex());
    }
};

QTEST_MAIN(TestNiceList)
#include "test_nicelist.moc"
