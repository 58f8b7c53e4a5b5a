#pragma once

#include <QString>

class QWidget;

// The file dialogs of the profile export and import: the system's dialog with
// a caption and nothing else (no start folder, no filter, no options). Tests
// answer the next question through setNextFileNameForTests instead.
namespace FileDialog {

// The chosen file, or an empty string when the dialog was cancelled.
QString getSaveFileName(QWidget *parent, const QString &caption);
QString getOpenFileName(QWidget *parent, const QString &caption);

// The next call of either function returns name without showing a dialog and
// records its caption; an empty name answers like a cancelled dialog.
void setNextFileNameForTests(const QString &name);

// The caption of the last question answered through the seam.
QString lastCaptionForTests();

} // namespace FileDialog
