#include "lookhelpers.h"

#include "bundleimages.h"
#include "screendpi.h"

#include <QColor>
#include <QDebug>
#include <QFont>
#include <QGraphicsDropShadowEffect>
#include <QPixmap>
#include <QVector>
#include <QWidget>
#include <QtMath>

namespace {

// Read from the system on the first scaleFonts call; 0 until then.
float sScaleFactor = 0.0f;

struct FontTarget
{
    QWidget *widget;
    int pointSize; // the size this call gives it
};

// The widget and every descendant in the same window with a point-sized
// font, each with its scaled size taken before anything changes. Windows
// parented below (the side panel, a chooser) scale themselves.
QVector<FontTarget> fontTargets(QWidget *widget, float factor)
{
    QVector<FontTarget> targets;
    QList<QWidget *> widgets = widget->findChildren<QWidget *>();
    widgets.prepend(widget);
    for (QWidget *w : qAsConst(widgets)) {
        if (w != widget && w->window() != widget->window())
            continue;
        const int points = w->font().pointSize();
        if (points > 0) // not sized in pixels
            targets.append({w, qRound(factor * float(points))});
    }
    return targets;
}

void applyPointSize(QWidget *widget, int pointSize)
{
    QFont font = widget->font();
    font.setPointSize(pointSize);
    widget->setFont(font);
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
    if (sScaleFactor == 0.0f)
        sScaleFactor = fontScaleFactor(screenLogicalDpi());
    qDebug() << "scale =" << sScaleFactor;
    if (sScaleFactor == 1.0f)
        return;

    // Sizes are taken before anything changes, and a widget gets its size
    // only when it has not reached it already: a font inherited from a scaled
    // ancestor follows that ancestor and is left inheriting, so every font is
    // scaled once. Fonts of their own, and those of widgets with a style sheet
    // (which do not follow an ancestor without one), are set here.
    const QVector<FontTarget> targets = fontTargets(widget, sScaleFactor);
    for (const FontTarget &target : targets) {
        if (target.widget->font().pointSize() != target.pointSize)
            applyPointSize(target.widget, target.pointSize);
    }
}

QPixmap checkBoxPicture(bool checked)
{
    return bundlePixmap(checked ? QStringLiteral(":/img/ch.checked.png")
                                : QStringLiteral(":/img/ch.unchecked.png"));
}
