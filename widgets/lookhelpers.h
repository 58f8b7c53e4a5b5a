#pragma once

#include <QList>

class QPixmap;
class QWidget;

// Puts a drop shadow under one widget: blur 9, black at alpha 160, 4 pixels
// right and down. A second call replaces the first shadow.
void applyShadow(QWidget *widget);

// Rescales the point sizes of the fonts of `widget` and of all its descendants
// by 96 / screen DPI, rounded half up, so that text keeps its 96-DPI pixel size
// on the fixed-pixel forms. Every font is scaled once per call: a descendant
// that inherits its font follows its scaled ancestor. Pixel-sized fonts and
// windows parented below `widget` (which scale themselves) are left alone.
// Nothing remembers what was scaled: every call multiplies again, so each
// window calls it once on itself.
void scaleFonts(QWidget *widget);

// As scaleFonts, for exactly these widgets, each listed after its listed
// ancestors: what is not listed keeps its font, ancestors included.
void scaleWidgetFonts(const QList<QWidget *> &widgets);

// The factor scaleFonts uses for a screen of `dpi` dots per inch: 96 / dpi,
// or 1 when the system reports no usable DPI (0 or less).
float fontScaleFactor(int dpi);

// The picture of the program's check boxes: ":/img/ch.checked.png" when
// checked, ":/img/ch.unchecked.png" when not.
QPixmap checkBoxPicture(bool checked);
