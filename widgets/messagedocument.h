#pragma once

#include "widgets/messagehtml.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextDocument>
#include <memory>

class QFont;

// The largest data: picture a message may carry, in decoded bytes, and its
// largest side, area in pixels and memory once decoded, checked on what the
// decoder reports before it decodes.
constexpr int maxMessageImageBytes = 256 * 1024;
constexpr int maxMessageImageSide = 4096;
constexpr qint64 maxMessageImagePixels = 2048 * 2048;
// A message's pictures as a whole: how many are decoded, and their pixels
// and memory together. A picture named again (by another address for the
// same bytes too) is the one decoded.
constexpr int maxMessageImageDecodes = 8;
constexpr qint64 maxMessageImagesPixels = 2 * maxMessageImagePixels;
constexpr qint64 maxMessageImagesMemory = 32 * 1024 * 1024;
// A JPEG's start-of-scan segments, walked before the decoder sees it: its
// decode time grows with scans x blocks. A progressive picture has about ten.
constexpr int maxMessageJpegScans = 32;

// The start-of-scan segments of a JPEG's bytes, counted up to one past max.
int jpegScanCount(const QByteArray &bytes, int max = maxMessageJpegScans);

// The document of the message view, built from the message's kept tree
// (messagehtml.h). Its pictures come only from the program's own resources
// (":/img/...") or from small data: addresses; nothing else is ever opened,
// and no style sheet is loaded. Only PNG, JPEG and GIF pictures are decoded,
// a data: picture only when its bytes are of the type its address names.
// Each is given to the document once, as the pixmap it is drawn from, so no
// layout or paint converts it again. Anything else Qt asks for is an empty
// picture, since Qt's picture drawing would otherwise open the path as a
// file by itself.
class MessageDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit MessageDocument(QObject *parent = nullptr);

    // Builds a new document that no view holds yet from html's kept tree,
    // with font as its default font, when the tree is within the bounds of
    // messagehtml.h; otherwise null. *measure says which bound was passed,
    // or that none was; *kept, when given, gets the kept tree's markup.
    static std::unique_ptr<MessageDocument> fromHtml(const QString &html, const QFont &font,
                                                     MessageHtmlMeasure *measure,
                                                     QString *kept = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    // The drawn size of the picture at source, given to the document as a
    // pixmap; an invalid size for a picture that is not shown.
    QSize preparePicture(const QString &source);
    // The picture of bytes in format ("png", "jpeg" or "gif"), decoded once
    // within this document's bounds, or a null image.
    QImage picture(const QByteArray &bytes, const QByteArray &format);
    QImage decode(const QByteArray &bytes, const QByteArray &format);

    QHash<QByteArray, QImage> mPictures;
    QHash<QByteArray, QPixmap> mPixmaps;
    int mDecodes = 0;
    qint64 mDecodedPixels = 0;
    qint64 mDecodedMemory = 0;
};
