#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

// The frameless base of every dialog of the program: an orange title bar of
// its own, a grey outline, the top-right corner cut off, dragged by the title
// bar and placed in the middle of the primary screen. It adds no signals or
// slots, so it has no meta-object of its own.
class NiceWindow : public QDialog
{
public:
    NiceWindow(const QString &title, QWidget *parent = nullptr);
    ~NiceWindow() override;

    // Cuts the corner off the window and centres it; called after setupUi
    // and on every resize.
    void updateMask();
    void centerOnScreen();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString mTitle;
    // Press position while dragging; (0, 0) when no drag is under way.
    QPoint mDragPos;
};
