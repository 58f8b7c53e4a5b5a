#include "bundleimages.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QPixmapCache>
#include <QString>
#include <QVariant>

namespace {

int decodes = 0;

const char shownSheetKey[] = "shownStyleSheet";
const char hoverSheetKey[] = "hoverStyleSheet";

// What one widget still waits for; a Qt child of the widget that watches its
// events and goes away when nothing waits any more.
class WaitingLook : public QObject
{
public:
    explicit WaitingLook(QWidget *widget) : QObject(widget), mWidget(widget)
    {
        widget->installEventFilter(this);
    }

    static WaitingLook *of(QWidget *widget)
    {
        for (QObject *child : widget->children()) {
            if (auto *look = dynamic_cast<WaitingLook *>(child))
                return look;
        }
        return new WaitingLook(widget);
    }

    void waitForShow(const QString &sheet)
    {
        mShownSheet = sheet;
        mSheetBefore = mWidget->styleSheet();
    }

    void waitForHover(const QString &sheet)
    {
        mHoverSheet = sheet;
        if (mShownSheet.isNull())
            mSheetBefore = mWidget->styleSheet();
    }

    void waitForShow(QLabel *label, const QString &pixmapPath)
    {
        mLabel = label;
        mPixmapPath = pixmapPath;
    }

    void hovered()
    {
        if (!mHoverSheet.isNull() && mWidget->styleSheet() == mSheetBefore)
            mWidget->setStyleSheet(mHoverSheet);
        mHoverSheet.clear();
        mShownSheet.clear();
        shown();
    }

    void shown()
    {
        if (!mShownSheet.isNull() && mWidget->styleSheet() == mSheetBefore) {
            mWidget->setStyleSheet(mShownSheet);
            mSheetBefore = mShownSheet;
        }
        mShownSheet.clear();
        if (mLabel && !mPixmapPath.isNull())
            mLabel->setPixmap(bundlePixmap(mPixmapPath));
        mPixmapPath.clear();
        if (mHoverSheet.isNull())
            deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != mWidget)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            shown();
            break;
        case QEvent::Enter:
        case QEvent::MouseButtonPress:
            hovered();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *mWidget;
    QLabel *mLabel = nullptr;
    QString mSheetBefore, mShownSheet, mHoverSheet, mPixmapPath;
};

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

void deferOne(QWidget *widget)
{
    const QVariant shownSheet = widget->property(shownSheetKey);
    const QVariant hoverSheet = widget->property(hoverSheetKey);
    if (!shownSheet.isValid() && !hoverSheet.isValid())
        return;
    WaitingLook *look = WaitingLook::of(widget);
    if (shownSheet.isValid())
        look->waitForShow(shownSheet.toString());
    if (hoverSheet.isValid())
        look->waitForHover(hoverSheet.toString());
    // Read once: the properties are the form's description, not state.
    widget->setProperty(shownSheetKey, QVariant());
    widget->setProperty(hoverSheetKey, QVariant());
    if (widget->isVisible())
        look->shown();
}

} // namespace

QPixmap bundlePixmap(const QString &path)
{
    const QString key = QStringLiteral("korvel:") + path;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Naming the format spares the probe of every image plug-in.
    pixmap = QPixmap(path, path.endsWith(QLatin1String(".png")) ? "PNG" : nullptr);
    ++decodes;
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap bundlePixmapScaled(const QString &path, const QSize &size)
{
    const QString key = QStringLiteral("korvel:%1@%2x%3").arg(path).arg(size.width()).arg(size.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // The full-size picture is decoded here only, and not kept (QPixmap's own
    // file loading would keep it in the cache); it becomes a pixmap the way a
    // loaded file does and is scaled the way the label scales its pixmap.
    const QImage read =
        QImageReader(path, path.endsWith(QLatin1String(".png")) ? "PNG" : nullptr).read();
    ++decodes;
    const QPixmap full = QPixmap::fromImage(read);
    if (full.isNull())
        return full;
    pixmap = QPixmap::fromImage(
        full.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

int bundleDecodeCount()
{
    return decodes;
}

void deferStateLooks(QWidget *root)
{
    deferOne(root);
    for (QWidget *widget : root->findChildren<QWidget *>())
        deferOne(widget);
}

void setPixmapWhenShown(QLabel *label, const QString &path)
{
    if (label->isVisible()) {
        label->setPixmap(bundlePixmap(path));
        return;
    }
    WaitingLook::of(label)->waitForShow(label, path);
}

void setScaledPixmapWhenShown(QLabel *label, const QString &path)
{
    auto *picture = new ScaledPicture(label, path);
    if (label->isVisible())
        picture->update();
}

void useHoverLook(QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (auto *look = dynamic_cast<WaitingLook *>(child)) {
            look->hovered();
            return;
        }
    }
}
