#pragma once

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <QWidget>

class ClickableLabel;
class NiceListItem;
class NiceListPopup;
class QTimer;

// The profile list and the program's in-memory store of profiles: one row per
// profile, then always the row "Создать новый профиль". The row under the
// mouse shows an edit and a delete icon; presses become signals by row and by
// their distance from the right edge. Shift and a press move a row. The list
// holds at most maxProfiles profiles, each a row from the moment it is added.
class NiceList : public QWidget
{
    Q_OBJECT
public:
    // The width of the list and of each of its rows.
    static constexpr int rowWidth = 240;
    // How often a drag looks where the cursor is, in milliseconds.
    static constexpr int dragTrackingInterval = 100;

    explicit NiceList(QWidget *parent = nullptr);
    ~NiceList() override;

    // Merges by login and address (index < 0), or replaces row index. Returns
    // the row that now holds info, or -1 when info is empty or shorter than a
    // profile record, or when it needs a new row and the list already holds
    // maxProfiles (a debug line says so).
    int addItem(const QStringList &info, int index = -1);
    // Adds each record as addItem(record, -1) followed by a resize to the
    // size hint would, in order, with the rows laid out once at the end.
    // Returns how many records were refused because the list was full; the
    // caller tells what became of them.
    int addItems(const QList<QStringList> &infos);
    void removeItem(int i);
    int itemCount() const;
    const QStringList &itemInfo(int i) const;
    QByteArray exportData() const;

    int itemAtPos(const QPoint &pos, NiceListItem **row) const;
    void relayout();

    // Ends a drag that did not end with the popup's release: the row goes back
    // to its place and nothing moves.
    void cancelDrag();

    QSize sizeHint() const override;

signals:
    void onItemAction(const QStringList &info, int index, int actionId);
    void onItemClick(const QStringList &info, int index);
    void onRearranged(int from, int to);
    void onNewProfile();

public slots:
    void onHoverChanged(bool hovered);
    void onDeleteClicked();
    void onEditClicked();
    void onTimer();
    void onPopupKeyReleased();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ClickableLabel *newActionIcon(const QString &image, const char *slot);
    void actOnRow(int i, int x, bool doubleClick);
    void clearHover();
    void startDrag(int i, NiceListItem *row);
    void finishDrag();
    NiceListItem *newRow(const QStringList &info);
    int mergeOrAppend(const QStringList &info);
    void placeNewRows(int first);
    void indexIdentities();

    using Identity = QPair<QString, QString>; // login, address
    static Identity identity(const QStringList &info);

    QVector<NiceListItem *> mItems;
    // The first profile row of each login and address, kept in step with
    // every change of a row's place or identity.
    QHash<Identity, int> mFirstRowOf;
    ClickableLabel *mDeleteIcon = nullptr;
    ClickableLabel *mEditIcon = nullptr;
    int mDragIndex = -1;
    int mHoverIndex = -1;
    NiceListItem *mDraggedRow = nullptr;
    NiceListItem *mHoveredItem = nullptr;
    NiceListPopup *mDragPopup = nullptr;
    QTimer *mDragTimer = nullptr;
};
