#include "mainwindow/windowshape.h"

#include "core/globals.h"

#include <QPainterPath>

using namespace UiMetrics;

QPolygon windowOutline(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    const int c = cornerSize;
    const int b = bigCornerSize;
    return QPolygon({QPoint(c, 0), QPoint(w - b, 0), QPoint(w, b), QPoint(w, h - b),
                     QPoint(w - b, h), QPoint(c, h), QPoint(0, h - c), QPoint(0, c)});
}

QPainterPath windowBorderPath(const QSize &size)
{
    QPolygon points = windowOutline(size);
    for (int i : {0, 5, 6, 7})
        points[i].rx() += tabsWidth;
    QPainterPath path;
    for (int i = 0; i < points.size(); ++i) {
        path.moveTo(QPointF(points.at(i)));
        path.lineTo(QPointF(points.at((i + 1) % points.size())));
    }
    return path;
}

namespace {

// One-pixel widening of a strip point in the mask, by its place in the strip's
// outline: the top corner and every notch reach a pixel left, the top of every
// tab's left edge a pixel up, and the bottom of the last tab's edge a pixel
// left; the other edge ends and the last point stay.
QPoint stripCorrection(const QPolygon &strip, int i)
{
    const int last = strip.size() - 1;
    const QPoint p = strip.at(i);
    if (i == last)
        return QPoint(0, 0);
    if (i == 0 || p.x() > 0)
        return QPoint(-1, 0);
    if (strip.at(i - 1).x() > 0)
        return QPoint(0, -1);
    if (i + 1 == last)
        return QPoint(-1, 0);
    return QPoint(0, 0);
}

} // namespace

QPolygon windowMaskPolygon(const QSize &size, const QPolygon &stripOutline)
{
    const int t = tabsWidth;
    QPolygon mask = windowOutline(size);
    mask[0] += QPoint(t, -1);
    mask[1] += QPoint(0, -1);
    mask[2] += QPoint(1, 0);
    mask[5] += QPoint(t, 1);
    mask[6] += QPoint(t, 0);
    mask.remove(7);
    for (int i = stripOutline.size() - 1; i >= 0; --i) {
        mask << stripOutline.at(i) + QPoint(0, cornerSize) + stripCorrection(stripOutline, i);
    }
    return mask;
}

QPolygon panelOutline(const QSize &size)
{
    const int w = size.width();
    QPolygon points = windowOutline(size);
    for (QPoint &p : points) {
        const int x = p.x() > w / 2 ? p.x() - tabsWidth : p.x();
        p.setX((w - tabsWidth) - x);
    }
    return points;
}
