#pragma once

// The bundle's images are decoded when they are first shown and shared
// through Qt's pixmap cache after that. An icon made of a bundle picture's
// file (a style sheet's "image" rule makes one) keeps only what it has drawn:
// its picture is decoded when first drawn, at the size drawn, with the pixels
// Qt's own icon engine gives.

#include <QPixmap>

class QLabel;
class QString;
class QWidget;

// The image at a bundle path (":/img/..."), shared through Qt's pixmap cache:
// decoded on the first call while the cache holds it. A null pixmap for a
// path that holds no image.
QPixmap bundlePixmap(const QString &path);

// Style sheets that wait for their widget's first show. Qt's style-sheet
// engine decodes the image of every state a widget's style sheet names as
// soon as it polishes the widget, so the look of a widget hidden at start
// (a page not shown, the side panel's arrows) would be decoded at start.
// Every widget under root (root included) with the dynamic property
// "shownStyleSheet" gets that text as its style sheet when it is first shown,
// at once when it is visible already. The property is read and cleared here.
void setStyleSheetsWhenShown(QWidget *root);

// Puts the label's pixmap from the bundle in when the label is first shown,
// at once when it is visible; a later call before the show replaces the path.
void setPixmapWhenShown(QLabel *label, const QString &path);

// For a label that scales its contents: when it is shown, and again when it
// is resized, puts in the bundle image already scaled the way the label
// would scale it, so the full-size picture is not kept after the first show.
void setScaledPixmapWhenShown(QLabel *label, const QString &path);

// The bundle image at path as a label that scales its contents shows it at
// size (in device pixels).
QPixmap bundlePixmapScaled(const QString &path, const QSize &size);
