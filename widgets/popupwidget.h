#pragma once

#include <QStringList>
#include <QWidget>

// The small chooser that drops down below its anchor label to pick the 1C
// tariff: one image row per key, each as large as the anchor, with a caption.
// A press on a row closes it and reports the row.
class PopUpWidget : public QWidget
{
    Q_OBJECT
public:
    // Sized for two rows; caption i goes with image key i.
    PopUpWidget(QWidget *anchor, const QStringList &imageKeys, const QStringList &captions);

    QSize sizeHint() const override;

signals:
    void connTypeChanged(int row);

public slots:
    // Opens the chooser below its anchor, or closes it when it is open.
    void triggerClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int mRowWidth;
    int mRowHeight;
};
