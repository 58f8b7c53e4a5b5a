#pragma once

#include <QPainterPath>
#include <QPolygon>
#include <QStringList>
#include <QVector>
#include <QWidget>

class MainForm;

// The strip's outline for a width and a number of tabs: the top-right corner,
// down the left edge with a notch at every boundary between two tabs, and a
// last point below the last tab towards the right edge.
QPolygon tabStripOutline(int width, int tabCount);

// The filled area of the current tab.
QPolygon currentTabArea(int width, int current);

// The slanted separators at the tab boundaries: those at or above the current
// tab's top rise to the right edge, those below it fall to it.
QVector<QLine> tabSeparators(int width, int tabCount, int current);

// The hand-painted vertical tab strip along the main window's left edge. A
// tab's index is the connection kind and the page of the main window.
class TabsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TabsWidget(MainForm *parent);

    // Selects a valid tab and reports it, also when it is already current;
    // any other index is only logged.
    void setCurrentIndex(int index);

    int mCurrentIndex;

signals:
    void currentIndexChanged(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildShape();
    void drawTabText(QPainter *painter, int index);

    QPainterPath mShapePath;
    int mTopOffset = 0;
    int mTabPitch = 0;
    int mSlant = 0;
    QStringList mCaptions;

public:
    // The outline's corner points in path order, taken into the window's mask.
    QPolygon mShapePoints;
};
