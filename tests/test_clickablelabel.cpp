// Clickable labels: their four signals, and the blink of the animated one.
#include "widgets/clickablelabel.h"

#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

// A parent that counts what reaches it from its children.
class Recorder : public QWidget
{
public:
    int keys = 0;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++presses; }
};

const QString blinkSheet = QStringLiteral("QLabel { background-color: rgb(255, 0, 0); }\n"
                                          "QLabel:hover { background-color: rgb(0, 0, 255); }");

// True when the label shows its hover look (the :hover rule's colour).
bool hoverLookOn(QWidget *label)
{
    const QImage image = label->grab().toImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c == QColor(0, 0, 255);
}

QTimer *blinkTimer(QObject *label)
{
    return label->findChild<QTimer *>();
}

// One tick of the running blink timer, through its own timeout signal.
void tick(QObject *label)
{
    QTimer *timer = blinkTimer(label);
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

} // namespace

class TestClickableLabel : public QObject
{
    Q_OBJECT

private:
    Recorder *mParent = nullptr;
    ClickableLabel *mLabel = nullptr;

    // An animated label beside the plain one, red normally and blue hovered.
    ClickableLabelAnimated *blinkingLabel()
    {
        auto *label = new ClickableLabelAnimated(mParent);
        label->setGeometry(110, 20, 40, 40);
        label->setStyleSheet(blinkSheet);
        label->show();
        return label;
    }

private slots:
    void init()
    {
        mParent = new Recorder;
        mParent->setGeometry(100, 100, 200, 100);
        mLabel = new ClickableLabel(mParent);
        mLabel->setGeometry(20, 20, 80, 30);
        mLabel->setText(QStringLiteral("label"));
        mLabel->setFocusPolicy(Qt::StrongFocus);
        mParent->show();
        QVERIFY(QTest::qWaitForWindowExposed(mParent));
        QCursor::setPos(0, 0);
    }

    void cleanup()
    {
        delete mParent;
        mParent = nullptr;
        mLabel = nullptr;
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("returnPressed");
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Enter without keypad flag") << int(Qt::Key_Enter) << 0 << 1;
        QTest::newRow("main Enter") << int(Qt::Key_Return) << 0 << 0;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << 0;
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << 0;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, returnPressed);
        mParent->activateWindow();
        mLabel->setFocus();
        QTRY_VERIFY(mLabel->hasFocus());
        QSignalSpy spy(mLabel, SIGNAL(returnPressed()));
        QSignalSpy clicks(mLabel, SIGNAL(clicked()));
        // Through the window, so that the focus decides who gets the key.
        QTest::keyClick(mParent->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spy.count(), returnPressed);
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(mParent->keys, 0);
    }

    void buttons_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }

    void buttons()
    {
        QFETCH(int, button);
        QSignalSpy spy(mLabel, SIGNAL(clicked()));
        QTest::mouseClick(mParent->windowHandle(), Qt::MouseButton(button), Qt::NoModifier,
                          mLabel->geometry().center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(mParent->presses, 0);
        // A press beside the label is the parent's.
        QTest::mouseClick(mParent->windowHandle(), Qt::MouseButton(button), Qt::NoModifier,
                          QPoint(150, 80));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(mParent->presses, 1);
    }

    void doubleClickGivesTwoClicks()
    {
        QSignalSpy spy(mLabel, SIGNAL(clicked()));
        const QPoint at(10, 10);
        QTest::mousePress(mLabel, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(mLabel, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(mLabel, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(mLabel, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(mParent->presses, 0);
    }

    void enterAndLeave()
    {
        QSignalSpy in(mLabel, SIGNAL(mouseIn()));
        QSignalSpy out(mLabel, SIGNAL(mouseOut()));
        QCursor::setPos(mLabel->mapToGlobal(QPoint(40, 15)));
        QTRY_COMPARE(in.count(), 1);
        QCOMPARE(out.count(), 0);
        QCursor::setPos(mParent->mapToGlobal(QPoint(150, 80)));
        QTRY_COMPARE(out.count(), 1);
        QCOMPARE(in.count(), 1);
    }

    void animatedIsAClickableLabel()
    {
        ClickableLabelAnimated label(mParent);
        QCOMPARE(label.metaObject()->className(), "ClickableLabelAnimated");
        QCOMPARE(label.metaObject()->superClass(), &ClickableLabel::staticMetaObject);
        QVERIFY(qobject_cast<ClickableLabel *>(&label));
        QVERIFY(!blinkTimer(&label));
    }

    // duration N: N + 1 ticks, the look on before the even ones, off at the end.
    void blinkTimeline_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("ticks");
        QTest::newRow("7") << 7 << 8;
        QTest::newRow("2") << 2 << 3;
        QTest::newRow("1") << 1 << 2;
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("negative") << -3 << 1;
    }

    void blinkTimeline()
    {
        QFETCH(int, duration);
        QFETCH(int, ticks);
        ClickableLabelAnimated *label = blinkingLabel();
        QVERIFY(!hoverLookOn(label));

        label->playHoveredAnim(duration);
        QPointer<QTimer> timer = blinkTimer(label);
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 500);
        QVERIFY(!timer->isSingleShot());
        QVERIFY(timer->isActive());
        QVERIFY(hoverLookOn(label));

        for (int k = 1; k < ticks; ++k) {
            tick(label);
            QCOMPARE(hoverLookOn(label), k % 2 == 0);
            QCOMPARE(blinkTimer(label), timer.data());
        }
        tick(label);
        QVERIFY(!hoverLookOn(label));
        QVERIFY(!timer->isActive());
        QTRY_VERIFY(timer.isNull());
        QVERIFY(!blinkTimer(label));

        // A later blink makes a fresh timer.
        label->playHoveredAnim(1);
        QVERIFY(blinkTimer(label));
        QVERIFY(blinkTimer(label)->isActive());
        QVERIFY(hoverLookOn(label));
    }

    void newCallRestartsCountAndPeriod()
    {
        ClickableLabelAnimated *label = blinkingLabel();
        label->playHoveredAnim(7);
        QTimer *timer = blinkTimer(label);
        for (int k = 0; k < 5; ++k)
            tick(label);
        QVERIFY(!hoverLookOn(label));
        // Polled, not slept: on a busy machine a long sleep lets a real tick
        // start the period again.
        QTRY_VERIFY(timer->remainingTime() < 300);

        // No event runs from the poll to the reading below. The old period had
        // less than 300 ms left at the poll and has that less the time taken
        // since; a new one has 500 ms less the time taken (and a coarse
        // timer's 5 %). The reading plus the time taken tells them apart; a
        // stall in between only adds to it, so it never fails a new period.
        QElapsedTimer clock;
        clock.start();
        label->playHoveredAnim(7);
        const int remaining = timer->remainingTime();
        const qint64 taken = clock.elapsed();
        QCOMPARE(blinkTimer(label), timer);
        QVERIFY(timer->isActive());
        QVERIFY2(remaining + taken >= 400,
                 qPrintable(QStringLiteral("%1 ms left after %2 ms").arg(remaining).arg(taken)));
        QVERIFY(hoverLookOn(label));
        // The full count again: seven ticks still blinking, the eighth ends it.
        for (int k = 1; k <= 7; ++k) {
            tick(label);
            QCOMPARE(hoverLookOn(label), k % 2 == 0);
        }
        QVERIFY(timer->isActive());
        tick(label);
        QVERIFY(!timer->isActive());
        QVERIFY(!hoverLookOn(label));
    }

    // The real timer: duration 2 gives three ticks 500 ms apart.
    void realTicks()
    {
        ClickableLabelAnimated *label = blinkingLabel();
        QElapsedTimer clock;
        clock.start();
        label->playHoveredAnim(2);
        QPointer<QTimer> timer = blinkTimer(label);
        QList<bool> looks;
        QList<qint64> times;
        // Connected after the label's own slot, so it sees the look after each tick.
        connect(timer, &QTimer::timeout, this, [&] {
            looks << hoverLookOn(label);
            times << clock.elapsed();
        });
        QTRY_VERIFY_WITH_TIMEOUT(timer.isNull(), 30000);
        QCOMPARE(looks, (QList<bool>{false, true, false}));
        // A busy machine only delays ticks, and the next one keeps its own
        // schedule (so two ticks may come closer than 500 ms): tick k comes no
        // earlier than k half-seconds, less a coarse timer's slack.
        for (int k = 0; k < times.size(); ++k)
            QVERIFY2(times.at(k) >= (k + 1) * 450, qPrintable(QString::number(times.at(k))));
        QVERIFY(!hoverLookOn(label));
    }

    void mouseOverKeepsHoverLook()
    {
        ClickableLabelAnimated *label = blinkingLabel();
        QCursor::setPos(label->mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(label->underMouse());
        label->playHoveredAnim(3);
        for (int k = 0; k < 4; ++k) {
            QVERIFY(hoverLookOn(label));
            tick(label);
        }
        QVERIFY(!blinkTimer(label) || !blinkTimer(label)->isActive());
        QVERIFY(hoverLookOn(label));
        QCursor::setPos(0, 0);
        QTRY_VERIFY(!label->underMouse());
        QVERIFY(!hoverLookOn(label));
    }

    // Only the style sheet's look is painted, never the text or pixmap.
    void animatedPaintsNoText()
    {
        const QString sheet = QStringLiteral("QLabel { background-color: white; color: black; }");
        QFont big;
        big.setPixelSize(30);
        ClickableLabel plain(mParent);
        ClickableLabelAnimated animated(mParent);
        for (ClickableLabel *label : {&plain, static_cast<ClickableLabel *>(&animated)}) {
            label->setGeometry(0, 0, 120, 40);
            label->setFont(big);
            label->setText(QStringLiteral("WWWW"));
            label->setStyleSheet(sheet);
            label->show();
        }
        auto darkPixels = [](QWidget *w) {
            const QImage image = w->grab().toImage();
            int dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128;
            return dark;
        };
        QVERIFY(darkPixels(&plain) > 0);
        QCOMPARE(darkPixels(&animated), 0);
    }
};

QTEST_MAIN(TestClickableLabel)
#include "test_clickablelabel.moc"
