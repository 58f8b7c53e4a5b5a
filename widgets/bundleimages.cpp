#include "widgets/bundleimages.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QPixmapCache>
#include <QString>
#include <QtPlugin>
#include <QVariant>
#include <functional>
#include <utility>

// Every program that shows the bundle's pictures draws the icons of its style
// sheets with the bundle's engine (bundleicons.cpp).
Q_IMPORT_PLUGIN(BundleIconPlugin)

namespace {

const char shownSheetKey[] = "shownStyleSheet";

// Runs a step once, on the widget's first show event, and goes. A later
// step of the same kind for the same widget replaces the waiting one.
class OnFirstShow : public QObject
{
public:
    static void put(QWidget *widget, const char *kind, std::function<void()> step)
    {
        if (widget->isVisible()) {
            step();
            return;
        }
        for (QObject *child : widget->children()) {
            auto *waiting = dynamic_cast<OnFirstShow *>(child);
            if (waiting && !waiting->mDone && waiting->mKind == kind) {
                waiting->mStep = std::move(step);
                return;
            }
        }
        new OnFirstShow(widget, kind, std::move(step));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWidget && event->type() == QEvent::Show) {
            mWidget->removeEventFilter(this);
            mDone = true;
            mStep();
            deleteLater();
        }
        return false;
    }

private:
    OnFirstShow(QWidget *widget, const char *kind, std::function<void()> step)
        : QObject(widget), mWidget(widget), mKind(kind), mStep(std::move(step))
    {
        widget->installEventFilter(this);
    }

    QWidget *mWidget;
    const char *mKind;
    std::function<void()> mStep;
    bool mDone = false; // ran, and waits for its deletion
};

const char sheetStep[] = "sheet";
const char pixmapStep[] = "pixmap";

// Keeps a scaling label's picture at the label's size.
class ScaledPicture : public QObject
{
public:
    ScaledPicture(QLabel *label, const QString &path) : QObject(label), mLabel(label), mPath(path)
    {
        label->installEventFilter(this);
    }

    void update()
    {
        const QSize size = mLabel->contentsRect().size() * mLabel->devicePixelRatioF();
        if (size.isEmpty() || mLabel->pixmap(Qt::ReturnByValue).size() == size)
            return;
        QPixmap pixmap = bundlePixmapScaled(mPath, size);
        pixmap.setDevicePixelRatio(mLabel->devicePixelRatioF());
        mLabel->setPixmap(pixmap);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mLabel && mLabel->isVisible() &&
            (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            update();
        return false;
    }

private:
    QLabel *mLabel;
    QString mPath;
};

void setSheetWhenShown(QWidget *widget)
{
    const QVariant sheet = widget->property(shownSheetKey);
    if (!sheet.isValid())
        return;
    // Read once: the property is the form's description, not state.
    widget->setProperty(shownSheetKey, QVariant());
    OnFirstShow::put(widget, sheetStep,
                     [widget, text = sheet.toString()] { widget->setStyleSheet(text); });
}

} // namespace

QPixmap bundlePixmap(const QString &path)
{
    // Loading a file goes through Qt's pixmap cache: a path is decoded once
    // while the cache holds it. Naming the format spares the probe of every
    // image plug-in.
    return QPixmap(path, path.endsWith(QLatin1String(".png")) ? "PNG" : nullptr);
}

QPixmap bundlePixmapScaled(const QString &path, const QSize &size)
{
    const QString key =
        QStringLiteral("korvel:%1@%2x%3").arg(path).arg(size.width()).arg(size.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // The full-size picture is decoded here only, and not kept (QPixmap's own
    // file loading would keep it in the cache); it becomes a pixmap the way a
    // loaded file does and is scaled the way the label scales its pixmap.
    const QImage read =
        QImageReader(path, path.endsWith(QLatin1String(".png")) ? "PNG" : nullptr).read();
    const QPixmap full = QPixmap::fromImage(read);
    if (full.isNull())
        return full;
    pixmap = QPixmap::fromImage(
        full.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void setStyleSheetsWhenShown(QWidget *root)
{
    setSheetWhenShown(root);
    for (QWidget *widget : root->findChildren<QWidget *>())
        setSheetWhenShown(widget);
}

void setPixmapWhenShown(QLabel *label, const QString &path)
{
    OnFirstShow::put(label, pixmapStep, [label, path] { label->setPixmap(bundlePixmap(path)); });
}

void setScaledPixmapWhenShown(QLabel *label, const QString &path)
{
    auto *picture = new ScaledPicture(label, path);
    if (label->isVisible())
        picture->update();
}
