#pragma once

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVector>
#include <QWidget>

class ClickableLabel;

// The side panel's list of web links. It keeps the link groups of all three
// connection kinds and builds the rows of one kind at a time: per group a
// header (numbered icon, orange title), then a row per link (tick, link text).
class GroupsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GroupsWidget(QWidget *parent = nullptr);

    // Stores one group of `kind` (0..2); nothing is built here. `urls` runs
    // parallel to `titles`.
    void addGroup(int kind, const QString &name, const QStringList &titles,
                  const QStringList &urls);
    // Removes the built rows; the stored groups stay for the next build.
    void clearWidgets();
    // Gives the hovered link's tick its normal image back.
    void unhoverPrev();
    // The connection kind whose links are built.
    int connType() const { return mConnType; }

public slots:
    // Builds kind `index` unless it is the kind already built.
    void connTypeChanged(int index);
    // Builds the rows of the current kind onto what is there; callers clear first.
    void reCreate();

private slots:
    void linkClicked();
    void linkHover();
    void linkUnHover();

private:
    void buildLinks(int kind);
    void addHeaderRow(int group, const QString &title);
    void addLinkRow(const QString &title, const QString &url);

    ClickableLabel *mHoveredLabel = nullptr;
    QMap<ClickableLabel *, QString> mLinkUrls;
    int mConnType = 0;
    QVector<QStringList> mGroupNames;
    QVector<QList<QStringList>> mGroupItems;
    QVector<QList<QStringList>> mGroupUrls;
    QVector<QWidget *> mWidgets;
};
