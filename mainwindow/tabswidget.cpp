/*
 * Paints a vertical strip of tabs with slanted boundaries and turns clicks into a selected tab
 * index. The free functions derive all geometry from the strip's width alone: its outline, the
 * current tab's fill and the boundary separators. The constructor fixes the size and builds the
 * outline path once. Each paint stroke draws that path and the separators, fills the current tab
 * and draws rotated captions. Clicks are mapped to an index through mTopOffset and mTabPitch,
 * which buildShape sets.
 */
#include "mainwindow/tabswidget.h"

#include "core/globals.h"
#include "mainwindow/mainform.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor stripColour(0x2b, 0x2a, 0x29);
const QColor outlineColour(0x80, 0x80, 0x80);
const QColor currentColour(0xef, 0x7f, 0x1a);

int slantOf(int width)
{
    // For a width of 30 the slant is 10.
    return width / 3;
}

int pitchOf(int width)
{
    // One tab's height: two slants plus four widths, so a width of 30 gives 20 + 120 = 140.
    return 2 * slantOf(width) + 4 * width;
}
} // namespace

QPolygon tabStripOutline(int width, int tabCount)
{
    const int s = slantOf(width);
    QPolygon points;
    points << QPoint(width, 0) << QPoint(0, width) << QPoint(0, 5 * width);
    for (int boundary = 1; boundary < tabCount; ++boundary) {
        const int y = points.last().y();
        // Each boundary juts out by s and steps back, then runs one edge of 4 * width; for width
        // 30 the edge ending at y 150 adds (10,160), (0,170) and (0,290), which is one pitch
        // further down.
        points << QPoint(s, y + s) << QPoint(0, y + 2 * s) << QPoint(0, y + 2 * s + 4 * width);
    }
    points << QPoint(width, points.last().y() + width);
    return points;
}

QPolygon currentTabArea(int width, int current)
{
    const int s = slantOf(width);
    const int t = 2 * s;
    const int p = pitchOf(width);
    const int top = current * p;
    return QPolygon({QPoint(width, top), QPoint(0, top + s + t), QPoint(0, top + s + t + p - 2 * s),
                     QPoint(width, top + p + 2 * t)});
}

QVector<QLine> tabSeparators(int width, int tabCount, int current)
{
    const int s = slantOf(width);
    const int t = 2 * s;
    const int p = pitchOf(width);
    QVector<QLine> lines;
    // Boundaries from the current tab's top upwards.
    for (int k = current; k >= 1; --k)
        lines << QLine(s, k * p + t, width, k * p);
    for (int k = current + 1; k <= tabCount - 1; ++k)
        lines << QLine(s, k * p + t, width, k * p + 2 * t);
    return lines;
}

TabsWidget::TabsWidget(MainForm *parent) : QWidget(parent), mCurrentIndex(0)
{
    mCaptions << tr("1C") << tr("СЕРВЕР") << tr("ПРОФИЛИ");
    setFixedSize(UiMetrics::tabsWidth, parent->height());
    setFont(parent->font());
    // Reads width(), so it must follow setFixedSize.
    buildShape();

    // Sized in pixels, so the DPI font scaling leaves the captions alone.
    QFont captionFont = font();
    captionFont.setWeight(QFont::Bold);
    captionFont.setPixelSize(UiMetrics::tabFontPixelSize);
    setFont(captionFont);
}

void TabsWidget::buildShape()
{
    const int w = width();
    mSlant = slantOf(w);
    mTopOffset = 2 * mSlant;
    mTabPitch = pitchOf(w);
    mShapePoints = tabStripOutline(w, mCaptions.size());
    mShapePath = QPainterPath();
    mShapePath.moveTo(mShapePoints.first());
    for (int i = 1; i < mShapePoints.size(); ++i)
        mShapePath.lineTo(mShapePoints.at(i));
}

void TabsWidget::setCurrentIndex(int index)
{
    qDebug() << "TabsWidget::setCurrentIndex"
             << "index =" << index;
    if (index < 0 || index >= mCaptions.size())
        return;
    mCurrentIndex = index;
    emit currentIndexChanged(index);
}

void TabsWidget::mousePressEvent(QMouseEvent *event)
{
    const int y = event->y();
    // Clicks above the first tab's top are ignored.
    if (y - mTopOffset <= 0)
        return;
    // Width 30, offset 20, pitch 140: y 200 gives 180 / 140 = tab 1. An index past the last tab is
    // dropped by setCurrentIndex.
    setCurrentIndex((y - mTopOffset) / mTabPitch);
    update();
}

void TabsWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), stripColour);

    painter.setPen(QPen(outlineColour, 1));
    painter.drawPath(mShapePath);
    painter.drawLines(tabSeparators(width(), mCaptions.size(), mCurrentIndex));

    QPainterPath current;
    current.addPolygon(currentTabArea(width(), mCurrentIndex));
    current.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.fillPath(current, QBrush(currentColour, Qt::SolidPattern));

    painter.save();
    painter.setPen(Qt::white);
    for (int i = 0; i < mCaptions.size(); ++i)
        drawTabText(&painter, i);
    painter.restore();
}

void TabsWidget::drawTabText(QPainter *painter, int index)
{
    const QRect r = QFontMetrics(painter->font()).boundingRect(mCaptions.at(index));
    const int x = width() / 2 + r.height() / 2;
    // Half the caption's width is added because after the -90 rotation the text runs upwards from
    // y, which centres it in its tab.
    const int y = mTabPitch * index + r.width() / 2 + mTabPitch / 2 + mTopOffset;
    painter->translate(x, y);
    painter->rotate(-90);
    painter->drawText(0, 0, mCaptions.at(index));
    // The rotation and translation are undone in reverse order, so the next caption starts from
    // the untransformed painter.
    painter->rotate(90);
    painter->translate(-x, -y);
}
