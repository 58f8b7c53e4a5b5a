#pragma once

// What the profile list tests share: records, row lookup, a shown list.
#include "core/globals.h"
#include "widgets/nicelist.h"
#include "widgets/nicelistitem.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

namespace nicelisttest {

constexpr int L = UiMetrics::listRowHeight;

inline QStringList profile(const QString &name, const QString &kind, const QString &tariff,
                           const QString &address, const QString &login,
                           const QString &password = QStringLiteral("secret"))
{
    return QStringList{name, kind, tariff, address, login, password};
}

// The row whose area holds the list point pos, or null.
inline NiceListItem *rowAt(NiceList *list, const QPoint &pos)
{
    for (NiceListItem *row :
         list->findChildren<NiceListItem *>(QString(), Qt::FindDirectChildrenOnly))
        if (row->isVisible() && row->geometry().contains(pos))
            return row;
    return nullptr;
}

inline NiceListItem *rowAtIndex(NiceList *list, int i)
{
    return rowAt(list, QPoint(5, i * L + L / 2));
}

inline QLabel *iconLabel(NiceListItem *row)
{
    return qobject_cast<QLabel *>(row->layout()->itemAt(0)->widget());
}

inline QLabel *textLabel(NiceListItem *row)
{
    return qobject_cast<QLabel *>(row->layout()->itemAt(1)->widget());
}

inline QString captionAt(NiceList *list, int i)
{
    NiceListItem *row = rowAtIndex(list, i);
    return row ? textLabel(row)->text() : QStringLiteral("<no row>");
}

inline bool samePixmap(const QLabel *label, const QString &path)
{
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    return !pixmap.isNull() && pixmap.toImage() == QPixmap(path).toImage();
}

// Names of the profile rows in display order.
inline QStringList names(NiceList *list)
{
    QStringList result;
    for (int i = 0; i < list->itemCount(); ++i)
        result << list->itemInfo(i).value(0);
    return result;
}

// Shows the list as a window of its own at a known place on the screen.
inline bool showList(NiceList *list, QSize size = QSize())
{
    list->move(100, 100);
    list->resize(size.isValid() ? size : list->sizeHint());
    list->show();
    return QTest::qWaitForWindowExposed(list);
}

// A shown top-level list of 240 pixels with the given profile names.
inline NiceList *makeList(const QStringList &profileNames)
{
    auto *list = new NiceList;
    for (int i = 0; i < profileNames.size(); ++i)
        list->addItem(profile(profileNames.at(i), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("host") + QString::number(i),
                              QStringLiteral("user") + QString::number(i)));
    showList(list);
    return list;
}

// The list's four signals, recorded.
struct ListSpies
{
    explicit ListSpies(NiceList *list)
        : action(list, SIGNAL(onItemAction(QStringList, int, int))),
          itemClick(list, SIGNAL(onItemClick(QStringList, int))),
          newProfile(list, SIGNAL(onNewProfile())), rearranged(list, SIGNAL(onRearranged(int, int)))
    {
    }
    QSignalSpy action;
    QSignalSpy itemClick;
    QSignalSpy newProfile;
    QSignalSpy rearranged;
};

// Deletes every list window a test left (their popups go with them).
inline void deleteLists()
{
    QList<NiceList *> lists;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *list = qobject_cast<NiceList *>(w))
            lists << list;
    qDeleteAll(lists);
    QCursor::setPos(0, 0);
}

} // namespace nicelisttest
