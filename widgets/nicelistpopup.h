#pragma once

#include <QPixmap>
#include <QWidget>

class NiceList;

// The half-transparent picture of a profile row being dragged. As Qt's active
// popup it receives the release that ends the drag.
class NiceListPopup : public QWidget
{
    Q_OBJECT
public:
    explicit NiceListPopup(NiceList *parent);

    void setPixmap(const QPixmap &pixmap) { mPixmap = pixmap; }
    const QPixmap &pixmap() const { return mPixmap; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Qt closes a popup on Escape, on a press outside it and when the
    // application loses the focus: the drag then ends without a move.
    void closeEvent(QCloseEvent *event) override;

private:
    QPixmap mPixmap;
};
