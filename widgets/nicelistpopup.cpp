/*
 * Shows the dragged row's picture and hands the drag's end back to its NiceList: a release here
 * drops the row, a close ends the drag unmoved.
 */
#include "widgets/nicelistpopup.h"

#include "core/globals.h"
#include "widgets/nicelist.h"

#include <QCloseEvent>
#include <QPainter>

NiceListPopup::NiceListPopup(NiceList *parent) : QWidget(parent, Qt::Popup)
{
    // The popup takes mouse presses itself, so the release that ends the drag reaches it.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setWindowOpacity(0.5);
}

QSize NiceListPopup::sizeHint() const
{
    return QSize(NiceList::rowWidth, UiMetrics::listRowHeight);
}

void NiceListPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), mPixmap);
}

void NiceListPopup::mouseReleaseEvent(QMouseEvent *)
{
    // While the list is being destroyed the cast fails and nothing is called.
    if (auto *list = qobject_cast<NiceList *>(parentWidget()))
        list->onPopupKeyReleased();
}

void NiceListPopup::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (auto *list = qobject_cast<NiceList *>(parentWidget()))
        list->cancelDrag();
}
