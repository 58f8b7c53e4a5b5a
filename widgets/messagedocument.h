#pragma once

#include "widgets/messagehtml.h"

#include <QHash>
#include <QImage>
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

// The document of the message view. A message's pictures and style sheets
// come only from the program's own resources (":/..." or "qrc:/...") or from
// small data: addresses; nothing else is ever opened. Only PNG, JPEG and GIF
// pictures are decoded, a data: picture only when its bytes are of the type
// its address names. A refused picture is an empty one, since Qt's picture
// drawing would otherwise open the path as a file by itself.
class MessageDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit MessageDocument(QObject *parent = nullptr);

    // Parses html into a new document that no view holds yet, with font as
    // its default font, when the markup and the document Qt built from it are
    // within the bounds of messagehtml.h; otherwise null. *measure says which
    // bound was passed, or that none was.
    static std::unique_ptr<MessageDocument> fromHtml(const QString &html, const QFont &font,
                                                     MessageHtmlMeasure *measure);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    // The picture of bytes in format ("png", "jpeg" or "gif"), decoded once
    // within this document's bounds, or a null image.
    QImage picture(const QByteArray &bytes, const QByteArray &format);
    QImage decode(const QByteArray &bytes, const QByteArray &format);

    QHash<QByteArray, QImage> mPictures;
    int mDecodes = 0;
    qint64 mDecodedPixels = 0;
    qint64 mDecodedMemory = 0;
};
