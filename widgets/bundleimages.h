#pragma once

// The bundle's images are decoded when they are first shown and shared after
// that; every image the program shows itself comes through bundlePixmap.

#include <QPixmap>

class QLabel;
class QString;
class QWidget;

// The image at a bundle path (":/img/..."): decoded on the first call, taken
// from the pixmap cache after that. A null pixmap for a path that holds no
// image.
QPixmap bundlePixmap(const QString &path);

// How many images bundlePixmap has decoded in this process.
int bundleDecodeCount();

// Looks that wait for their first use. Qt's style-sheet engine decodes the
// image of every state a widget's style sheet names as soon as it polishes the
// widget, so a hover image or a page's background would be decoded at start.
// For every widget under root (root included) with one of these dynamic
// properties:
// - "shownStyleSheet": becomes the widget's style sheet when it is first shown;
// - "hoverStyleSheet": becomes the widget's style sheet when the mouse first
//   enters or presses it, or useHoverLook is called.
// A style sheet that other code sets meanwhile wins: the waiting one is then
// dropped.
void deferStateLooks(QWidget *root);

// Puts the label's pixmap from the bundle in when the label is first shown.
void setPixmapWhenShown(QLabel *label, const QString &path);

// For a label that scales its contents: when it is shown, and again when it
// is resized, puts in the bundle image already scaled the way the label
// would scale it, so the full-size picture is not kept after the first show.
void setScaledPixmapWhenShown(QLabel *label, const QString &path);

// The bundle image at path as a label that scales its contents shows it at
// size (in device pixels).
QPixmap bundlePixmapScaled(const QString &path, const QSize &size);

// Puts in a waiting "hoverStyleSheet" now, for a hover look that is shown
// without the mouse (a blink).
void useHoverLook(QWidget *widget);
