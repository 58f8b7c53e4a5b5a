// Font scaling against the screen DPI, and the dialog title that ignores it.
// CTest runs this once per DPI (QT_FONT_DPI), since the factor is read once
// per process; the tables hold the rows of every DPI and each run takes its own.
#include "widgets/lookhelpers.h"
#include "widgets/nicewindow.h"
#include "platform/screendpi.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

struct DpiCase
{
    int dpi;
    const char *debugLine;
    QVector<QPair<int, int>> sizes; // point size before, after one call
    QVector<int> tenTwice;          // 10 points after one call and after two
};

// 100 is what the offscreen platform reports without QT_FONT_DPI.
const QVector<DpiCase> dpiCases = {
    {96, "scale = 1", {{8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}}, {10, 10}},
    {100, "scale = 0.96", {{8, 8}, {10, 10}, {12, 12}, {13, 12}, {14, 13}}, {10, 10}},
    {120, "scale = 0.8", {{8, 6}, {9, 7}, {10, 8}, {11, 9}, {12, 10}}, {8, 6}},
    {144, "scale = 0.666667", {{8, 5}, {9, 6}, {10, 7}, {12, 8}}, {7, 5}},
    // An exact half goes up.
    {192, "scale = 0.5", {{9, 5}, {11, 6}, {8, 4}, {10, 5}}, {5, 3}},
};

int currentDpi()
{
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
}

const DpiCase *currentCase()
{
    for (const DpiCase &c : dpiCases) {
        if (c.dpi == currentDpi())
            return &c;
    }
    return nullptr;
}

QFont pointFont(int points)
{
    QFont font;
    font.setPointSize(points);
    return font;
}

// Columns of the image that hold the white title text within the title bar.
QPair<int, int> whiteSpan(const QImage &image)
{
    int left = image.width();
    int right = -1;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The bar's blue is 0x1a; only the text brings it up.
            if (qBlue(image.pixel(x, y)) > 0x80) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return {left, right};
}

int spanWidth(const QPair<int, int> &span)
{
    return span.second - span.first + 1;
}

// The white span of `text` drawn in `font` on a bare title bar.
QPair<int, int> titleSpan(const QString &text, const QFont &font, const QSize &size)
{
    // Laid out at the screen's DPI, as on the dialog.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(currentDpi() / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(QColor(0xef, 0x7f, 0x1a));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(9, 0, size.width(), 25), text,
                     QTextOption(Qt::AlignLeft | Qt::AlignVCenter));
    painter.end();
    return whiteSpan(image);
}

} // namespace

class TestScaleFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(currentCase(),
                 qPrintable(QStringLiteral("no table for %1 DPI").arg(currentDpi())));
    }

    void platformReportsScreenDpi()
    {
        const int expected = qEnvironmentVariableIsSet("QT_FONT_DPI")
                                 ? qEnvironmentVariableIntValue("QT_FONT_DPI")
                                 : 100;
        QCOMPARE(screenLogicalDpi(), expected);
    }

    void factor_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<float>("factor");
        QTest::newRow("96") << 96 << 1.0f;
        QTest::newRow("120") << 120 << 0.8f;
        QTest::newRow("144") << 144 << float(96.0 / 144.0);
        QTest::newRow("192") << 192 << 0.5f;
        // A system that reports no DPI leaves the fonts as they are.
        QTest::newRow("0") << 0 << 1.0f;
        QTest::newRow("negative") << -96 << 1.0f;
    }

    void factor()
    {
        QFETCH(int, dpi);
        QFETCH(float, factor);
        QCOMPARE(fontScaleFactor(dpi), factor);
    }

    void scalesWindowAndDescendants_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        const DpiCase *c = currentCase();
        if (!c)
            return;
        for (const auto &size : c->sizes) {
            QTest::addRow("%d dpi, %d pt", c->dpi, size.first) << size.first << size.second;
        }
    }

    void scalesWindowAndDescendants()
    {
        QFETCH(int, before);
        QFETCH(int, after);

        QWidget window;
        window.setFont(pointFont(before));
        auto *child = new QWidget(&window);
        child->setFont(pointFont(before));
        auto *grandChild = new QLabel(child);
        grandChild->setFont(pointFont(before));
        auto *pixelSized = new QLabel(child);
        QFont pixelFont;
        pixelFont.setPixelSize(11);
        pixelSized->setFont(pixelFont);

        QTest::ignoreMessage(QtDebugMsg, currentCase()->debugLine);
        scaleFonts(&window);

        QCOMPARE(window.font().pointSize(), after);
        QCOMPARE(child->font().pointSize(), after);
        QCOMPARE(grandChild->font().pointSize(), after);
        QCOMPARE(pixelSized->font().pixelSize(), 11);
        QCOMPARE(pixelSized->font().pointSize(), -1);
    }

    void everyCallMultipliesAgain()
    {
        QWidget window;
        window.setFont(pointFont(10));
        const QVector<int> expected = currentCase()->tenTwice;

        QTest::ignoreMessage(QtDebugMsg, currentCase()->debugLine);
        scaleFonts(&window);
        QCOMPARE(window.font().pointSize(), expected[0]);
        QTest::ignoreMessage(QtDebugMsg, currentCase()->debugLine);
        scaleFonts(&window);
        QCOMPARE(window.font().pointSize(), expected[1]);
    }

    void inheritedFontsScaledOnce()
    {
        // A form whose children mostly inherit: every text ends at the size of
        // one call, however deep it sits and whatever its ancestors set.
        QWidget window;
        window.setFont(pointFont(10));
        auto *inheriting = new QLabel(QStringLiteral("text"), &window);
        auto *button = new QPushButton(QStringLiteral("button"), &window);
        auto *inButton = new QLabel(QStringLiteral("in button"), button);
        auto *sheetLabel = new QLabel(QStringLiteral("sheet"), &window);
        sheetLabel->setStyleSheet(QStringLiteral("color: #ef7f1a;"));
        auto *familyOnly = new QWidget(&window);
        QFont family;
        family.setFamily(QStringLiteral("Verdana"));
        familyOnly->setFont(family);
        auto *underFamily = new QLabel(QStringLiteral("under family"), familyOnly);
        auto *own = new QWidget(&window);
        own->setFont(pointFont(10));
        auto *underOwn = new QLabel(QStringLiteral("under own"), own);
        const int once = currentCase()->tenTwice[0];

        QTest::ignoreMessage(QtDebugMsg, currentCase()->debugLine);
        scaleFonts(&window);

        const QList<QWidget *> widgets = {&window,    inheriting,  button, inButton, sheetLabel,
                                          familyOnly, underFamily, own,    underOwn};
        for (QWidget *widget : widgets) {
            QVERIFY2(widget->font().pointSize() == once,
                     qPrintable(QStringLiteral("%1: %2 pt")
                                    .arg(QLatin1String(widget->metaObject()->className()))
                                    .arg(widget->font().pointSize())));
        }
        // Fonts that follow the window stay inherited: a later change reaches them.
        QVERIFY(!inheriting->testAttribute(Qt::WA_SetFont));
        QVERIFY(!inButton->testAttribute(Qt::WA_SetFont));
        window.setFont(pointFont(20));
        QCOMPARE(inButton->font().pointSize(), 20);
    }

    void ownFontUnderScaledParent_data()
    {
        QTest::addColumn<int>("parentPoints");
        QTest::addColumn<int>("childPoints");
        QTest::newRow("smaller child") << 10 << 8;
        QTest::newRow("same size") << 10 << 10;
        QTest::newRow("larger child") << 9 << 12;
    }

    void ownFontUnderScaledParent()
    {
        QFETCH(int, parentPoints);
        QFETCH(int, childPoints);
        const float factor = fontScaleFactor(currentDpi());
        QWidget window;
        window.setFont(pointFont(parentPoints));
        auto *child = new QLabel(QStringLiteral("own"), &window);
        child->setFont(pointFont(childPoints));

        QTest::ignoreMessage(QtDebugMsg, currentCase()->debugLine);
        scaleFonts(&window);
        QCOMPARE(window.font().pointSize(), qRound(factor * float(parentPoints)));
        QCOMPARE(child->font().pointSize(), qRound(factor * float(childPoints)));
    }

    void childWindowsScaleThemselves()
    {
        // A dialog or panel parented to the window was scaled by its own
        // constructor; the window's call leaves it alone.
        QWidget window;
        window.setFont(pointFont(10));
        auto *panel = new QWidget(&window, Qt::Window);
        panel->setFont(pointFont(12));
        auto *onPanel = new QLabel(QStringLiteral("panel text"), panel);
        onPanel->setFont(pointFont(9));

        QTest::ignoreMessage(QtDebugMsg, currentCase()->debugLine);
        scaleFonts(&window);
        QCOMPARE(window.font().pointSize(), currentCase()->tenTwice[0]);
        QCOMPARE(panel->font().pointSize(), 12);
        QCOMPARE(onPanel->font().pointSize(), 9);
    }

    void dialogTitleStaysTenPointBold()
    {
        const QString title = QStringLiteral("WWWWWWWW");
        NiceWindow dialog(title);
        dialog.resize(360, 200);
        dialog.setFont(pointFont(20));
        QTest::ignoreMessage(QtDebugMsg, currentCase()->debugLine);
        scaleFonts(&dialog);

        QFont titleFont = dialog.font();
        titleFont.setPointSize(10);
        titleFont.setWeight(QFont::Bold);
        const int expected = spanWidth(titleSpan(title, titleFont, dialog.size()));
        // The dialog's own font would give a visibly different title.
        QVERIFY(qAbs(spanWidth(titleSpan(title, dialog.font(), dialog.size())) - expected) > 2);

        const QPair<int, int> span = whiteSpan(dialog.grab().toImage());
        QVERIFY2(span.first >= 9, qPrintable(QString::number(span.first)));
        QVERIFY2(qAbs(spanWidth(span) - expected) <= 1,
                 qPrintable(QStringLiteral("title %1 px wide, 10 pt bold is %2 px")
                                .arg(spanWidth(span))
                                .arg(expected)));
    }
};

QTEST_MAIN(TestScaleFonts)
#include "test_scalefonts.moc"
