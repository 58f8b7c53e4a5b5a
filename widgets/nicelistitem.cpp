#include "widgets/nicelistitem.h"

#include "core/globals.h"
#include "widgets/nicelist.h"

#include <QDebug>
#include <QEvent>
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

const QString &transparentSheet()
{
    static const QString sheet = QStringLiteral("background-color:transparent;");
    return sheet;
}

QString rowIcon(const QStringList &info)
{
    if (info.size() == 1)
        return QStringLiteral(":/img/icon.add.png");
    if (info.value(1) == QLatin1String("1"))
        return QStringLiteral(":/img/icon.srv.png");
    return QStringLiteral(":/img/icon.conntype.png");
}

} // namespace

NiceListItem::NiceListItem(const QStringList &info, QWidget *parent)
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
    mIconLabel->setStyleSheet(transparentSheet());
    mTextLabel->setStyleSheet(transparentSheet());
    setInfo(info);
}

void NiceListItem::setInfo(const QStringList &info)
{
    mInfo = info;
    updateText(false);
    // QPixmap's own cache holds each picture once for all rows.
    mIconLabel->setPixmap(QPixmap(rowIcon(info)));
}

void NiceListItem::takeFontsOf(const NiceListItem &model)
{
    setFont(model.font());
    mIconLabel->setFont(model.mIconLabel->font());
    mTextLabel->setFont(model.mTextLabel->font());
}

int NiceListItem::listWidth() const
{
    return parentWidget() ? parentWidget()->width() : width();
}

void NiceListItem::updateText(bool hovered)
{
    mHovered = hovered;
    const int width = listWidth();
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
    const QLatin1String ellipsis("...");
    if (hovered) {
        if (shorten(caption, metrics, 3 * L + 10, width))
            caption = caption.trimmed() + ellipsis;
    } else if (metrics.horizontalAdvance(caption) + L > width) {
        shorten(caption, metrics, L + 10, width);
        caption = caption.trimmed() + ellipsis;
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

void NiceListItem::changeEvent(QEvent *event)
{
    // The caption is measured in the row's font: when the window's font
    // scaling reaches a row made before it, the caption is measured again,
    // so that it is shortened as a row made after it is.
    if (event->type() == QEvent::FontChange)
        updateText(mHovered);
    QWidget::changeEvent(event);
}
