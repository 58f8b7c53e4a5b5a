/*
 * Builds a drop-down of image rows below an anchor widget and turns a press on it into a row
 * number. Each row is a label as large as the anchor, whose images a style sheet swaps on hover;
 * triggerClick toggles the drop-down, and a press hides it and reports row 0 or 1.
 */
#include "widgets/popupwidget.h"

#include "widgets/lookhelpers.h"

#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int rowSpacing = 4;
} // namespace

PopUpWidget::PopUpWidget(QWidget *anchor, const QStringList &imageKeys, const QStringList &captions)
    : QWidget(anchor), mRowWidth(anchor->width()), mRowHeight(anchor->height())
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // No background of its own, and showing it leaves the focus where it was.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);

    const QFont rowFont(QStringLiteral("Verdana"), 9);
    for (int i = 0; i < imageKeys.size(); ++i) {
        auto *row = new QLabel;
        row->setFont(rowFont);
        // With right alignment the indent keeps the caption off the right edge: an anchor 105 wide
        // gives int(105 / 5.25) = 20 pixels.
        row->setIndent(int(mRowWidth / 5.25));
        row->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->setFixedSize(mRowWidth, mRowHeight);
        row->setText(captions.value(i));
        row->setStyleSheet(QStringLiteral("QLabel { border-image: url(:/img/%1.normal.png) } "
                                          "QLabel:hover { border-image: "
                                          "url(:/img/%1.hover.png); color: white; }")
                               .arg(imageKeys.at(i)));
        applyShadow(row);
        layout->addWidget(row);
    }
    setLayout(layout);
    // Fits two rows whatever the number of keys: rows 30 high give 72, two rows, the 4-pixel gap
    // and 8 to spare.
    setFixedSize(mRowWidth + 4, 2 * mRowHeight + 12);
    adjustSize();
    scaleFonts(this);
}

QSize PopUpWidget::sizeHint() const
{
    return QSize(mRowWidth + 4, 2 * mRowHeight + 12);
}

void PopUpWidget::triggerClick()
{
    if (isVisible()) {
        hide();
        return;
    }
    const QWidget *anchor = parentWidget();
    const QPoint bottomRight =
        anchor->mapToGlobal(QPoint(anchor->width() - 1, anchor->height() - 1));
    // One pixel left of the anchor's left edge, three below its bottom edge.
    move(bottomRight.x() - anchor->width(), bottomRight.y() + 4);
    show();
}

void PopUpWidget::mousePressEvent(QMouseEvent *event)
{
    // The row labels leave presses to us; the row is found by its band.
    const int y = event->pos().y();
    // Each band is a row and the gap below it: with rows 30 high, y 1 to 33 is row 0, 34 to 67 row
    // 1, and later bands report nothing.
    const int row = y / (mRowHeight + rowSpacing);
    // Any press closes the drop-down, even one outside both rows.
    hide();
    if (y > 0 && (row == 0 || row == 1))
        emit connTypeChanged(row);
}
