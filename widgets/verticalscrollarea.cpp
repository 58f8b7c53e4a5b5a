#include "widgets/verticalscrollarea.h"

#include <QEvent>
#include <QScrollBar>

VerticalScrollArea::VerticalScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool VerticalScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    QWidget *content = widget();
    if (watched == bar && event->type() == QEvent::Show) {
        emit scrollBarShow(true);
    } else if (watched == bar && event->type() == QEvent::Hide) {
        emit scrollBarShow(false);
    } else if (content && watched == content && event->type() == QEvent::Resize) {
        // Wide enough that nothing ever has to scroll sideways, whether the
        // bar is shown or not. The bar is counted with the width it takes
        // when shown: one never shown yet still has the 100 pixels of an
        // unplaced widget, which would push the area out of its window.
        setMinimumWidth(content->minimumSizeHint().width() + bar->sizeHint().width());
    }
    return QScrollArea::eventFilter(watched, event);
}

void VerticalScrollArea::doUp()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() - bar->singleStep());
}

void VerticalScrollArea::doDown()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + bar->singleStep());
}
