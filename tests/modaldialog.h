#pragma once

// Drives a modal dialog for real: exec() runs, and once the dialog is up and
// active the test's steps act on it through its own buttons and keys.
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <functional>

// Runs exec() and, once the dialog is active, the steps on it. A dialog that
// the steps leave open is closed with -1, so a wrong key cannot hang the test.
inline int runModal(QDialog &dialog, const std::function<void()> &steps)
{
    QTimer::singleShot(0, &dialog, [&] {
        dialog.activateWindow();
        if (QTest::qWaitForWindowActive(&dialog))
            steps();
        QTimer::singleShot(0, &dialog, [&] {
            if (dialog.isVisible())
                dialog.done(-1);
        });
    });
    return dialog.exec();
}
