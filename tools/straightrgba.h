#pragma once

#include <QImage>

// Straight 8-bit RGBA of a premultiplied picture, worked out pixel by pixel with Qt's
// table-based qUnpremultiply. QImage::convertToFormat takes a vectorised path whose
// approximate reciprocal rounds differently from one processor make to another, so the
// generators' files would change with the machine they ran on.
inline QImage toStraightRgba(const QImage &premultiplied)
{
    const QImage source = premultiplied.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(source.size(), QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            to[x] = qUnpremultiply(from[x]);
    }
    // A fixed resolution, so nothing in the file depends on the machine.
    out.setDotsPerMeterX(3780);
    out.setDotsPerMeterY(3780);
    return out;
}
