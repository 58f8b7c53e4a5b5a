#pragma once

#include <QScrollArea>

// A scroll area that scrolls only vertically, stays wide enough for its
// content, tells when its scroll bar appears or goes, and can be scrolled one
// step from outside (the side panel's arrow labels).
class VerticalScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit VerticalScrollArea(QWidget *parent = nullptr);

    // The base class watches both scroll bars and the content widget.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void scrollBarShow(bool shown);

public slots:
    void doUp();
    void doDown();
};
