#include "widgets/bundleimages.h"

#include <QEvent>
#include <QLabel>
#include <QString>

namespace {

// Puts a label's picture in on its first show, and goes. A later path for
// the same label replaces the waiting one.
class PixmapOnFirstShow : public QObject
{
public:
    static void put(QLabel *label, const QString &path)
    {
        for (QObject *child : label->children()) {
            auto *waiting = dynamic_cast<PixmapOnFirstShow *>(child);
            if (waiting && !waiting->mDone) {
                waiting->mPath = path;
                return;
            }
        }
        new PixmapOnFirstShow(label, path);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mLabel && event->type() == QEvent::Show) {
            mLabel->removeEventFilter(this);
            mDone = true;
            mLabel->setPixmap(bundlePixmap(mPath));
            deleteLater();
        }
        return false;
    }

private:
    PixmapOnFirstShow(QLabel *label, const QString &path)
        : QObject(label), mLabel(label), mPath(path)
    {
        label->installEventFilter(this);
    }

    QLabel *mLabel;
    QString mPath;
    bool mDone = false; // ran, and waits for its deletion
};

} // namespace

QPixmap bundlePixmap(const QString &path)
{
    // Loading a file goes through Qt's pixmap cache: a path is decoded once
    // while the cache holds it. Naming the format spares the probe of every
    // image plug-in.
    return QPixmap(path, path.endsWith(QLatin1String(".png")) ? "PNG" : nullptr);
}

void setPixmapWhenShown(QLabel *label, const QString &path)
{
    if (label->isVisible()) {
        label->setPixmap(bundlePixmap(path));
        return;
    }
    PixmapOnFirstShow::put(label, path);
}
