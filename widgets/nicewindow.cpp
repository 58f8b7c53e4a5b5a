#include "widgets/nicewindow.h"

#include <QColor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QTextOption>

namespace {
constexpr int titleBarHeight = 25;
constexpr int titleInset = 9;
constexpr int cutCorner = 12; // along each edge at the top right
const QColor titleBarColor(0xef, 0x7f, 0x1a);
const QColor titleTextColor(0xff, 0xff, 0xff);
const QColor outlineColor(0x80, 0x80, 0x80);
} // namespace

NiceWindow::NiceWindow(const QString &title, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint), mTitle(title), mDragPos(0, 0)
{
    setMouseTracking(true);
}

NiceWindow::~NiceWindow() = default;

void NiceWindow::updateMask()
{
    const int w = width();
    const int h = height();
    const int cut = cutCorner;
    QPolygon polygon;
    polygon << QPoint(0, 0) << QPoint(w - cut, 0) << QPoint(w, cut) << QPoint(w, h) << QPoint(0, h);
    setMask(QRegion(polygon, Qt::OddEvenFill));
    centerOnScreen();
}

void NiceWindow::centerOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The whole screen, task bar included, with its origin taken as (0, 0):
    // the centre of the screen's rectangle minus the centre of our own.
    const QSize screenSize = screen->size();
    move((screenSize.width() - 1) / 2 - (width() - 1) / 2,
         (screenSize.height() - 1) / 2 - (height() - 1) / 2);
}

void NiceWindow::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    mDragPos = pos.y() < titleBarHeight ? pos : QPoint(0, 0);
}

void NiceWindow::mouseReleaseEvent(QMouseEvent *)
{
    mDragPos = QPoint(0, 0);
}

void NiceWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking delivers moves without a button too: only a press in
    // the title bar starts a drag, and the release ends it.
    if (mDragPos == QPoint(0, 0))
        return;
    move(event->globalPos() - mDragPos);
}

void NiceWindow::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    const int cut = cutCorner;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The title keeps its size whatever scaleFonts did to the dialog's font.
    const QFont savedFont = painter.font();
    QFont titleFont = savedFont;
    titleFont.setWeight(QFont::Bold);
    titleFont.setPointSize(10);
    painter.setFont(titleFont);
    painter.setPen(titleTextColor);
    painter.fillRect(QRect(0, 0, w, titleBarHeight), titleBarColor);
    painter.drawText(QRectF(titleInset, 0, w, titleBarHeight), mTitle,
                     QTextOption(Qt::AlignLeft | Qt::AlignVCenter));
    painter.setFont(savedFont);

    // The outline runs on the geometric border (x = w, y = h), so that every
    // edge covers half of its outermost pixels alike.
    painter.setPen(QPen(outlineColor, 1));
    painter.drawLine(0, titleBarHeight, w, titleBarHeight);
    painter.drawLine(w, titleBarHeight, w, h);
    painter.drawLine(w, h, 0, h);
    painter.drawLine(0, h, 0, 0);
    painter.drawLine(0, 0, w - cut, 0);
    painter.drawLine(w - cut, 0, w, cut);
    painter.drawLine(w, cut, w, titleBarHeight);
}

void NiceWindow::resizeEvent(QResizeEvent *)
{
    updateMask();
}
