// The icon engine of the bundle's PNG pictures (see bundleimages.h): Qt's
// style sheets make a QIcon of every "image" rule's file, and Qt's own engine
// decodes the whole picture at once and keeps it for the icon's life, though
// the label shows it far smaller and a ":hover" rule's picture may never be
// shown. This one reads only the picture's size at first; a picture is
// decoded when it is first drawn, made into the pixmap at the size asked for
// by Qt's own engine (so the pixels are Qt's), kept in Qt's pixmap cache, and
// the full-size decode goes.
#include <QApplication>
#include <QDataStream>
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QVector>

namespace {

// While set, the factory leaves every file to Qt's own engine.
bool qtEngineOnly = false;

// A picture of the bundle, given by its resource path.
bool isBundlePicture(const QString &fileName)
{
    return fileName.startsWith(QLatin1String(":/img/")) ||
           fileName.startsWith(QLatin1String(":img/"));
}

// The full-size picture as Qt's engine makes its pixmap of a file.
QPixmap fullPixmap(const QString &path)
{
    QPixmap pixmap = QPixmap::fromImage(QImageReader(path).read());
    pixmap.setDevicePixelRatio(1.0);
    return pixmap;
}

class BundleIconEngine : public QIconEngine
{
public:
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                 QIcon::State state) override
    {
        if (!mAsQt && mPath.isEmpty() && !size.isValid() && mode == QIcon::Normal &&
            state == QIcon::Off) {
            QImageReader reader(fileName);
            if (reader.format() == "png" && !reader.size().isEmpty()) {
                mPath = fileName;
                mSize = reader.size();
                return;
            }
        }
        becomeQtEngine();
        qtEngineOnly = true;
        mQtIcon.addFile(fileName, size, mode, state);
        qtEngineOnly = false;
    }

    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        becomeQtEngine();
        mQtIcon.addPixmap(pixmap, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mAsQt)
            return mQtIcon.actualSize(size, mode, state);
        // As Qt's engine: the picture's size, made to fit within size.
        QSize shown = mSize;
        if (shown.width() > size.width() || shown.height() > size.height())
            shown.scale(size, Qt::KeepAspectRatio);
        return shown;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mAsQt)
            return mQtIcon.pixmap(size, mode, state);
        const QSize shown = actualSize(size, mode, state);
        const QString key = QStringLiteral("korvel:icon:%1@%2x%3:%4:%5")
                                .arg(mPath)
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(int(mode))
                                .arg(QGuiApplication::palette().cacheKey());
        QPixmap pixmap;
        if (!QPixmapCache::find(key, &pixmap)) {
            pixmap = QIcon(fullPixmap(mPath)).pixmap(size, mode, state);
            QPixmapCache::insert(key, pixmap);
        }
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As Qt's engine paints.
        qreal ratio = 1.0;
        if (QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps)) {
            const QPaintDevice *device = painter->device();
            ratio = device ? device->devicePixelRatioF() : qApp->devicePixelRatio();
        }
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    // Streamed as Qt's engine streams the same icon, so that it is read back
    // as one of those.
    QString key() const override { return QStringLiteral("QPixmapIconEngine"); }

    bool write(QDataStream &out) const override
    {
        if (mAsQt) {
            // Qt's stream of its icon, less the engine's name written already.
            QByteArray bytes;
            QDataStream qtOut(&bytes, QIODevice::WriteOnly);
            qtOut.setVersion(out.version());
            qtOut << mQtIcon;
            QDataStream qtIn(bytes);
            qtIn.setVersion(out.version());
            QString name;
            qtIn >> name;
            const qint64 at = qtIn.device()->pos();
            return out.writeRawData(bytes.constData() + at, int(bytes.size() - at)) >= 0;
        }
        out << int(1) << fullPixmap(mPath) << mPath << mSize << uint(QIcon::Normal)
            << uint(QIcon::Off);
        return true;
    }

    QIconEngine *clone() const override { return new BundleIconEngine(*this); }

    void virtual_hook(int id, void *data) override
    {
        if (id != QIconEngine::AvailableSizesHook) {
            QIconEngine::virtual_hook(id, data);
            return;
        }
        auto &argument = *static_cast<QIconEngine::AvailableSizesArgument *>(data);
        if (mAsQt)
            argument.sizes = mQtIcon.availableSizes(argument.mode, argument.state);
        else if (argument.mode == QIcon::Normal && argument.state == QIcon::Off)
            argument.sizes = {mSize};
        else
            argument.sizes.clear();
    }

private:
    // Anything but one bundle picture added by name alone: Qt's own engine
    // gets that picture, then whatever comes, and answers from now on.
    void becomeQtEngine()
    {
        if (mAsQt)
            return;
        mAsQt = true;
        if (mPath.isEmpty())
            return;
        qtEngineOnly = true;
        mQtIcon.addFile(mPath);
        qtEngineOnly = false;
    }

    QString mPath; // the one picture while this engine answers itself
    QSize mSize;
    bool mAsQt = false;
    QIcon mQtIcon;
};

} // namespace

class BundleIconPlugin : public QIconEnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QIconEngineFactoryInterface_iid FILE "bundleicons.json")
public:
    QIconEngine *create(const QString &fileName) override
    {
        // Pixmaps for a high-density screen stay with Qt's engine, which
        // picks their sizes itself.
        if (qtEngineOnly || !isBundlePicture(fileName) ||
            QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps))
            return nullptr;
        return new BundleIconEngine;
    }
};

#include "bundleicons.moc"
