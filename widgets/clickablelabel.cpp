/*
 * Turns a label's presses, hovering and keypad Enter into signals; the animated variant blinks its
 * style-sheet hover look. playHoveredAnim makes the timer on first use and restarts it. Each
 * onTimer tick flips the look until the count falls below zero, then forces the look off and drops
 * the timer.
 */
#include "widgets/clickablelabel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

ClickableLabel::ClickableLabel(QWidget *parent) : QLabel(parent)
{
}

void ClickableLabel::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}

void ClickableLabel::keyPressEvent(QKeyEvent *event)
{
    // Only the keypad Enter key; the main Enter key is left to the window's
    // own handling, and no key goes on to the parent.
    if (event->key() == Qt::Key_Enter)
        emit returnPressed();
}

void ClickableLabel::enterEvent(QEvent *)
{
    emit mouseIn();
}

void ClickableLabel::leaveEvent(QEvent *)
{
    emit mouseOut();
}

ClickableLabelAnimated::ClickableLabelAnimated(QWidget *parent) : ClickableLabel(parent)
{
}

void ClickableLabelAnimated::playHoveredAnim(int duration)
{
    mHovered = true;
    mTicksLeft = duration;
    if (!mTimer) {
        mTimer = new QTimer(this);
        connect(mTimer, SIGNAL(timeout()), this, SLOT(onTimer()));
    }
    if (mTimer->isActive())
        mTimer->stop();
    mTimer->start(blinkTickMs);
    update();
}

void ClickableLabelAnimated::onTimer()
{
    mHovered = !mHovered;
    mTicksLeft = mTicksLeft - 1;
    // With duration 2 the look is on at once, then goes off, on and off over three ticks, the
    // count falling 1, 0, -1.
    if (mTicksLeft < 0) {
        mHovered = false;
        if (mTimer) {
            mTimer->stop();
            // deleteLater is used because this runs inside the timer's own timeout.
            mTimer->deleteLater();
            mTimer = nullptr;
        }
    }
    update();
}

void ClickableLabelAnimated::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    if (mHovered)
        option.state |= QStyle::State_MouseOver;
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
