#include "letterpaths.h"

#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

// Every letter is a set of closed contours filled with the non-zero rule: solid parts run one
// way round and counters (the holes of O and R) the other, so overlapping strokes join into one
// shape without seams. Slanted strokes end on the cap line and the baseline, never past them.

namespace {

qreal signedArea(const QPolygonF &poly)
{
    qreal sum = 0;
    for (int i = 0; i < poly.size(); ++i) {
        const QPointF &a = poly[i];
        const QPointF &b = poly[(i + 1) % poly.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2;
}

class Glyph
{
public:
    void solid(const QPolygonF &poly) { add(poly, true); }
    void counter(const QPolygonF &poly) { add(poly, false); }
    void solid(const QRectF &r) { add(QPolygonF(r), true); }

    // A closed curved contour; its direction is set from the area of its flattened outline.
    void curve(const QPainterPath &contour, bool isSolid)
    {
        const bool positive = signedArea(contour.toFillPolygon()) > 0;
        mPath.addPath(positive == isSolid ? contour : contour.toReversed());
    }

    // Moves the letter so that its ink starts at x = 0.
    QPainterPath result() const
    {
        QPainterPath path = mPath;
        path.setFillRule(Qt::WindingFill);
        return path.translated(-path.boundingRect().left(), 0);
    }

private:
    void add(QPolygonF poly, bool isSolid)
    {
        if ((signedArea(poly) > 0) != isSolid)
            std::reverse(poly.begin(), poly.end());
        mPath.addPolygon(poly);
        mPath.closeSubpath();
    }

    QPainterPath mPath;
};

QLineF across(qreal y)
{
    return QLineF(0, y, 1, y);
}
QLineF upright(qreal x)
{
    return QLineF(x, 0, x, 1);
}

QPointF meet(const QLineF &a, const QLineF &b)
{
    QPointF p;
    a.intersects(b, &p);
    return p;
}

// A straight stroke of thickness t along the centre line a-b, its two ends cut along the lines
// cutA and cutB (so a slanted stroke can end flat on a horizontal line).
QPolygonF slab(const QPointF &a, const QPointF &b, qreal t, const QLineF &cutA, const QLineF &cutB)
{
    const QLineF unitNormal = QLineF(a, b).normalVector().unitVector();
    const QPointF off = (unitNormal.p2() - unitNormal.p1()) * (t / 2);
    const QLineF left(a + off, b + off);
    const QLineF right(a - off, b - off);
    return QPolygonF({meet(left, cutA), meet(left, cutB), meet(right, cutB), meet(right, cutA)});
}

// x of the centre line a-b at height y.
qreal xAt(const QPointF &a, const QPointF &b, qreal y)
{
    return a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
}

QPainterPath letterK(qreal h, qreal t)
{
    Glyph g;
    g.solid(QRectF(0, 0, t, h));
    const QPointF join(t / 2, h * 0.64);
    const QPointF armTop(h * 0.54, 0);
    g.solid(slab(join, armTop, t, upright(t / 2), across(0)));
    const QLineF arm(join, armTop);
    const QPointF legStart = arm.pointAt(0.42);
    g.solid(slab(legStart, QPointF(h * 0.56, h), t * 1.02, arm, across(h)));
    return g.result();
}

QPainterPath letterO(qreal h, qreal t)
{
    Glyph g;
    const qreal w = h * 0.98;
    QPainterPath outer;
    outer.addEllipse(QRectF(0, 0, w, h));
    g.curve(outer, true);
    QPainterPath inner;
    inner.addEllipse(QRectF(t * 1.06, t, w - 2.12 * t, h - 2 * t));
    g.curve(inner, false);
    return g.result();
}

QPainterPath letterR(qreal h, qreal t)
{
    Glyph g;
    g.solid(QRectF(0, 0, t, h));
    const qreal bar = t * 0.92;             // horizontal strokes of the bowl
    const qreal bowl = h * 0.58;            // outer height of the bowl
    const qreal radius = bowl / 2;          // outer radius of its round end
    const qreal centre = h * 0.60 - radius; // x of the round end's centre
    QPainterPath outer(QPointF(t / 2, 0));
    outer.lineTo(centre, 0);
    outer.arcTo(QRectF(centre - radius, 0, 2 * radius, 2 * radius), 90, -180);
    outer.lineTo(t / 2, bowl);
    outer.closeSubpath();
    g.curve(outer, true);
    const qreal innerRadius = radius - bar;
    QPainterPath inner(QPointF(t / 2, bar));
    inner.lineTo(centre, bar);
    inner.arcTo(QRectF(centre - innerRadius, bar, 2 * innerRadius, 2 * innerRadius), 90, -180);
    inner.lineTo(t / 2, bowl - bar);
    inner.closeSubpath();
    g.curve(inner, false);
    const qreal legTop = bowl - bar / 2;
    g.solid(slab(QPointF(centre - radius * 0.35, legTop), QPointF(h * 0.60, h), t * 1.02,
                 across(legTop), across(h)));
    return g.result();
}

QPainterPath letterV(qreal h, qreal t)
{
    Glyph g;
    const qreal w = h * 0.76;
    const QPointF bottom(w / 2, h);
    g.solid(slab(QPointF(0, 0), bottom, t * 1.04, across(0), across(h)));
    g.solid(slab(bottom, QPointF(w, 0), t * 1.04, across(h), across(0)));
    return g.result();
}

QPainterPath letterA(qreal h, qreal t)
{
    Glyph g;
    const qreal w = h * 0.80;
    const QPointF top(w / 2, 0);
    const QPointF left(0, h);
    const QPointF right(w, h);
    g.solid(slab(top, left, t * 1.04, across(0), across(h)));
    g.solid(slab(top, right, t * 1.04, across(0), across(h)));
    const qreal bar = t * 0.88;
    const qreal barTop = h * 0.64;
    g.solid(QRectF(QPointF(xAt(top, left, barTop + bar), barTop),
                   QPointF(xAt(top, right, barTop + bar), barTop + bar)));
    return g.result();
}

QPainterPath letterE(qreal h, qreal t)
{
    Glyph g;
    const qreal w = h * 0.55;
    const qreal bar = t * 0.88;
    g.solid(QRectF(0, 0, t, h));
    g.solid(QRectF(0, 0, w, bar));
    g.solid(QRectF(0, (h - bar) / 2, w * 0.9, bar));
    g.solid(QRectF(0, h - bar, w, bar));
    return g.result();
}

QPainterPath letterL(qreal h, qreal t)
{
    Glyph g;
    g.solid(QRectF(0, 0, t, h));
    g.solid(QRectF(0, h - t * 0.88, h * 0.52, t * 0.88));
    return g.result();
}

QPainterPath letterI(qreal h, qreal t)
{
    Glyph g;
    g.solid(QRectF(0, 0, t, h));
    return g.result();
}

// Extra space between two letters, in units of the letter height: pairs whose facing sides are
// slanted or open sit closer, as a type designer would kern them.
qreal kerning(QChar left, QChar right)
{
    const QString pair = QString(left) + right;
    if (pair == QLatin1String("RV") || pair == QLatin1String("VE"))
        return -0.05;
    if (pair == QLatin1String("LI"))
        return -0.03;
    if (pair == QLatin1String("KO"))
        return -0.03;
    return 0;
}

} // namespace

QPainterPath LetterPaths::letter(QChar c, qreal height, qreal stroke)
{
    switch (c.unicode()) {
    case 'K':
        return letterK(height, stroke);
    case 'O':
        return letterO(height, stroke);
    case 'R':
        return letterR(height, stroke);
    case 'V':
        return letterV(height, stroke);
    case 'E':
        return letterE(height, stroke);
    case 'L':
        return letterL(height, stroke);
    case 'I':
        return letterI(height, stroke);
    case 'A':
        return letterA(height, stroke);
    default:
        return QPainterPath();
    }
}

QPainterPath LetterPaths::word(const QString &text, qreal height, qreal stroke, qreal spacing)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    qreal x = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (i > 0)
            x += (spacing + kerning(text[i - 1], text[i])) * height;
        const QPainterPath glyph = letter(text[i], height, stroke);
        path.addPath(glyph.translated(x, 0));
        x += glyph.boundingRect().width();
    }
    return path;
}
