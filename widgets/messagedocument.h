#pragma once

#include <QTextDocument>

// The largest data: picture a message may carry, in decoded bytes, and its
// largest side and area in pixels, checked before it is decoded.
constexpr int maxMessageImageBytes = 256 * 1024;
constexpr int maxMessageImageSide = 4096;
constexpr qint64 maxMessageImagePixels = 2048 * 2048;

// The document of the message view. A message's pictures and style sheets
// come only from the program's own resources (":/..." or "qrc:/...") or from
// small data: addresses; nothing else is ever opened. A refused picture is
// an empty one, since Qt's picture drawing would otherwise open the path as a
// file by itself.
class MessageDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit MessageDocument(QObject *parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
