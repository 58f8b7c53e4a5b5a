#include "widgets/bundleimages.h"

#include <QString>

QPixmap bundlePixmap(const QString &path)
{
    // Loading a file goes through Qt's pixmap cache: a path is decoded once
    // while the cache holds it. Naming the format spares the probe of every
    // image plug-in.
    return QPixmap(path, path.endsWith(QLatin1String(".png")) ? "PNG" : nullptr);
}
