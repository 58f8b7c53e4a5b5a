#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

// One row of the profile list: an icon and a caption, NiceList::rowWidth x
// row height. A profile row holds a six-string record; the new-profile row
// holds its caption alone. The row paints nothing itself, so the list's
// action icons show through its right end.
class NiceListItem : public QWidget
{
    Q_OBJECT
public:
    NiceListItem(const QStringList &info, QWidget *parent);

    void setInfo(const QStringList &info);
    // Rebuilds the caption, shortened to the list's current width; a hovered
    // row leaves room for the two action icons.
    void updateText(bool hovered);
    const QStringList &info() const { return mInfo; }
    // Gives the row and its labels the fonts of model's.
    void takeFontsOf(const NiceListItem &model);

    QSize sizeHint() const override;

signals:
    void onHoverChanged(bool hovered);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int listWidth() const;

    QLabel *mIconLabel;
    QLabel *mTextLabel;
    QStringList mInfo;
    // The caption was last shortened for the hovered look.
    bool mHovered = false;
};
