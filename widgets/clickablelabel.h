#pragma once

#include <QLabel>

class QTimer;

// The program's standard clickable image or text: presses, the mouse entering
// and leaving, and the keypad Enter key become signals. Presses and key presses
// are kept here, so a click on a label never starts a drag of the window below.
class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget *parent = nullptr);

signals:
    void clicked();
    void mouseIn();
    void mouseOut();
    void returnPressed();

protected:
    // A double click reaches this too, through QWidget's double-click handler.
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// A clickable label that can blink its style-sheet hover look to draw the eye.
// It paints only its style-sheet look, never its text or pixmap.
class ClickableLabelAnimated : public ClickableLabel
{
    Q_OBJECT
public:
    explicit ClickableLabelAnimated(QWidget *parent = nullptr);

    // The blink's half-second step.
    static constexpr int blinkTickMs = 500;

public slots:
    // duration counts blinkTickMs ticks: N gives N + 1 ticks, the look on in the even ones.
    void playHoveredAnim(int duration);

private slots:
    void onTimer();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool mHovered = false;
    int mTicksLeft = 0;
    QTimer *mTimer = nullptr;
};
