/*
 * Shows the link groups of one of three connection kinds as a vertical list. addGroup stores
 * names, titles and URLs per kind, and buildLinks turns the shown kind's groups into header rows
 * and clickable link rows. Every label it creates is kept in mWidgets so that clearWidgets can
 * delete them with the layout, and mLinkUrls maps each link label to its URL for linkClicked.
 * Hovering a link swaps its buddy tick image, and mHoveredLabel remembers which tick to restore.
 */
#include "mainwindow/groupswidget.h"

#include "widgets/clickablelabel.h"
#include "widgets/urlopener.h"

#include <QBoxLayout>
#include <QDebug>
#include <QPixmap>

namespace {
const int kindCount = 3;
const char tickImage[] = ":/img/Galka.png";
const char tickHoverImage[] = ":/img/Galka.hover.png";
const char linkStyle[] = "QLabel { font:Verdana; font-weight:600; color: #000000; }"
                         "QLabel:hover { font:Verdana; font-weight:600; color: #ef7f1a; }";
} // namespace

GroupsWidget::GroupsWidget(QWidget *parent)
    : QWidget(parent), mGroupNames(kindCount), mGroupItems(kindCount), mGroupUrls(kindCount)
{
    setLayout(new QVBoxLayout);
}

void GroupsWidget::addGroup(int kind, const QString &name, const QStringList &titles,
                            const QStringList &urls)
{
    // Kinds outside 0 to 2 are ignored; a group added to the shown kind appears only after the
    // list is rebuilt.
    if (kind < 0 || kind >= kindCount)
        return;
    // The three lists grow together, so group g keeps its name, titles and URLs at index g.
    mGroupNames[kind].append(name);
    mGroupItems[kind].append(titles);
    mGroupUrls[kind].append(urls);
}

void GroupsWidget::clearWidgets()
{
    // Restores the hovered tick while its label still exists, since unhoverPrev reads the label's
    // buddy.
    unhoverPrev();
    // Deleting the layout removes its rows and spacer but not the labels, which are deleted next
    // from mWidgets.
    delete layout();
    for (QWidget *widget : qAsConst(mWidgets))
        delete widget;
    mWidgets.clear();
    // buildLinks casts layout() to QVBoxLayout, so a new one must be in place.
    setLayout(new QVBoxLayout);
    mLinkUrls.clear();
}

void GroupsWidget::connTypeChanged(int index)
{
    // Choosing the shown kind again keeps its rows and hover state.
    if (index == mConnType || index < 0 || index >= kindCount)
        return;
    mConnType = index;
    clearWidgets();
    buildLinks(index);
}

void GroupsWidget::reCreate()
{
    // Rows are appended to whatever the layout already holds; nothing is cleared here.
    buildLinks(mConnType);
}

void GroupsWidget::buildLinks(int kind)
{
    for (int g = 0; g < mGroupNames.at(kind).size(); ++g) {
        addHeaderRow(g, mGroupNames.at(kind).at(g));
        const QStringList &titles = mGroupItems.at(kind).at(g);
        const QStringList &urls = mGroupUrls.at(kind).at(g);
        // urls.value(j) gives an empty URL when a group has fewer URLs than titles, and
        // linkClicked then opens nothing.
        for (int j = 0; j < titles.size(); ++j)
            addLinkRow(titles.at(j), urls.value(j));
    }
    static_cast<QVBoxLayout *>(layout())->addItem(
        new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    update();
}

void GroupsWidget::addHeaderRow(int group, const QString &title)
{
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel;
    mWidgets.append(icon);
    // Icons follow the group's position within its kind: the first group uses icon.group.1.png.
    icon->setPixmap(QPixmap(QStringLiteral(":/img/icon.group.%1.png").arg(group + 1)));
    icon->setFixedSize(30, 30);
    icon->setScaledContents(true);
    row->addWidget(icon);

    auto *name = new QLabel(title);
    name->setStyleSheet(QStringLiteral("font-weight:600; color:#ef7f1a;"));
    name->setFont(QFont(QStringLiteral("Verdana"), 10));
    // A long title wraps like the links instead of widening the list past
    // the panel.
    name->setWordWrap(true);
    mWidgets.append(name);
    row->addWidget(name);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void GroupsWidget::addLinkRow(const QString &title, const QString &url)
{
    auto *row = new QHBoxLayout;
    auto *tick = new QLabel;
    mWidgets.append(tick);
    tick->setPixmap(QPixmap(QLatin1String(tickImage)));
    tick->setFixedSize(10, 15);
    tick->setScaledContents(true);
    row->addWidget(tick);

    auto *link = new ClickableLabel;
    mWidgets.append(link);
    link->setFont(QFont(QStringLiteral("Verdana"), 8));
    // The tick becomes the link's buddy, so the hover slots find its image from the label alone.
    link->setBuddy(tick);
    link->setText(title);
    link->setWordWrap(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setTextFormat(Qt::RichText);
    link->setStyleSheet(QLatin1String(linkStyle));
    mLinkUrls[link] = url;
    connect(link, SIGNAL(clicked()), this, SLOT(linkClicked()));
    connect(link, SIGNAL(mouseIn()), this, SLOT(linkHover()));
    connect(link, SIGNAL(mouseOut()), this, SLOT(linkUnHover()));
    row->addWidget(link);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void GroupsWidget::unhoverPrev()
{
    if (!mHoveredLabel)
        return;
    if (auto *tick = qobject_cast<QLabel *>(mHoveredLabel->buddy())) {
        qDebug() << "unhover prev 2";
        tick->setPixmap(QPixmap(QLatin1String(tickImage)));
    }
    mHoveredLabel = nullptr;
}

void GroupsWidget::linkHover()
{
    qDebug() << "GroupsWidget::linkHover";
    auto *label = qobject_cast<ClickableLabel *>(sender());
    if (!label) {
        unhoverPrev();
        return;
    }
    if (label == mHoveredLabel) {
        qDebug() << "lab == mHoveredLabel";
        return;
    }
    unhoverPrev();
    mHoveredLabel = label;
    auto *tick = qobject_cast<QLabel *>(label->buddy());
    if (tick)
        tick->setPixmap(QPixmap(QLatin1String(tickHoverImage)));
    else
        unhoverPrev();
}

void GroupsWidget::linkUnHover()
{
    qDebug() << "GroupsWidget::linkUnHover";
    unhoverPrev();
}

void GroupsWidget::linkClicked()
{
    qDebug() << "GroupsWidget::linkClicked";
    auto *label = qobject_cast<ClickableLabel *>(sender());
    if (!label)
        return;
    const QString address = mLinkUrls[label];
    // Only web and mail addresses from the configuration reach the system.
    if (!address.isEmpty())
        openExternalUrl(address);
}
