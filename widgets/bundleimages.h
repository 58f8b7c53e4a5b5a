#pragma once

// The bundle's images, shared through Qt's pixmap cache.

#include <QPixmap>

class QLabel;
class QString;

// The image at a bundle path (":/img/..."), shared through Qt's pixmap cache:
// decoded on the first call while the cache holds it. A null pixmap for a
// path that holds no image.
QPixmap bundlePixmap(const QString &path);

// Still used by the profile list's rows and the link groups, which set their
// pictures in code; goes once they set them at once.
// Puts the label's pixmap from the bundle in when the label is first shown,
// at once when it is visible; a later call before the show replaces the path.
void setPixmapWhenShown(QLabel *label, const QString &path);
