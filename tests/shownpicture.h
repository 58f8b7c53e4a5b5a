#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>

// Pictures are compared premultiplied, the way a pixmap holds them: turning premultiplied
// pixels back into straight colour takes a vectorised path whose rounding differs from one
// processor make to another, so a straight comparison passes on some machines only.
inline QImage premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The bundle picture at resource as a label shows it.
inline QImage bundleImage(const QString &resource)
{
    return premultiplied(QImage(resource));
}

inline QImage shownImage(const QLabel *label)
{
    return premultiplied(label->pixmap(Qt::ReturnByValue).toImage());
}

// Whether label shows the bundle picture at resource.
inline bool showsPicture(const QLabel *label, const QString &resource)
{
    const QImage expected = bundleImage(resource);
    return !expected.isNull() && shownImage(label) == expected;
}
