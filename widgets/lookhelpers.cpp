#include "lookhelpers.h"

#include "screendpi.h"

#include <QColor>
#include <QDebug>
#include <QFont>
#include <QGraphicsDropShadowEffect>
#include <QWidget>
#include <QtMath>

namespace {

// Read from the system on the first scaleFonts call; 0 until then.
float sScaleFactor = 0.0f;

void scaleOne(QWidget *widget, float factor)
{
    QFont font = widget->font();
    if (font.pointSize() <= 0)
        return; // sized in pixels
    font.setPointSize(qRound(factor * float(font.pointSize())));
    widget->setFont(font);
}

bool within(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

void applyShadow(QWidget *widget)
{
    auto *effect = new QGraphicsDropShadowEffect(widget);
    effect->setBlurRadius(9.0);
    effect->setColor(QColor(0, 0, 0, 160));
    effect->setOffset(4.0, 4.0);
    widget->setGraphicsEffect(effect);
}

float fontScaleFactor(int dpi)
{
    if (dpi <= 0)
        return 1.0f;
    const float dpiF = float(dpi);
    return float(96.0 / double(dpiF));
}

void scaleFonts(QWidget *widget)
{
    scaleFonts(widget, nullptr);
}

void scaleFonts(QWidget *widget, const QWidget *leftOut)
{
    if (sScaleFactor == 0.0f)
        sScaleFactor = fontScaleFactor(screenLogicalDpi());
    qDebug() << "scale =" << sScaleFactor;
    if (sScaleFactor == 1.0f)
        return;

    // Each descendant's font is read at its own turn, after its ancestors
    // were changed in this same call.
    scaleOne(widget, sScaleFactor);
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (QWidget *child : children)
        if (!leftOut || !within(child, leftOut))
            scaleOne(child, sScaleFactor);
}
