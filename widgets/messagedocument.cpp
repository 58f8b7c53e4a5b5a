#include "widgets/messagedocument.h"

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

// The decodable format of bytes by their signature: "png", "jpeg", "gif" or
// empty for anything else (an icon or any other container among them).
QByteArray formatOfBytes(const QByteArray &bytes)
{
    if (bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return QByteArrayLiteral("png");
    if (bytes.startsWith(QByteArray("\xff\xd8\xff", 3)))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    return QByteArray();
}

// The decodable format that a data: address's media type names, or empty.
QByteArray formatOfMediaType(const QString &mediaType)
{
    if (mediaType == QLatin1String("image/png"))
        return QByteArrayLiteral("png");
    if (mediaType == QLatin1String("image/jpeg") || mediaType == QLatin1String("image/jpg"))
        return QByteArrayLiteral("jpeg");
    if (mediaType == QLatin1String("image/gif"))
        return QByteArrayLiteral("gif");
    return QByteArray();
}

// The bytes of a data: address within the bounds, with the format that its
// media type names; empty for anything else.
QByteArray dataBytes(const QUrl &name, QByteArray *format)
{
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return QByteArray();
    const QString path = name.path(QUrl::FullyEncoded);
    const int comma = path.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QByteArray();
    const QString header = path.left(comma).toLower();
    *format = formatOfMediaType(header.section(QLatin1Char(';'), 0, 0).trimmed());
    if (format->isEmpty())
        return QByteArray();
    const QStringRef payload = path.midRef(comma + 1);

    QByteArray bytes;
    if (header.endsWith(QLatin1String(";base64"))) {
        // Four characters for every three bytes, padding included.
        if (payload.size() > (maxMessageImageBytes + 2) / 3 * 4)
            return QByteArray();
        const auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload.toLatin1()),
                                           QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return QByteArray();
        bytes = *decoded;
    } else {
        // Percent-encoded bytes: three characters at most for each.
        if (payload.size() > maxMessageImageBytes * 3)
            return QByteArray();
        bytes = QByteArray::fromPercentEncoding(payload.toLatin1());
    }
    if (bytes.size() > maxMessageImageBytes)
        return QByteArray();
    return bytes;
}

// The memory a decode of size into format takes; the most any format takes
// when the reader does not say.
qint64 decodedMemory(const QSize &size, QImage::Format format)
{
    int bits = format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
    if (bits <= 0)
        bits = 64;
    const qint64 bytesPerLine = (qint64(size.width()) * bits + 31) / 32 * 4;
    return bytesPerLine * size.height();
}

} // namespace

MessageDocument::MessageDocument(QObject *parent) : QTextDocument(parent)
{
}

std::unique_ptr<MessageDocument> MessageDocument::fromHtml(const QString &html, const QFont &font,
                                                           MessageHtmlMeasure *measure,
                                                           QString *kept)
{
    std::unique_ptr<MessageDocument> document(new MessageDocument);
    MessageDocument *pictures = document.get();
    const SanitizedMessage message = sanitizeMessageHtml(
        html, [pictures](const QString &source) { return pictures->preparePicture(source); });
    *measure = message.measure;
    if (kept)
        *kept = message.html;
    if (measure->check != MessageHtmlCheck::Fits)
        return nullptr;
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);
    document->setHtml(message.html);
    return document;
}

namespace {
// The address Qt's picture drawing asks the document for (qtextimagehandler.cpp,
// getPixmap: a ":/" name becomes a "qrc:" address).
QUrl pictureAddress(const QString &source)
{
    return QUrl(source.startsWith(QLatin1String(":/")) ? QLatin1String("qrc") + source : source);
}
} // namespace

QSize MessageDocument::preparePicture(const QString &source)
{
    const QUrl name = pictureAddress(source);
    QByteArray format;
    QByteArray bytes = dataBytes(name, &format);
    if (bytes.isEmpty()) {
        bytes = bundleBytes(name);
        format = formatOfBytes(bytes);
    }
    const QImage image = picture(bytes, format);
    if (image.isNull())
        return QSize();
    auto pixmap = mPixmaps.find(bytes);
    if (pixmap == mPixmaps.end())
        pixmap = mPixmaps.insert(bytes, QPixmap::fromImage(image));
    addResource(ImageResource, name, *pixmap);
    return image.size();
}

QImage MessageDocument::picture(const QByteArray &bytes, const QByteArray &format)
{
    if (bytes.isEmpty() || format.isEmpty() || formatOfBytes(bytes) != format)
        return QImage();
    const auto known = mPictures.constFind(bytes);
    if (known != mPictures.constEnd())
        return *known;
    if (mDecodes >= maxMessageImageDecodes)
        return QImage();
    const QImage image = decode(bytes, format);
    mPictures.insert(bytes, image);
    return image;
}

QImage MessageDocument::decode(const QByteArray &bytes, const QByteArray &format)
{
    if (format == "jpeg" && jpegScanCount(bytes) > maxMessageJpegScans)
        return QImage();
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Only the reader of format: never one that the bytes would choose.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxMessageImageSide ||
        size.height() > maxMessageImageSide ||
        qint64(size.width()) * size.height() > maxMessageImagePixels)
        return QImage();
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 memory = decodedMemory(size, reader.imageFormat());
    if (mDecodedPixels + pixels > maxMessageImagesPixels ||
        mDecodedMemory + memory > maxMessageImagesMemory)
        return QImage();
    ++mDecodes;
    mDecodedPixels += pixels;
    mDecodedMemory += memory;
    const QImage image = reader.read();
    if (image.size() != size || image.sizeInBytes() > memory)
        return QImage();
    return image;
}

QVariant MessageDocument::loadResource(int type, const QUrl &name)
{
    // Every picture of the kept tree was given to the document before its
    // layout: anything else shows as nothing, without being opened.
    if (type != ImageResource)
        return QVariant();
    QPixmap empty(1, 1);
    empty.fill(Qt::transparent);
    addResource(type, name, empty);
    return empty;
}

int jpegScanCount(const QByteArray &bytes, int max)
{
    const auto at = [&bytes](int i) { return uchar(bytes.at(i)); };
    int scans = 0;
    int i = 2; // past the start of the picture
    while (i + 1 < bytes.size() && scans <= max) {
        if (at(i) != 0xff)
            break;
        const uchar marker = at(i + 1);
        if (marker == 0xff) {
            ++i;
            continue;
        }
        if (marker == 0xd9)
            break;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            i += 2;
            continue;
        }
        if (i + 3 >= bytes.size())
            break;
        const int length = (at(i + 2) << 8) | at(i + 3);
        if (length < 2)
            break;
        i += 2 + length;
        if (marker != 0xda)
            continue;
        ++scans;
        // The scan's coded data, up to the next marker that is neither a
        // stuffed zero nor a restart.
        while (i + 1 < bytes.size() &&
               !(at(i) == 0xff && at(i + 1) != 0 && (at(i + 1) < 0xd0 || at(i + 1) > 0xd7)))
            ++i;
    }
    return scans;
}
