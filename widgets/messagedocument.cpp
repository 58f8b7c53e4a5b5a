#include "messagedocument.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QUrl>

namespace {

// The path inside the resources that name gives, or an empty one.
QString bundlePath(const QUrl &name)
{
    QString path;
    if (name.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0 &&
        name.host().isEmpty())
        path = QLatin1Char(':') + name.path();
    else if (name.scheme().isEmpty() && name.host().isEmpty() &&
             name.path().startsWith(QLatin1String(":/")))
        path = name.path();
    if (!path.startsWith(QLatin1String(":/")))
        return QString();
    return path;
}

QByteArray bundleBytes(const QUrl &name)
{
    const QString path = bundlePath(name);
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The picture of a data: address within the bounds, or a null image.
QImage dataImage(const QUrl &name)
{
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return QImage();
    const QString path = name.path(QUrl::FullyEncoded);
    const int comma = path.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QImage();
    const QString header = path.left(comma).toLower();
    if (!header.startsWith(QLatin1String("image/")))
        return QImage();
    const QStringRef payload = path.midRef(comma + 1);

    QByteArray bytes;
    if (header.endsWith(QLatin1String(";base64"))) {
        // Four characters for every three bytes, padding included.
        if (payload.size() > (maxMessageImageBytes + 2) / 3 * 4)
            return QImage();
        const auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload.toLatin1()),
                                           QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return QImage();
        bytes = *decoded;
    } else {
        // Percent-encoded bytes: three characters at most for each.
        if (payload.size() > maxMessageImageBytes * 3)
            return QImage();
        bytes = QByteArray::fromPercentEncoding(payload.toLatin1());
    }
    if (bytes.isEmpty() || bytes.size() > maxMessageImageBytes)
        return QImage();

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxMessageImageSide ||
        size.height() > maxMessageImageSide ||
        qint64(size.width()) * size.height() > maxMessageImagePixels)
        return QImage();
    QImage image = reader.read();
    if (image.size() != size)
        return QImage();
    return image;
}

} // namespace

MessageDocument::MessageDocument(QObject *parent) : QTextDocument(parent)
{
}

QVariant MessageDocument::loadResource(int type, const QUrl &name)
{
    QVariant resource;
    if (type == ImageResource) {
        QImage image = dataImage(name);
        if (image.isNull())
            image.loadFromData(bundleBytes(name));
        // Anything else shows as nothing, without being opened.
        if (image.isNull()) {
            image = QImage(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
        resource = image;
    } else if (type == StyleSheetResource) {
        const QByteArray css = bundleBytes(name);
        if (!css.isNull())
            resource = css;
    }
    // Asked for again at every layout and paint: decoded once.
    if (resource.isValid())
        addResource(type, name, resource);
    return resource;
}
