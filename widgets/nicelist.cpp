#include "widgets/nicelist.h"

#include "core/globals.h"
#include "core/profilestore.h"
#include "core/profilestream.h"
#include "widgets/clickablelabel.h"
#include "widgets/nicelistitem.h"
#include "widgets/nicelistpopup.h"

#include <QCursor>
#include <QDebug>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

namespace {
constexpr int L = UiMetrics::listRowHeight;
// Fields of a profile record: name, kind, tariff, address, login, password.
constexpr int recordSize = 6;
constexpr int addressField = 3;
constexpr int loginField = 4;

// A short record (an imported file can hold one) is no profile: every field
// the list compares and every caption would read past its end.
bool isProfileRecord(const QStringList &info)
{
    if (info.isEmpty())
        return false;
    if (info.size() < recordSize) {
        qDebug() << "invalid conn info" << info.size();
        return false;
    }
    return true;
}

void reportFull()
{
    qDebug("profile refused: the list holds at most %d profiles", maxProfiles);
}

} // namespace

NiceList::NiceList(QWidget *parent) : QWidget(parent)
{
    mDragPopup = new NiceListPopup(this);
    mDragTimer = new QTimer(this);
    connect(mDragTimer, SIGNAL(timeout()), this, SLOT(onTimer()));
    mDragTimer->setInterval(dragTrackingInterval);
    mDragPopup->hide();

    // Created before the icons, so that the icons lie above it; every profile
    // row comes later and lies above the icons.
    NiceListItem *newProfile = newRow(QStringList() << tr("Создать новый профиль"));
    mItems.insert(0, newProfile);
    relayout();
    newProfile->show();

    mDeleteIcon = newActionIcon(QStringLiteral(":/img/icon.delete.png"), SLOT(onDeleteClicked()));
    mDeleteIcon->setObjectName(QStringLiteral("deleteIcon"));
    mEditIcon = newActionIcon(QStringLiteral(":/img/icon.edit.png"), SLOT(onEditClicked()));
    mEditIcon->setObjectName(QStringLiteral("editIcon"));
}

ClickableLabel *NiceList::newActionIcon(const QString &image, const char *slot)
{
    auto *icon = new ClickableLabel(this);
    icon->setFixedSize(L, L);
    icon->setScaledContents(true);
    icon->hide();
    icon->setPixmap(QPixmap(image));
    icon->raise();
    connect(icon, SIGNAL(clicked()), this, slot);
    return icon;
}

NiceList::~NiceList()
{
    // The rows are Qt children and go with the list.
    mItems.clear();
}

NiceListItem *NiceList::newRow(const QStringList &info)
{
    auto *row = new NiceListItem(info, this);
    // Under the list's style sheet a row does not inherit the list's font
    // (QWidgetPrivate::naturalWidgetFont in qwidget.cpp skips a parent with
    // Qt::WA_StyleSheet): each row would take the application's font,
    // unscaled when it comes after the window's font scaling. The
    // new-profile row, there from the start, is scaled with the window; every
    // row takes its fonts, so that all are scaled once, whenever they came
    // (test_mainform_profiles, rowFontsAgree).
    if (!mItems.isEmpty())
        row->takeFontsOf(*mItems.last());
    connect(row, SIGNAL(onHoverChanged(bool)), this, SLOT(onHoverChanged(bool)));
    return row;
}

NiceList::Identity NiceList::identity(const QStringList &info)
{
    return Identity(info.at(loginField), info.at(addressField));
}

int NiceList::addItem(const QStringList &info, int index)
{
    qDebug() << "NiceList::addItem";
    if (!isProfileRecord(info))
        return -1;
    if (index >= 0) {
        mItems.at(index)->setInfo(info);
        indexIdentities();
        return index;
    }
    const int before = itemCount();
    const int i = mergeOrAppend(info);
    if (i == -1)
        reportFull();
    else if (itemCount() != before)
        placeNewRows(before);
    return i;
}

int NiceList::addItems(const QList<QStringList> &infos)
{
    qDebug() << "NiceList::addItems" << infos.size();
    // Nothing to add leaves even the list's size alone, as no addition does.
    if (infos.isEmpty())
        return 0;
    const int first = itemCount();
    int refused = 0;
    for (int n = 0; n < infos.size(); ++n) {
        const QStringList &info = infos.at(n);
        if (isProfileRecord(info) && mergeOrAppend(info) == -1)
            ++refused;
        // Captions are shortened to the list's width as it stands: the first
        // record meets it as the form made it, every later one at the width
        // a resize to the size hint gives.
        if (n == 0)
            resize(sizeHint());
    }
    placeNewRows(first);
    resize(sizeHint());
    return refused;
}

// The first profile with the same login and address takes the record
// (keeping its name when the record's is empty); otherwise the record becomes
// a new row just before the new-profile row, not yet laid out. Returns the
// row, or -1 when a new one was needed and the list is full.
int NiceList::mergeOrAppend(const QStringList &info)
{
    const auto found = mFirstRowOf.constFind(identity(info));
    if (found != mFirstRowOf.constEnd()) {
        const int i = found.value();
        QStringList copy = info;
        if (copy.at(0).isEmpty())
            copy[0] = itemInfo(i).at(0);
        mItems.at(i)->setInfo(copy);
        return i;
    }
    const int i = itemCount();
    if (i >= maxProfiles)
        return -1;
    mItems.insert(i, newRow(info));
    mFirstRowOf.insert(identity(info), i);
    return i;
}

void NiceList::placeNewRows(int first)
{
    relayout();
    // A row made while the list is not on screen shows with the list, as
    // every child does; one made while it is shown needs its own show.
    if (isVisible()) {
        for (int i = first; i < itemCount(); ++i)
            mItems.at(i)->show();
    }
    updateGeometry();
}

void NiceList::indexIdentities()
{
    mFirstRowOf.clear();
    for (int i = itemCount() - 1; i >= 0; --i)
        mFirstRowOf.insert(identity(itemInfo(i)), i);
}

void NiceList::removeItem(int i)
{
    NiceListItem *row = mItems.at(i);
    mItems.remove(i);
    if (row == mHoveredItem)
        mHoveredItem = nullptr;
    delete row;
    indexIdentities();
    relayout();
}

int NiceList::itemCount() const
{
    return mItems.size() - 1;
}

const QStringList &NiceList::itemInfo(int i) const
{
    return mItems.at(i)->info();
}

QByteArray NiceList::exportData() const
{
    QList<ConnInfo> profiles;
    for (int i = 0; i < itemCount(); ++i)
        profiles.append(itemInfo(i));
    return writeProfileStream(profiles);
}

int NiceList::itemAtPos(const QPoint &pos, NiceListItem **row) const
{
    *row = nullptr;
    QWidget *child = childAt(pos);
    if (!child || child == this) {
        qDebug() << "NiceList::itemAtPos"
                 << "child";
        return -1;
    }
    QWidget *parent = child->parentWidget();
    if (parent == this) {
        qDebug() << "NiceList::itemAtPos"
                 << "parWidget == this";
        return -1;
    }
    const int i = mItems.indexOf(static_cast<NiceListItem *>(parent));
    if (i == -1)
        return -1;
    *row = mItems.at(i);
    return i;
}

void NiceList::relayout()
{
    const int gap = mDragIndex < mHoverIndex ? mHoverIndex + 1 : mHoverIndex;
    int y = 0;
    for (int i = 0; i < mItems.size(); ++i) {
        if (i == gap)
            y += L;
        if (i == mDragIndex)
            continue;
        mItems.at(i)->move(0, y);
        y += L;
    }
    update();
}

QSize NiceList::sizeHint() const
{
    return QSize(rowWidth, (itemCount() + 1) * L);
}

void NiceList::onHoverChanged(bool hovered)
{
    qDebug() << "NiceList::onHoverChanged";
    auto *row = qobject_cast<NiceListItem *>(sender());
    const int i = mItems.indexOf(row);
    if (!row || i == -1)
        return;
    if (!hovered || mDragIndex != -1 || i == mItems.size() - 1) {
        clearHover();
        return;
    }
    if (mHoveredItem != row) {
        if (mHoveredItem)
            mHoveredItem->updateText(false);
        mHoveredItem = row;
        mHoveredItem->updateText(true);
    }
    mEditIcon->move(width() - 2 * L, i * L);
    mDeleteIcon->move(width() - L, i * L);
    mEditIcon->show();
    mDeleteIcon->show();
}

void NiceList::clearHover()
{
    if (mHoveredItem) {
        mHoveredItem->updateText(false);
        mHoveredItem = nullptr;
    }
    mEditIcon->hide();
    mDeleteIcon->hide();
}

void NiceList::onDeleteClicked()
{
    qDebug() << "NiceList::onDeleteClicked";
}

void NiceList::onEditClicked()
{
    qDebug() << "NiceList::onEditClicked";
}

void NiceList::mousePressEvent(QMouseEvent *event)
{
    qDebug() << "NiceList::mousePressEvent";
    NiceListItem *row = nullptr;
    const int i = itemAtPos(event->pos(), &row);
    if (i == -1)
        return;
    if (event->modifiers() == Qt::ShiftModifier) {
        startDrag(i, row);
        return;
    }
    actOnRow(i, event->x(), false);
}

void NiceList::mouseDoubleClickEvent(QMouseEvent *event)
{
    qDebug() << "NiceList::mouseDoubleClickEvent";
    NiceListItem *row = nullptr;
    const int i = itemAtPos(event->pos(), &row);
    if (i == -1)
        return;
    actOnRow(i, event->x(), true);
}

void NiceList::actOnRow(int i, int x, bool doubleClick)
{
    if (i == mItems.size() - 1) {
        emit onNewProfile();
        return;
    }
    // The zones are counted from the right edge: 0 delete, 1 edit, the rest
    // is the row's body, which only a double click uses.
    const int actId = (width() - x) / L;
    qDebug() << "actId =" << actId;
    if (actId <= 1)
        emit onItemAction(mItems.at(i)->info(), i, actId);
    else if (doubleClick)
        emit onItemClick(mItems.at(i)->info(), i);
}

void NiceList::mouseReleaseEvent(QMouseEvent *)
{
    // Kept here: a release on the list does not reach the window below.
}

void NiceList::resizeEvent(QResizeEvent *event)
{
    qDebug() << event->size();
    mEditIcon->move(event->size().width() - 2 * L, mEditIcon->y());
    mDeleteIcon->move(event->size().width() - L, mDeleteIcon->y());
}

void NiceList::startDrag(int i, NiceListItem *row)
{
    if (i == mItems.size() - 1)
        return;
    mDragIndex = i;
    mHoverIndex = i;
    const QPoint g = mapToGlobal(row->pos());
    mDragPopup->setPixmap(row->grab());
    mDragPopup->updateGeometry();
    mDragPopup->move(g);
    mDragPopup->show();
    mDragPopup->raise();
    row->hide();
    mDraggedRow = row;
    // The popup keeps enter and leave events from the rows until the drop, so
    // the hover ends here as a leave would end it.
    clearHover();
    relayout();
    mDragTimer->start();
}

void NiceList::onTimer()
{
    const QPoint cursor = QCursor::pos();
    const QPoint p = mapFromGlobal(cursor);
    if (p.y() < 0) {
        mHoverIndex = -1;
    } else {
        const int r = (p.y() + L / 2) / L;
        mHoverIndex = r < itemCount() ? r : -1;
    }
    qDebug() << "HOVER =" << mHoverIndex;
    relayout();
    if (mDragPopup->isVisible()) {
        if (mDragPopup->y() != cursor.y())
            mDragPopup->move(mDragPopup->x(), cursor.y() - L / 2);
    } else {
        // The popup went away without its release (hidden by other means):
        // the drag ends here without a move.
        cancelDrag();
    }
}

void NiceList::onPopupKeyReleased()
{
    qDebug() << "NiceList::onPopupKeyReleased";
    qDebug() << mHoverIndex << mDragIndex;
    mDragPopup->hide();
    mDragTimer->stop();
    if (mDragIndex == -1)
        return;
    if (mHoverIndex >= 0 && mHoverIndex != mDragIndex) {
        // The rows between the two places shift by one towards the old place.
        mItems.move(mDragIndex, mHoverIndex);
        indexIdentities();
        emit onRearranged(mDragIndex, mHoverIndex);
    }
    finishDrag();
}

void NiceList::cancelDrag()
{
    mDragTimer->stop();
    if (mDragIndex == -1)
        return;
    qDebug() << "NiceList::cancelDrag" << mDragIndex;
    finishDrag();
}

void NiceList::finishDrag()
{
    mDragIndex = -1;
    mHoverIndex = -1;
    relayout();
    if (mDraggedRow) {
        mDraggedRow->show();
        mDraggedRow = nullptr;
    }
}
