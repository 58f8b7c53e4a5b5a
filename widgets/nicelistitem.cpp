#include "widgets/nicelistitem.h"

#include "widgets/bundleimages.h"
#include "core/globals.h"
#include "widgets/nicelist.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {
constexpr int L = UiMetrics::listRowHeight;

// Drops characters from the end until the caption plus margin fits into
// width; an empty caption ends the loop even when it still does not fit.
// Returns whether anything was dropped.
bool shorten(QString &caption, const QFontMetrics &metrics, int margin, int width)
{
    bool dropped = false;
    for (;;) {
        const int t = metrics.horizontalAdvance(caption) + margin;
        qDebug() << caption << width << t;
        if (t <= width || caption.isEmpty())
            break;
        caption.chop(1);
        dropped = true;
    }
    return dropped;
}

} // namespace

NiceListItem::NiceListItem(const QStringList &info, QWidget *parent, int captionWidth)
    : QWidget(parent), mIconLabel(new QLabel(this)), mTextLabel(new QLabel(this))
{
    mIconLabel->setFixedSize(L, L);
    mIconLabel->setScaledContents(true);
    mTextLabel->setFixedHeight(L);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mIconLabel);
    layout->addWidget(mTextLabel);
    setLayout(layout);
    // The labels are the row's children from the start and get their sheets
    // only inside the row: a sheet on a label without a parent makes a style
    // object of its own, which the move into the row replaces and polishes
    // again, twice the work for every row of a long list.
    mIconLabel->setStyleSheet(QStringLiteral("background-color:transparent;"));
    mTextLabel->setStyleSheet(QStringLiteral("background-color:transparent;"));
    setInfo(info, captionWidth);
}

void NiceListItem::setInfo(const QStringList &info)
{
    setInfo(info, listWidth());
}

void NiceListItem::setInfo(const QStringList &info, int captionWidth)
{
    mInfo = info;
    updateCaption(false, captionWidth < 0 ? listWidth() : captionWidth);
    QString icon;
    if (info.size() == 1)
        icon = QStringLiteral(":/img/icon.add.png");
    else if (info.value(1) == QLatin1String("1"))
        icon = QStringLiteral(":/img/icon.srv.png");
    else
        icon = QStringLiteral(":/img/icon.conntype.png");
    setPixmapWhenShown(mIconLabel, icon);
}

int NiceListItem::listWidth() const
{
    return parentWidget() ? parentWidget()->width() : width();
}

void NiceListItem::updateText(bool hovered)
{
    updateCaption(hovered, listWidth());
}

void NiceListItem::updateCaption(bool hovered, int width)
{
    QString caption;
    if (mInfo.size() == 1) {
        caption = mInfo.at(0);
    } else {
        // value() keeps a short record from being read past its end.
        QString name = mInfo.value(0);
        if (name.isEmpty())
            name = QStringLiteral("%1@%2").arg(mInfo.value(4), mInfo.value(3));
        const QString prefix =
            mInfo.value(1) == QLatin1String("0") ? QStringLiteral("1C") : QStringLiteral("SRV");
        caption = QStringLiteral("%1 %2").arg(prefix, name);
    }
    setToolTip(caption);

    const QFontMetrics metrics(font());
    if (hovered) {
        if (shorten(caption, metrics, 3 * L + 10, width))
            caption = caption.trimmed() + QStringLiteral("...");
    } else if (metrics.horizontalAdvance(caption) + L > width) {
        shorten(caption, metrics, L + 10, width);
        caption = caption.trimmed() + QStringLiteral("...");
    }
    mTextLabel->setText(caption);
}

QSize NiceListItem::sizeHint() const
{
    return QSize(NiceList::rowWidth, L);
}

void NiceListItem::enterEvent(QEvent *)
{
    emit onHoverChanged(true);
}

void NiceListItem::leaveEvent(QEvent *)
{
    emit onHoverChanged(false);
}
