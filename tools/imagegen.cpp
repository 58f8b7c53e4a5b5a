// Draws every picture of the client's resource bundle (resources/img/, listed in
// resources/korvelia.qrc) from code, so that they can be reviewed and changed like sources.
//
// To regenerate them after a change here, from the top of the source tree:
//     cmake -S . -B build && cmake --build build --target korvel_imagegen
//     build/tools/korvel_imagegen resources/img
// and commit the rewritten PNG files together with this file: test_imagegen fails whenever
// the committed pictures differ from what the generator draws.
//
// The output is byte for byte the same on every run and on every machine with the same Qt,
// libpng and zlib: no system fonts (the letters are our own outlines, letterpaths.cpp), no
// randomness, no time stamps, no text chunks, a fixed resolution.
//
// Most pictures are shown smaller than they are stored, some stretched to a different aspect
// (border images, scaled label contents). Each one is therefore drawn in its "shown" space, the
// size at which the window shows it, mapped onto the stored size: a circle drawn there is a
// circle on screen, and strokes are sized in screen pixels.

#include "letterpaths.h"
#include "straightrgba.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtGlobal>
#include <cmath>
#include <functional>

namespace {

const QColor accent(0xef, 0x7f, 0x1a);
const QColor accentLight(0xf7, 0x9e, 0x4c);
const QColor accentDeep(0xd4, 0x67, 0x0b);
const QColor dark(0x2b, 0x2a, 0x29);
const QColor darkLight(0x45, 0x43, 0x41);
const QColor outline(0x80, 0x80, 0x80);
const QColor fieldBorder(0xb4, 0xb4, 0xb4);
const QColor white(0xff, 0xff, 0xff);

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Maps the shown space (w × h) onto the whole image.
void shownAt(QPainter &p, const QSize &image, qreal w, qreal h)
{
    p.scale(image.width() / w, image.height() / h);
}

QLinearGradient vertical(qreal top, qreal bottom, const QColor &from, const QColor &to)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

QLinearGradient orangeFill(qreal top, qreal bottom)
{
    return vertical(top, bottom, accentLight, accent);
}

// A rounded panel whose border lies fully inside r.
void panel(QPainter &p, const QRectF &r, qreal radius, const QBrush &fill, const QColor &border,
           qreal borderWidth)
{
    p.save();
    if (borderWidth > 0)
        p.setPen(QPen(border, borderWidth));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const qreal in = borderWidth / 2;
    p.drawRoundedRect(r.adjusted(in, in, -in, -in), radius, radius);
    p.restore();
}

QPen roundPen(const QColor &c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void polyline(QPainter &p, const QPen &pen, const QVector<QPointF> &points)
{
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points.constData(), points.size());
    p.restore();
}

// Cuts shape out of what is drawn so far (antialiased), leaving transparency.
void punch(QPainter &p, const QPainterPath &shape)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.fillPath(shape, Qt::black);
    p.restore();
}

QPainterPath circle(const QPointF &c, qreal r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The word in our own letters, with its cap line at top and its left edge at left.
void drawWord(QPainter &p, const QString &text, const QPointF &topLeft, qreal height, qreal stroke,
              qreal spacing, const QBrush &brush)
{
    p.fillPath(LetterPaths::word(text, height, stroke, spacing).translated(topLeft), brush);
}

qreal wordWidth(const QString &text, qreal height, qreal stroke, qreal spacing)
{
    return LetterPaths::word(text, height, stroke, spacing).boundingRect().width();
}

// ---------------------------------------------------------------------------------------------
// Shared motifs, each drawn in a box of its own units and mapped where it is needed.

// A globe: a disc with meridians and parallels in the grid colour.
void globe(QPainter &p, const QPointF &c, qreal r, qreal line, const QColor &grid)
{
    p.save();
    QRadialGradient shade(c.x() - r * 0.35, c.y() - r * 0.4, r * 1.5);
    shade.setColorAt(0, accentLight);
    shade.setColorAt(1, accentDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(c, r, r);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(grid, line, Qt::SolidLine, Qt::FlatCap));
    const qreal inner = r - line * 0.3;
    p.drawLine(QPointF(c.x() - inner, c.y()), QPointF(c.x() + inner, c.y()));
    for (const qreal k : {-0.52, 0.52}) {
        const qreal y = c.y() + k * r;
        const qreal half = std::sqrt(inner * inner - (k * r) * (k * r));
        p.drawLine(QPointF(c.x() - half, y), QPointF(c.x() + half, y));
    }
    p.drawLine(QPointF(c.x(), c.y() - inner), QPointF(c.x(), c.y() + inner));
    p.drawEllipse(c, r * 0.5, r - line / 2);
    p.restore();
}

// A person (head and shoulders) in a 100 × 100 box.
QPainterPath person()
{
    QPainterPath path;
    path.addEllipse(QPointF(50, 30), 21, 21);
    QPainterPath body(QPointF(14, 86));
    body.lineTo(14, 84);
    body.cubicTo(14, 66, 30, 56.5, 50, 56.5);
    body.cubicTo(70, 56.5, 86, 66, 86, 84);
    body.lineTo(86, 86);
    body.quadTo(86, 93, 79, 93);
    body.lineTo(21, 93);
    body.quadTo(14, 93, 14, 86);
    body.closeSubpath();
    path.addPath(body);
    return path;
}

QPainterPath mapped(const QPainterPath &path, const QRectF &box, qreal units = 100)
{
    QTransform t;
    t.translate(box.left(), box.top());
    t.scale(box.width() / units, box.height() / units);
    return t.map(path);
}

// The product's mark: a rounded orange square holding a white K.
void mark(QPainter &p, const QRectF &r)
{
    const qreal s = r.width();
    panel(p, r, s * 0.22, orangeFill(r.top(), r.bottom()), accentDeep, 0);
    const qreal h = s * 0.56;
    const qreal stroke = h * 0.22;
    const QPainterPath k = LetterPaths::letter(QLatin1Char('K'), h, stroke);
    const QRectF kb = k.boundingRect();
    p.fillPath(k.translated(r.center().x() - kb.width() / 2 + s * 0.02, r.center().y() - h / 2),
               white);
}

// ---------------------------------------------------------------------------------------------
// The pictures. Each function draws on a transparent image of the stored size.

// Connect button, shown about 208 × 35 through border-image; its caption is drawn by the button
// (white on the normal picture, orange on the hover one).
void connectButton(QPainter &p, const QSize &size, bool hover)
{
    shownAt(p, size, 208, 35);
    const QRectF r(0, 0, 208, 35);
    if (!hover) {
        panel(p, r, 5, orangeFill(0, 35), accentDeep, 1);
        // A thin light line under the top edge gives the face a little relief.
        p.setPen(QPen(withAlpha(white, 70), 1));
        p.drawLine(QPointF(5, 1.6), QPointF(203, 1.6));
    } else {
        panel(p, r, 5, vertical(0, 35, white, QColor(0xff, 0xf3, 0xe8)), accent, 1.6);
    }
}

// Input field, white with a soft grey rounded border and a faint inner shade at the top.
void inputField(QPainter &p, const QSize &size, qreal w, qreal h)
{
    shownAt(p, size, w, h);
    const QRectF r(0, 0, w, h);
    panel(p, r, 4, white, fieldBorder, 1);
    p.save();
    p.setClipPath(roundedRect(r.adjusted(1, 1, -1, -1), 3.5));
    p.fillRect(QRectF(0, 1, w, 4),
               vertical(1, 5, withAlpha(Qt::black, 16), withAlpha(Qt::black, 0)));
    p.restore();
}

// The list box behind the profile list: white, thin rounded grey border (shown about 253 × 218).
void listBox(QPainter &p, const QSize &size)
{
    shownAt(p, size, 253, 218);
    panel(p, QRectF(0, 0, 253, 218), 4, white, fieldBorder, 1);
}

// Dialog button, shown about 100 × 24 with its caption in the default (dark) text colour.
void dialogButton(QPainter &p, const QSize &size, bool active)
{
    shownAt(p, size, 100, 24);
    const QRectF r(0, 0, 100, 24);
    if (active) {
        panel(p, r, 4, orangeFill(0, 24), accentDeep, 1);
        p.setPen(QPen(withAlpha(white, 70), 1));
        p.drawLine(QPointF(4, 1.6), QPointF(96, 1.6));
    } else {
        panel(p, r, 4, vertical(0, 24, QColor(0xf6, 0xf6, 0xf6), QColor(0xea, 0xea, 0xea)),
              QColor(0xc8, 0xc8, 0xc8), 1);
    }
}

// Check box, shown 26 × 30 (24 × 26 in the profile editor) beside a bottom-aligned caption.
void checkBox(QPainter &p, const QSize &size, bool checked)
{
    shownAt(p, size, 26, 30);
    const QRectF box(3, 9, 17, 17);
    panel(p, box, 3, white, outline, 1.5);
    if (checked)
        polyline(p, roundPen(accent, 3.2),
                 {QPointF(6.8, 17.2), QPointF(10.8, 21.6), QPointF(22.2, 7.4)});
}

// The small window of a RemoteApp and the monitor of a full desktop, in a 24 × 20 box.
void appWindowGlyph(QPainter &p, const QColor &c)
{
    const QRectF frame(1, 2, 22, 16);
    p.save();
    p.setPen(QPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1, 2, 22, 5), 2, 2);
    p.drawRect(QRectF(1, 5, 22, 2));
    p.setBrush(c);
    p.drawRect(QRectF(5, 10, 9, 1.6));
    p.drawRect(QRectF(5, 13.4, 6, 1.6));
    p.restore();
}

void desktopGlyph(QPainter &p, const QColor &c)
{
    p.save();
    p.setPen(QPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1, 1, 22, 14.5), 1.8, 1.8);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c, 110));
    p.drawRect(QRectF(3.4, 3.4, 17.2, 9.7));
    p.setBrush(c);
    p.drawRect(QRectF(10.2, 15.5, 3.6, 2.6));
    p.drawRoundedRect(QRectF(6.5, 17.6, 11, 1.8), 0.9, 0.9);
    p.restore();
}

// A row of the tariff chooser: the tariff's caption is drawn right-aligned by the label (dark,
// white under the mouse); the picture gives the row's face and the glyph at its left.
void chooserRow(QPainter &p, const QSize &size, bool desktop, bool hover)
{
    shownAt(p, size, 210, 35);
    const QRectF r(0, 0, 210, 35);
    if (hover)
        panel(p, r, 4, orangeFill(0, 35), accentDeep, 1);
    else
        panel(p, r, 4, white, fieldBorder, 1);
    p.translate(11, 7.5);
    const QColor glyph = hover ? white : accent;
    if (desktop)
        desktopGlyph(p, glyph);
    else
        appWindowGlyph(p, glyph);
}

// The tall side-panel button on the dark strip. Shown through "image:" at a third of its size
// (26.5 × 440, the window shows rows 24 to 415 of that); the arrow sits at the window's middle.
void borderButton(QPainter &p, const QSize &size, bool reversed, bool hover)
{
    const qreal s = size.height() / 440.0;
    p.scale(s, s);
    const qreal w = size.width() / s;
    p.fillRect(QRectF(0, 0, w, 440), dark);
    const QPointF c(w / 2, 220);

    // Fine rails above and below the knob, fading away from it.
    const QColor rail = hover ? accent : outline;
    for (const int dir : {-1, 1}) {
        QLinearGradient fade(0, c.y() + dir * 13, 0, c.y() + dir * 80);
        fade.setColorAt(0, withAlpha(rail, 200));
        fade.setColorAt(1, withAlpha(rail, 0));
        p.fillRect(QRectF(c.x() - 0.6, std::min(c.y() + dir * 13, c.y() + dir * 80), 1.2, 67),
                   fade);
    }
    if (hover) {
        p.fillRect(QRectF(0, 0, 2, 440), accent);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(c, 9.5, 9.5);
    } else {
        p.setPen(QPen(outline, 1.4));
        p.setBrush(darkLight);
        p.drawEllipse(c, 8.8, 8.8);
    }
    const qreal d = reversed ? -1 : 1;
    polyline(p, roundPen(white, 2.3),
             {QPointF(c.x() - d * 2, c.y() - 4.6), QPointF(c.x() + d * 2.6, c.y()),
              QPointF(c.x() - d * 2, c.y() + 4.6)});
}

// Title-bar controls of the main window (white header), shown through "image:" 18 px wide.
void titleControl(QPainter &p, const QSize &size, bool close, bool hover)
{
    const qreal u = size.width() / 18.0; // image pixels per screen pixel
    p.scale(u, u);
    const qreal w = 18, h = size.height() / u;
    const QPointF c(w / 2, h / 2);
    const QColor glyph = hover ? white : QColor(0x5a, 0x59, 0x58);
    if (hover)
        panel(p, QRectF(0.4, 0.4, w - 0.8, h - 0.8), 3, orangeFill(0, h), accentDeep, 0);
    QPen pen(glyph, 1.8, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    if (close) {
        const qreal a = 3.8;
        p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    } else {
        p.drawLine(c + QPointF(-4.2, 0), c + QPointF(4.2, 0));
    }
}

// Scroll arrows of the side panel, shown 15 × 8 through "image:".
void scrollArrow(QPainter &p, const QSize &size, bool up, bool hover)
{
    const qreal u = size.width() / 15.0;
    p.scale(u, u);
    const qreal h = size.height() / u;
    const qreal y0 = up ? h * 0.78 : h * 0.22;
    const qreal y1 = up ? h * 0.22 : h * 0.78;
    polyline(p, roundPen(hover ? accent : outline, 2.1),
             {QPointF(3.4, y0), QPointF(7.5, y1), QPointF(11.6, y0)});
}

// Tick before each link of the side panel, stretched to 10 × 15.
void linkTick(QPainter &p, const QSize &size, bool hover)
{
    shownAt(p, size, 10, 15);
    polyline(p, roundPen(hover ? accent : outline, 2.0),
             {QPointF(1.5, 8.4), QPointF(4.0, 11.0), QPointF(8.6, 4.4)});
}

// Personal account: a white person on an orange disc, stretched to 25 × 25.
void cabinet(QPainter &p, const QSize &size)
{
    shownAt(p, size, 25, 25);
    const QPointF c(12.5, 12.5);
    p.setPen(Qt::NoPen);
    p.setBrush(orangeFill(0.5, 24.5));
    p.drawEllipse(c, 12, 12);
    QPainterPath inside = mapped(person(), QRectF(5.6, 4.2, 13.8, 15.2));
    p.fillPath(inside, white);
}

// The banner under the header, shown 251 × 31: a globe and the product name.
void planet(QPainter &p, const QSize &size)
{
    shownAt(p, size, 251, 31);
    const QString name = QStringLiteral("KORVELIA");
    const qreal h = 17, stroke = 3.1, spacing = 0.30;
    const qreal nameWidth = wordWidth(name, h, stroke, spacing);
    const qreal globeR = 14;
    const qreal gap = 15;
    const qreal total = 2 * globeR + gap + nameWidth;
    const qreal left = (251 - total) / 2;
    const QPointF c(left + globeR, 15.5);

    // An orbit behind and in front of the globe.
    QPainterPath orbit;
    orbit.addEllipse(QPointF(0, 0), globeR * 1.42, globeR * 0.40);
    QTransform tilt;
    tilt.translate(c.x(), c.y());
    tilt.rotate(-18);
    const QPainterPath ring = QPainterPathStroker(QPen(dark, 1.4)).createStroke(tilt.map(orbit));
    p.fillPath(ring, dark);
    globe(p, c, globeR, 1.5, white);
    // The front half of the orbit crosses the globe.
    p.save();
    QPainterPath front;
    front.addRect(QRectF(-globeR * 2, 0, globeR * 4, globeR));
    p.setClipPath(tilt.map(front));
    p.fillPath(ring, dark);
    p.restore();

    const qreal x = left + 2 * globeR + gap;
    drawWord(p, name, QPointF(x, (31 - h) / 2), h, stroke, spacing, dark);
}

// The logo in the header, shown 120 × 20: the mark and the name.
void logo(QPainter &p, const QSize &size)
{
    shownAt(p, size, 120, 20);
    mark(p, QRectF(0.5, 0.5, 19, 19));
    const qreal h = 11.5, stroke = 2.3;
    const qreal left = 26;
    const qreal room = 120 - left - 0.5;
    // Spread the letters over the room left of the mark.
    const qreal tight = wordWidth(QStringLiteral("KORVELIA"), h, stroke, 0);
    const qreal spacing = (room - tight) / 7 / h;
    drawWord(p, QStringLiteral("KORVELIA"), QPointF(left, (20 - h) / 2), h, stroke, spacing, dark);
}

// The application icon; it must read at 16 × 16 as well.
void appIcon(QPainter &p, const QSize &size)
{
    const qreal s = size.width() / 256.0;
    p.scale(s, s);
    const QRectF r(8, 8, 240, 240);
    QLinearGradient face(0, 8, 0, 248);
    face.setColorAt(0, accentLight);
    face.setColorAt(0.55, accent);
    face.setColorAt(1, accentDeep);
    panel(p, r, 54, face, accentDeep, 0);
    // A light sheen over the upper half.
    p.save();
    p.setClipPath(roundedRect(r, 54));
    QLinearGradient sheen(0, 8, 0, 128);
    sheen.setColorAt(0, withAlpha(white, 46));
    sheen.setColorAt(1, withAlpha(white, 0));
    p.fillRect(QRectF(8, 8, 240, 120), sheen);
    p.restore();
    const qreal h = 140, stroke = 35;
    const QPainterPath k = LetterPaths::letter(QLatin1Char('K'), h, stroke);
    const QRectF kb = k.boundingRect();
    p.fillPath(k.translated(128 - kb.width() / 2 + 6, 128 - h / 2), white);
}

// ---------------------------------------------------------------------------------------------
// Icons beside the fields (shown up to 35 × 35) and in the profile list (24 × 24); all on
// transparency, orange with dark details. Each is drawn in a 100 × 100 space.

void unitSpace(QPainter &p, const QSize &size)
{
    shownAt(p, size, 100, 100);
}

void serverIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    for (int i = 0; i < 3; ++i) {
        const qreal top = 9 + i * 28;
        const QRectF unit(9, top, 82, 24);
        panel(p, unit, 5, i == 0 ? QBrush(accent) : QBrush(dark), dark, 0);
        const qreal cy = top + 12;
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? QBrush(white) : QBrush(accent));
        p.drawEllipse(QPointF(76, cy), 5, 5);
        p.setBrush(i == 0 ? withAlpha(white, 150) : QColor(0x8c, 0x8a, 0x88));
        p.drawRoundedRect(QRectF(19, cy - 2.5, 30, 5), 2.5, 2.5);
    }
}

void loginIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    p.fillPath(mapped(person(), QRectF(6, 4, 88, 92)), orangeFill(4, 96));
}

void passwordIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    p.translate(50, 50);
    p.rotate(-40);
    p.translate(-50, -50);
    QPainterPath key;
    key.setFillRule(Qt::WindingFill);
    key.addEllipse(QPointF(27, 50), 22, 22);
    key.addRoundedRect(QRectF(40, 43, 56, 14), 3, 3);
    key.addRoundedRect(QRectF(70, 50, 10, 20), 2, 2);
    key.addRoundedRect(QRectF(84, 50, 10, 15), 2, 2);
    p.fillPath(key, accent);
    punch(p, circle(QPointF(22, 50), 8));
}

void connectIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    p.translate(50, 50);
    p.rotate(45);
    p.translate(-50, -50);
    // Cable out of the plug's back, leaving the picture.
    polyline(p, QPen(dark, 9, Qt::SolidLine, Qt::FlatCap), {QPointF(50, 66), QPointF(50, 110)});
    // Prongs.
    panel(p, QRectF(36, 6, 9, 22), 2, dark, dark, 0);
    panel(p, QRectF(55, 6, 9, 22), 2, dark, dark, 0);
    // Body.
    QPainterPath body(QPointF(26, 26));
    body.lineTo(74, 26);
    body.lineTo(74, 46);
    body.cubicTo(74, 60, 64, 68, 50, 68);
    body.cubicTo(36, 68, 26, 60, 26, 46);
    body.closeSubpath();
    p.fillPath(body, orangeFill(26, 68));
}

void tariffIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    p.translate(50, 50);
    p.rotate(-45);
    p.translate(-50, -50);
    // A price tag on its string.
    QPainterPath tag(QPointF(38, 22));
    tag.lineTo(86, 22);
    tag.quadTo(96, 22, 96, 32);
    tag.lineTo(96, 68);
    tag.quadTo(96, 78, 86, 78);
    tag.lineTo(38, 78);
    tag.lineTo(14, 56);
    tag.quadTo(8, 50, 14, 44);
    tag.closeSubpath();
    p.fillPath(tag, orangeFill(22, 78));
    punch(p, circle(QPointF(32, 50), 8));
    p.save();
    p.setPen(QPen(dark, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath string(QPointF(32, 50));
    string.cubicTo(22, 40, 10, 30, 2, 34);
    p.drawPath(string);
    p.restore();
    p.fillPath(circle(QPointF(32, 50), 3.4), dark);
}

void addIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    p.setPen(Qt::NoPen);
    p.setBrush(orangeFill(4, 96));
    p.drawEllipse(QPointF(50, 50), 46, 46);
    p.setBrush(white);
    p.drawRoundedRect(QRectF(45, 24, 10, 52), 2, 2);
    p.drawRoundedRect(QRectF(24, 45, 52, 10), 2, 2);
}

void editIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    p.translate(50, 50);
    p.rotate(-45);
    // The pencil lies along x, its point to the left, 110 long and 26 thick.
    const qreal half = 13;
    QPainterPath wood(QPointF(-56, 0));
    wood.lineTo(-32, -half);
    wood.lineTo(-32, half);
    wood.closeSubpath();
    p.fillPath(wood, QColor(0xf6, 0xd2, 0xa8));
    QPainterPath lead(QPointF(-56, 0));
    lead.lineTo(-47, -half * 0.375);
    lead.lineTo(-47, half * 0.375);
    lead.closeSubpath();
    p.fillPath(lead, dark);
    p.fillRect(QRectF(-32, -half, 58, 2 * half), orangeFill(-half, half));
    p.fillRect(QRectF(-32, -half, 58, half * 0.55), withAlpha(white, 60));
    p.fillRect(QRectF(26, -half, 8, 2 * half), outline);
    p.fillPath(roundedRect(QRectF(34, -half, 20, 2 * half), 5), dark);
    p.fillRect(QRectF(34, -half, 8, 2 * half), dark);
}

void deleteIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    // Lid and its handle.
    p.setPen(QPen(dark, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(40, 9, 20, 12), 3, 3);
    p.fillPath(roundedRect(QRectF(16, 18, 68, 11), 3), dark);
    // Bin.
    QPainterPath bin(QPointF(22, 34));
    bin.lineTo(78, 34);
    bin.lineTo(73, 88);
    bin.quadTo(72.5, 94, 66, 94);
    bin.lineTo(34, 94);
    bin.quadTo(27.5, 94, 27, 88);
    bin.closeSubpath();
    p.fillPath(bin, dark);
    for (const qreal x : {38.0, 50.0, 62.0})
        punch(p, roundedRect(QRectF(x - 3.2, 44, 6.4, 40), 3.2));
}

void earthIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    globe(p, QPointF(50, 50), 47, 4.6, white);
}

void documentIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    QPainterPath page(QPointF(20, 10));
    page.lineTo(60, 10);
    page.lineTo(82, 32);
    page.lineTo(82, 86);
    page.quadTo(82, 92, 76, 92);
    page.lineTo(24, 92);
    page.quadTo(18, 92, 18, 86);
    page.lineTo(18, 16);
    page.quadTo(18, 10, 24, 10);
    page.closeSubpath();
    p.save();
    p.setPen(QPen(accent, 7, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(white);
    p.drawPath(page);
    p.restore();
    QPainterPath fold(QPointF(57, 10));
    fold.lineTo(82, 35);
    fold.lineTo(63, 35);
    fold.quadTo(57, 35, 57, 29);
    fold.closeSubpath();
    p.fillPath(fold, accent);
    for (int i = 0; i < 3; ++i)
        p.fillPath(roundedRect(QRectF(31, 48 + i * 13, i == 2 ? 24 : 38, 6), 3), dark);
}

void toolboxIcon(QPainter &p, const QSize &size)
{
    unitSpace(p, size);
    p.setPen(QPen(dark, 7));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(34, 14, 32, 24), 6, 6);
    panel(p, QRectF(8, 30, 84, 60), 8, orangeFill(30, 90), accent, 0);
    p.fillRect(QRectF(8, 50, 84, 7), dark);
    p.fillPath(roundedRect(QRectF(42, 44, 16, 20), 3), dark);
    p.fillPath(roundedRect(QRectF(46.5, 49, 7, 9), 2), accentLight);
}

// ---------------------------------------------------------------------------------------------

struct Picture
{
    const char *name;
    int width;
    int height;
    std::function<void(QPainter &, const QSize &)> draw;
};

QVector<Picture> pictures()
{
    using namespace std::placeholders;
    return {
        {"1cweb.listbox.png", 912, 544, listBox},
        {"BorderButton.hovered.png", 82, 1362, std::bind(borderButton, _1, _2, false, true)},
        {"BorderButton.png", 82, 1362, std::bind(borderButton, _1, _2, false, false)},
        {"BorderButton.rev.hovered.png", 82, 1362, std::bind(borderButton, _1, _2, true, true)},
        {"BorderButton.rev.png", 82, 1362, std::bind(borderButton, _1, _2, true, false)},
        {"Cabinet.png", 72, 90, cabinet},
        {"Galka.hover.png", 26, 49, std::bind(linkTick, _1, _2, true)},
        {"Galka.png", 26, 49, std::bind(linkTick, _1, _2, false)},
        {"ICON.png", 256, 256, appIcon},
        {"Logo.png", 545, 93, logo},
        {"Planet.png", 846, 160, planet},
        {"bg.input.long.png", 910, 49, std::bind(inputField, _1, _2, 342, 24)},
        {"bg.input.png", 722, 104, std::bind(inputField, _1, _2, 210, 35)},
        {"bt.connect.hover.png", 724, 104, std::bind(connectButton, _1, _2, true)},
        {"bt.connect.normal.png", 723, 104, std::bind(connectButton, _1, _2, false)},
        {"cb.app.hover.png", 230, 35, std::bind(chooserRow, _1, _2, false, true)},
        {"cb.app.normal.png", 230, 35, std::bind(chooserRow, _1, _2, false, false)},
        {"cb.rdp.hover.png", 230, 35, std::bind(chooserRow, _1, _2, true, true)},
        {"cb.rdp.normal.png", 230, 35, std::bind(chooserRow, _1, _2, true, false)},
        {"ch.checked.png", 58, 72, std::bind(checkBox, _1, _2, true)},
        {"ch.unchecked.png", 58, 72, std::bind(checkBox, _1, _2, false)},
        {"dbbutton.INACTIVE.png", 280, 52, std::bind(dialogButton, _1, _2, false)},
        {"dbbutton.NORMAL.png", 280, 52, std::bind(dialogButton, _1, _2, true)},
        {"icon.add.png", 64, 64, addIcon},
        {"icon.close.hover.png", 52, 44, std::bind(titleControl, _1, _2, true, true)},
        {"icon.close.normal.png", 54, 44, std::bind(titleControl, _1, _2, true, false)},
        {"icon.connect.png", 96, 96, connectIcon},
        {"icon.conntype.png", 110, 94, tariffIcon},
        {"icon.delete.png", 110, 110, deleteIcon},
        {"icon.earth.png", 75, 75, earthIcon},
        {"icon.edit.png", 125, 125, editIcon},
        {"icon.group.1.png", 96, 96, documentIcon},
        {"icon.group.2.png", 96, 96, toolboxIcon},
        {"icon.login.png", 96, 96, loginIcon},
        {"icon.minimize.hover.png", 52, 44, std::bind(titleControl, _1, _2, false, true)},
        {"icon.minimize.normal.png", 52, 44, std::bind(titleControl, _1, _2, false, false)},
        {"icon.password.png", 96, 96, passwordIcon},
        {"icon.srv.png", 107, 93, serverIcon},
        {"scroll.down.hover.png", 100, 54, std::bind(scrollArrow, _1, _2, false, true)},
        {"scroll.down.normal.png", 100, 54, std::bind(scrollArrow, _1, _2, false, false)},
        {"scroll.up.hover.png", 100, 54, std::bind(scrollArrow, _1, _2, true, true)},
        {"scroll.up.normal.png", 100, 54, std::bind(scrollArrow, _1, _2, true, false)},
    };
}

bool render(const Picture &picture, const QDir &dir)
{
    const QSize size(picture.width, picture.height);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        picture.draw(p, size);
    }
    const QImage out = toStraightRgba(image);
    const QString path = dir.filePath(QString::fromLatin1(picture.name));
    if (!out.save(path, "PNG")) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        qWarning("usage: korvel_imagegen <output directory>");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(target)) {
        qWarning("cannot create %s", qPrintable(target));
        return 1;
    }
    const QDir dir(target);
    for (const Picture &picture : pictures()) {
        if (!render(picture, dir))
            return 1;
    }
    return 0;
}
