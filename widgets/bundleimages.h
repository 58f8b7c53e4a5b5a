#pragma once

// The bundle's images, shared through Qt's pixmap cache.

#include <QPixmap>

class QString;

// The image at a bundle path (":/img/..."), shared through Qt's pixmap cache:
// decoded on the first call while the cache holds it. A null pixmap for a
// path that holds no image.
QPixmap bundlePixmap(const QString &path);
