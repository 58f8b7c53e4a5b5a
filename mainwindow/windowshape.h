#pragma once

#include <QPainterPath>
#include <QPolygon>
#include <QSize>

// The main window's chamfered outline for its size: small chamfers at the
// left-hand corners, big ones at the right-hand corners, eight points
// clockwise from the top-left.
QPolygon windowOutline(const QSize &size);

// The border stroked by the paint handler: the outline's eight sides as
// separate segments, its left-hand points moved right by the tab strip's width.
QPainterPath windowBorderPath(const QSize &size);

// The window mask: the outline without its top-left point, widened by a pixel
// where the border's pen would be cut, followed by the tab strip's outline
// (its points in strip coordinates) from the last point to the first.
QPolygon windowMaskPolygon(const QSize &size, const QPolygon &stripOutline);

// The side panel's outline: the window's outline mirrored to the panel's width,
// its big chamfers next to the main window.
QPolygon panelOutline(const QSize &size);
