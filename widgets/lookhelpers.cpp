#include "widgets/lookhelpers.h"

#include "widgets/bundleimages.h"
#include "platform/screendpi.h"

#include <QBackingStore>
#include <QColor>
#include <QDebug>
#include <QFont>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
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

// The widgets with a point-sized font, each with its scaled size taken
// before anything changes.
QVector<FontTarget> fontTargets(const QList<QWidget *> &widgets, float factor)
{
    QVector<FontTarget> targets;
    for (QWidget *w : widgets) {
        const int points = w->font().pointSize();
        if (points > 0) // not sized in pixels
            targets.append({w, qRound(factor * float(points))});
    }
    return targets;
}

// The widget and every descendant in the same window. Windows parented
// below (the side panel, a chooser) scale themselves.
QList<QWidget *> widgetAndDescendants(QWidget *widget)
{
    QList<QWidget *> widgets;
    widgets << widget;
    for (QWidget *w : widget->findChildren<QWidget *>()) {
        if (w->window() == widget->window())
            widgets << w;
    }
    return widgets;
}

void applyPointSize(QWidget *widget, int pointSize)
{
    QFont font = widget->font();
    font.setPointSize(pointSize);
    widget->setFont(font);
}

// A drop shadow drawn only where the widgets beneath it were repainted.
// Qt draws a widget's graphics effect over the bounding rectangle of the
// widget's part of a repaint, while the parents beneath repaint only the
// region itself. When that region is not one rectangle (the blinking
// side-panel button and a text cursor in one frame, or the staircase a
// closing shaped dialog uncovers) the shadow is blended once more onto its
// own pixels outside the region, a little darker with every repaint. The
// parent's paint event tells the region; the shadow and its widget are then
// drawn within it only.
class RepaintedRegionShadow : public QGraphicsDropShadowEffect
{
public:
    explicit RepaintedRegionShadow(QWidget *widget)
        : QGraphicsDropShadowEffect(widget), mWidget(widget)
    {
        watchParent();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mParent && event->type() == QEvent::Paint) {
            mRepainted = static_cast<QPaintEvent *>(event)->region();
            mRepaintedKnown = true;
            // The children are drawn in the same pass as their parent's paint
            // event: later drawings (a grab of the widget alone) do not use it.
            if (!mForgetQueued) {
                mForgetQueued = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        mRepaintedKnown = false;
                        mForgetQueued = false;
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

    void draw(QPainter *painter) override
    {
        watchParent();
        if (!mRepaintedKnown || !inWindowPaintPass(painter)) {
            QGraphicsDropShadowEffect::draw(painter);
            return;
        }
        painter->save();
        painter->setClipRegion(mRepainted.translated(-mWidget->pos()), Qt::IntersectClip);
        QGraphicsDropShadowEffect::draw(painter);
        painter->restore();
    }

private:
    // The window's repaint draws into its backing store; a grab or a render
    // into an image of its own draws the widget whole.
    bool inWindowPaintPass(const QPainter *painter) const
    {
        QBackingStore *store = mWidget->window()->backingStore();
        return store && painter->device() == store->paintDevice();
    }

    void watchParent()
    {
        QWidget *parent = mWidget->parentWidget();
        if (parent == mParent)
            return;
        if (mParent)
            mParent->removeEventFilter(this);
        mParent = parent;
        mRepaintedKnown = false;
        if (parent)
            parent->installEventFilter(this);
    }

    QWidget *mWidget;
    QPointer<QWidget> mParent;
    QRegion mRepainted; // in the parent's coordinates
    bool mRepaintedKnown = false;
    bool mForgetQueued = false;
};

} // namespace

void applyShadow(QWidget *widget)
{
    auto *effect = new RepaintedRegionShadow(widget);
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
    scaleWidgetFonts(widgetAndDescendants(widget));
}

void scaleWidgetFonts(const QList<QWidget *> &widgets)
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
    const QVector<FontTarget> targets = fontTargets(widgets, sScaleFactor);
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
