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
    // captionWidth is the list width the caption is shortened to; -1 takes
    // the list's width now (a row made later for a record added earlier
    // gets the caption it would have got then).
    NiceListItem(const QStringList &info, QWidget *parent, int captionWidth = -1);

    void setInfo(const QStringList &info);
    // Rebuilds the caption, shortened to the list's current width; a hovered
    // row leaves room for the two action icons.
    void updateText(bool hovered);
    const QStringList &info() const { return mInfo; }

    QSize sizeHint() const override;

signals:
    void onHoverChanged(bool hovered);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setInfo(const QStringList &info, int captionWidth);
    void updateCaption(bool hovered, int width);
    int listWidth() const;

    QLabel *mIconLabel;
    QLabel *mTextLabel;
    QStringList mInfo;
};
