// The side panel and its link list: form, contacts, refused close, outline,
// arrows, the rebuild rules, the tick's hover, the links that are opened and
// those that are not, and the link fonts scaled once per build.
#include "widgets/clickablelabel.h"
#include "mainwindow/groupswidget.h"
#include "resources/initresources.h"
#include "korvel_config.h"
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "shownpicture.h"
#include "widgets/urlopener.h"
#include "widgets/verticalscrollarea.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

namespace {

// Checks the picture a label shows against a resource path given as a plain C string.
bool shows(QLabel *label, const char *resource)
{
    return showsPicture(label, QLatin1String(resource));
}

// A panel of its own with a recording opener.
struct Panel
{
    // A parentless ManualsForm, so it is a window of its own, plus an opener that appends each URL
    // string it receives to opened and reports success.
    Panel() : panel(nullptr)
    {
        setUrlOpenerForTests([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
        // 306 by 392, the panel size the main window's tests expect.
        panel.resize(306, 392);
    }
    // Resets the opener with an empty function object, so the lambda capturing this does not
    // outlive the fixture.
    ~Panel() { setUrlOpenerForTests({}); }

    // Finds a descendant by object name and type; nullptr when absent.
    template <typename T = QWidget> T *child(const char *name) const
    {
        return panel.findChild<T *>(QLatin1String(name));
    }
    GroupsWidget *groups() const { return child<GroupsWidget>("scrollAreaWidgetContents"); }

    // Labels of the rows as built: group titles and link texts in order.
    QStringList rowTexts() const
    {
        QStringList texts;
        // Labels are read in findChildren order, which the tests take as build order; labels with
        // no text, the icons and ticks, are skipped, so only titles and link texts remain.
        for (QLabel *label : groups()->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        return texts;
    }
    QList<ClickableLabel *> links() const { return groups()->findChildren<ClickableLabel *>(); }

    // Adds groupCount groups of one kind, each with linksPerGroup links whose texts and URLs carry
    // kind, group and index: feed(0, 2, 2) gives "group 0.0" with "link 0.0.0" and "link 0.0.1",
    // then "group 0.1" likewise.
    void feed(int kind, int groupCount, int linksPerGroup)
    {
        for (int g = 0; g < groupCount; ++g) {
            QStringList titles, urls;
            for (int j = 0; j < linksPerGroup; ++j) {
                titles << QStringLiteral("link %1.%2.%3").arg(kind).arg(g).arg(j);
                urls << QStringLiteral("https://k%1.example/%2/%3").arg(kind).arg(g).arg(j);
            }
            panel.addGroup(kind, QStringLiteral("group %1.%2").arg(kind).arg(g), titles, urls);
        }
    }

    ManualsForm panel;
    // Every URL string passed to the opener, in call order, duplicates included.
    QStringList opened;
};

} // namespace

class TestManualsForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }

    void form()
    {
        Panel p;
        // className is the most derived class, so a subclass would fail this.
        QCOMPARE(p.panel.metaObject()->className(), "ManualsForm");
        QVERIFY(p.panel.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(p.panel.windowTitle(), QStringLiteral("KORVELIA"));
        QCOMPARE(p.panel.font().family(), QStringLiteral("Verdana"));
        // The window colour must be white in all three colour groups, active, inactive and
        // disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(p.panel.palette().color(group, QPalette::Window), QColor(Qt::white));
        // Object names paired with the exact class expected; a missing child fails with its name.
        const QList<QPair<const char *, const char *>> classes = {
            {"labUp", "ClickableLabel"},
            {"scrollArea", "VerticalScrollArea"},
            {"scrollAreaWidgetContents", "GroupsWidget"},
            {"labDown", "ClickableLabel"},
            {"labSupport", "QLabel"},
            {"label", "QLabel"},
            {"labSite", "ClickableLabel"}};
        for (const auto &c : classes) {
            QWidget *w = p.child(c.first);
            QVERIFY2(w, c.first);
            QCOMPARE(w->metaObject()->className(), c.second);
        }
        auto *area = p.child<VerticalScrollArea>("scrollArea");
        // The groups widget is the area's content and is resized with it.
        QCOMPARE(area->widget(), p.groups());
        QVERIFY(area->widgetResizable());
        QCOMPARE(area->frameShape(), QFrame::NoFrame);
        QCOMPARE(area->minimumHeight(), 220);
        QVERIFY(area->styleSheet().startsWith(
            QStringLiteral("QScrollBar:vertical {\n    border: 0px;\n    background:white;\n")));
        QVERIFY(area->styleSheet().contains(QStringLiteral("\n    height: px;\n")));
        // The form gives the arrows their look, hidden as they are until the
        // list overflows.
        QVERIFY(!p.panel.isVisible());
        // Each arrow swaps its image on hover through its style sheet alone.
        QCOMPARE(p.child("labUp")->styleSheet(),
                 QStringLiteral("QLabel { image: url(:img/scroll.up.normal.png) }\n"
                                "QLabel:hover { image: url(:img/scroll.up.hover.png) }"));
        QCOMPARE(p.child("labDown")->styleSheet(),
                 QStringLiteral("QLabel { image: url(:img/scroll.down.normal.png) }\n"
                                "QLabel:hover { image: url(:img/scroll.down.hover.png) }"));
        QCOMPARE(p.child("labDown")->size(), QSize(15, 10));
    }

    void contacts()
    {
        Panel p;
        // The support text is rich text holding the earth icon, a bold title and the configured
        // phone in orange at weight 800.
        const QString support = p.child<QLabel>("labSupport")->text();
        QVERIFY(support.contains(QStringLiteral(":/img/icon.earth.png")));
        QVERIFY(support.contains(QStringLiteral(
            "<span style=\"font-weight:600; color:#000000;\">Техническая поддержка")));
        QVERIFY(support.contains(
            QStringLiteral("<span style=\"font-weight:800; color:#ef7f1a;\">") +
            QString::fromUtf8(korvel_config::supportPhone) + QStringLiteral("</span>")));
        QVERIFY(p.child<QLabel>("labSupport")->wordWrap());
        QCOMPARE(p.child<QLabel>("label")->text(),
                 QStringLiteral("Звонок бесплатный на всей территории РФ"));
        // The site line shows the configured site's host in upper case; checking it is not empty
        // keeps the contains check below from passing trivially.
        const QString siteName = QUrl(QString::fromUtf8(korvel_config::siteUrl)).host().toUpper();
        QVERIFY(!siteName.isEmpty());
        QVERIFY(p.child<QLabel>("labSite")->text().contains(
            QStringLiteral("<span style=\"color:#ef7f1a;\">") + siteName +
            QStringLiteral("</span>")));
        // Both the site line and the links use the pointing-hand cursor to mark them as clickable.
        QCOMPARE(p.child("labSite")->cursor().shape(), Qt::PointingHandCursor);
    }

    void siteLine_data()
    {
        QTest::addColumn<QString>("siteUrl");
        QTest::addColumn<QStringList>("opened");
        // Only the web and mail rows are expected to reach the opener; the file and
        // application-scheme rows leave opened empty.
        QTest::newRow("not yet set") << QString() << QStringList();
        QTest::newRow("configured site")
            << QStringLiteral("https://site.korvelia.example/")
            << QStringList{QStringLiteral("https://site.korvelia.example/")};
        QTest::newRow("mail") << "mailto:help@korvelia.example"
                              << QStringList{QStringLiteral("mailto:help@korvelia.example")};
        QTest::newRow("file address refused") << "file:///etc/passwd" << QStringList();
        QTest::newRow("application protocol refused") << "ms-settings:display" << QStringList();
    }

    void siteLine()
    {
        QFETCH(QString, siteUrl);
        QFETCH(QStringList, opened);
        Panel p;
        // isNull, not isEmpty, picks out the row that never calls setSiteUrl.
        if (!siteUrl.isNull())
            p.panel.setSiteUrl(siteUrl);
        // The click must log this debug line; ignoreMessage also fails the test if the line never
        // appears.
        QTest::ignoreMessage(QtDebugMsg, "ManualsForm::on_labSite_clicked");
        QTest::mouseClick(p.child("labSite"), Qt::LeftButton);
        QCOMPARE(p.opened, opened);
    }

    void closeIsRefused_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }

    void closeIsRefused()
    {
        QFETCH(bool, shown);
        Panel p;
        p.panel.setVisible(shown);
        // close() returns false and visibility stays as it was, shown or hidden.
        QVERIFY(!p.panel.close());
        QCOMPARE(p.panel.isVisible(), shown);
    }

    void shapeAndBorder()
    {
        Panel p;
        // No mask is set until setShape is called.
        QVERIFY(p.panel.mask().isEmpty());
        const QPolygon points(
            {{294, 0}, {41, 0}, {0, 41}, {0, 351}, {41, 392}, {294, 392}, {306, 380}, {306, 12}});
        p.panel.setShape(points);
        // The mask is the outline grown by one pixel at the top edge, at {0, 41} and at {306, 12},
        // the same as in the main window's panel check.
        QPolygon mask = points;
        mask[0] = {294, -1};
        mask[1] = {41, -1};
        mask[2] = {-1, 41};
        mask[7] = {307, 12};
        QCOMPARE(p.panel.mask(), QRegion(mask, Qt::OddEvenFill));
        // The grey outline on the big chamfer next to the main window.
        const QImage image = p.panel.grab().toImage();
        // {20, 21} lies on the chamfer from {41, 0} to {0, 41}, since 20 + 21 = 41, so it must be
        // darker than near-white.
        const QRgb chamfer = image.pixel(20, 21);
        QVERIFY2(qRed(chamfer) < 0xe0, qPrintable(QString::number(chamfer, 16)));
        QCOMPARE(image.pixel(150, 200) & 0xffffff, 0xffffffu);
    }

    void arrowsFollowTheScrollBar()
    {
        Panel p;
        // Shown so that isVisible reports the real state of the bar and the arrows.
        p.panel.show();
        auto *up = p.child("labUp");
        auto *down = p.child("labDown");
        auto *bar = p.child<VerticalScrollArea>("scrollArea")->verticalScrollBar();

        // One group with one link fits, so the bar and both arrows stay hidden.
        p.feed(0, 1, 1);
        p.panel.reCreate();
        // The bar's visibility may change only once queued events run, so QTRY_VERIFY retries
        // while processing them.
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(!up->isVisible() && !down->isVisible());

        p.panel.clearGroups();
        // Two groups of twenty links overflow the list, so the bar and both arrows appear.
        p.feed(0, 2, 20);
        p.panel.reCreate();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(up->isVisible() && down->isVisible());

        // One press, one single step of the bar.
        QCOMPARE(bar->value(), 0);
        QTest::mouseClick(down, Qt::LeftButton);
        // Each arrow click moves the bar by exactly singleStep, down and then back up to 0.
        QCOMPARE(bar->value(), bar->singleStep());
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(bar->value(), 0);

        // Clearing hides both although the bar is still shown; the next group sets them again.
        p.panel.clearGroups();
        QVERIFY(!up->isVisible() && !down->isVisible());
        p.feed(1, 1, 1);
        // Adding a group is enough, without reCreate, for the arrows to match the bar again.
        QCOMPARE(up->isVisible(), bar->isVisible());
    }

    void rows()
    {
        Panel p;
        p.panel.addGroup(
            0, QStringLiteral("Начало"), {QStringLiteral("Вход"), QStringLiteral("<b>Оплата</b>")},
            {QStringLiteral("https://a.example/"), QStringLiteral("https://b.example/")});
        p.panel.addGroup(0, QStringLiteral("Ещё"), {QStringLiteral("Справка")},
                         {QStringLiteral("https://c.example/")});
        p.panel.addGroup(0, QStringLiteral("Третья"), {QStringLiteral("Почта")},
                         {QStringLiteral("mailto:x@korvelia.example")});
        p.panel.reCreate();
        p.panel.show();

        const QList<QLabel *> labels = p.groups()->findChildren<QLabel *>();
        // Per group: icon, title; per link: tick, link.
        QCOMPARE(labels.size(), 3 * 2 + 4 * 2);
        QCOMPARE(labels[0]->size(), QSize(30, 30));
        QVERIFY(shows(labels[0], ":/img/icon.group.1.png"));
        QCOMPARE(labels[1]->text(), QStringLiteral("Начало"));
        QCOMPARE(labels[1]->styleSheet(), QStringLiteral("font-weight:600; color:#ef7f1a;"));
        QCOMPARE(labels[2]->size(), QSize(10, 15));
        QVERIFY(shows(labels[2], ":/img/Galka.png"));
        auto *link = qobject_cast<ClickableLabel *>(labels[3]);
        QVERIFY(link);
        QCOMPARE(link->text(), QStringLiteral("Вход"));
        // Each link's buddy is its own tick, which the hover test reaches through buddy().
        QCOMPARE(link->buddy(), labels[2]);
        // Rich text, so "<b>Оплата</b>" is rendered bold instead of showing its tags.
        QCOMPARE(link->textFormat(), Qt::RichText);
        QVERIFY(link->wordWrap());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(link->styleSheet(),
                 QStringLiteral("QLabel { font:Verdana; font-weight:600; color: #000000; }"
                                "QLabel:hover { font:Verdana; font-weight:600; color: #ef7f1a; }"));
        QVERIFY(shows(labels[6], ":/img/icon.group.2.png"));
        // The bundle has two group icons: the third group's stays empty.
        QVERIFY(labels[10]->pixmap(Qt::ReturnByValue).isNull());
        // Even without a picture the icon keeps its 30 by 30 size.
        QCOMPARE(labels[10]->size(), QSize(30, 30));
        QCOMPARE(labels[11]->text(), QStringLiteral("Третья"));
    }

    void rebuildRules()
    {
        Panel p;
        p.feed(0, 2, 2);
        p.feed(1, 1, 3);
        p.panel.reCreate();
        const QStringList kind0 = {QStringLiteral("group 0.0"),  QStringLiteral("link 0.0.0"),
                                   QStringLiteral("link 0.0.1"), QStringLiteral("group 0.1"),
                                   QStringLiteral("link 0.1.0"), QStringLiteral("link 0.1.1")};
        // After reCreate only the kind 0 rows exist; kind 1's group is stored but not built.
        QCOMPARE(p.rowTexts(), kind0);
        const QList<ClickableLabel *> built = p.links();

        // The kind already built: nothing is rebuilt.
        p.panel.connTypeChanged(0);
        // The same label pointers, so the rows were neither deleted nor rebuilt.
        QCOMPARE(p.links(), built);

        p.panel.connTypeChanged(1);
        QCOMPARE(p.rowTexts(),
                 QStringList({QStringLiteral("group 1.0"), QStringLiteral("link 1.0.0"),
                              QStringLiteral("link 1.0.1"), QStringLiteral("link 1.0.2")}));
        p.panel.connTypeChanged(2);
        // No groups of kind 2 were added, so its list is empty.
        QVERIFY(p.rowTexts().isEmpty());
        p.panel.connTypeChanged(0);
        // Switching back rebuilds kind 0 from the stored groups, in the same order.
        QCOMPARE(p.rowTexts(), kind0);

        // reCreate builds onto what is there: its callers clear first.
        p.panel.reCreate();
        QCOMPARE(p.rowTexts(), kind0 + kind0);
        p.panel.clearGroups();
        QVERIFY(p.rowTexts().isEmpty());
        p.panel.reCreate();
        QCOMPARE(p.rowTexts(), kind0);
    }

    void hover()
    {
        Panel p;
        p.feed(0, 1, 2);
        p.panel.reCreate();
        p.panel.show();
        const QList<ClickableLabel *> links = p.links();
        auto *first = links[0];
        auto *second = links[1];
        auto *firstTick = qobject_cast<QLabel *>(first->buddy());
        auto *secondTick = qobject_cast<QLabel *>(second->buddy());

        // Each expected debug line must appear, in this order, for the signal emitted after it.
        QTest::ignoreMessage(QtDebugMsg, "GroupsWidget::linkHover");
        emit first->mouseIn();
        QVERIFY(shows(firstTick, ":/img/Galka.hover.png"));
        QTest::ignoreMessage(QtDebugMsg, "GroupsWidget::linkHover");
        // A second mouseIn on the link already hovered logs this and leaves the tick as it is.
        QTest::ignoreMessage(QtDebugMsg, "lab == mHoveredLabel");
        emit first->mouseIn();
        QVERIFY(shows(firstTick, ":/img/Galka.hover.png"));

        // Straight to the next link: the first tick goes back first.
        QTest::ignoreMessage(QtDebugMsg, "GroupsWidget::linkHover");
        QTest::ignoreMessage(QtDebugMsg, "unhover prev 2");
        emit second->mouseIn();
        QVERIFY(shows(firstTick, ":/img/Galka.png"));
        QVERIFY(shows(secondTick, ":/img/Galka.hover.png"));

        // A move over the main window's free spots clears it through the panel.
        QTest::ignoreMessage(QtDebugMsg, "unhover prev 2");
        p.panel.unhoverLinks();
        QVERIFY(shows(secondTick, ":/img/Galka.png"));

        QTest::ignoreMessage(QtDebugMsg, "GroupsWidget::linkHover");
        emit second->mouseIn();
        QTest::ignoreMessage(QtDebugMsg, "GroupsWidget::linkUnHover");
        QTest::ignoreMessage(QtDebugMsg, "unhover prev 2");
        emit second->mouseOut();
        QVERIFY(shows(secondTick, ":/img/Galka.png"));

        // Selecting the built kind again keeps the hover state.
        emit first->mouseIn();
        p.panel.connTypeChanged(0);
        QVERIFY(shows(firstTick, ":/img/Galka.hover.png"));
        // A rebuild forgets it without touching deleted ticks.
        p.panel.clearGroups();
        p.panel.unhoverLinks();
    }

    void linksOpened_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("opened"); // after a press on every link
        QTest::newRow("web and mail")
            << QStringList{QStringLiteral("https://a.korvelia.example/x"),
                           QStringLiteral("http://b.korvelia.example/"),
                           QStringLiteral("mailto:support@korvelia.example")}
            << QStringList{QStringLiteral("https://a.korvelia.example/x"),
                           QStringLiteral("http://b.korvelia.example/"),
                           QStringLiteral("mailto:support@korvelia.example")};
        // The opener is called on every click, not once per address.
        QTest::newRow("same address twice")
            << QStringList{QStringLiteral("https://a.korvelia.example/"),
                           QStringLiteral("https://a.korvelia.example/")}
            << QStringList{QStringLiteral("https://a.korvelia.example/"),
                           QStringLiteral("https://a.korvelia.example/")};
        // An empty address opens nothing.
        QTest::newRow("empty address") << QStringList{QStringLiteral("")} << QStringList();
        // Only http, https and mailto are expected through; a file URL, a UNC path, an application
        // scheme and javascript all leave opened empty.
        QTest::newRow("other schemes refused")
            << QStringList{QStringLiteral("file:///C:/Windows/System32/calc.exe"),
                           QStringLiteral("\\\\host\\share\\run.exe"),
                           QStringLiteral("ms-settings:display"),
                           QStringLiteral("javascript:alert(1)")}
            << QStringList();
    }

    void linksOpened()
    {
        QFETCH(QStringList, urls);
        QFETCH(QStringList, opened);
        Panel p;
        QStringList titles;
        for (int i = 0; i < urls.size(); ++i)
            titles << QStringLiteral("link %1").arg(i);
        p.panel.addGroup(0, QStringLiteral("group"), titles, urls);
        p.panel.reCreate();
        // Links are clicked once each in findChildren order, which the expected list follows, and
        // each click must log its debug line.
        for (ClickableLabel *link : p.links()) {
            QTest::ignoreMessage(QtDebugMsg, "GroupsWidget::linkClicked");
            QTest::mouseClick(link, Qt::LeftButton);
        }
        QCOMPARE(p.opened, opened);
    }

    void groupOfAnotherKindOrBadKindIgnored()
    {
        Panel p;
        // Groups of kind 7 and kind -1 are stored, but neither kind is ever selected; kind 5 has
        // no groups, so the list stays empty.
        p.panel.addGroup(7, QStringLiteral("far"), {QStringLiteral("x")},
                         {QStringLiteral("https://x.example/")});
        p.panel.addGroup(-1, QStringLiteral("near"), {QStringLiteral("y")},
                         {QStringLiteral("https://y.example/")});
        p.panel.reCreate();
        p.panel.connTypeChanged(5);
        QVERIFY(p.rowTexts().isEmpty());
    }

    void linkFontsScaledOncePerBuild()
    {
        // QT_FONT_DPI=120 for this test: 8 points become 6, 10 become 8.
        Panel p;
        p.feed(0, 1, 1);
        p.feed(1, 1, 1);
        p.panel.reCreate();
        p.panel.connTypeChanged(0);
        // Both match a factor of 0.8: 8 × 0.8 = 6.4, kept as 6, and 10 × 0.8 = 8.
        QCOMPARE(p.links().first()->font().pointSize(), 6);
        // The second label is the first group's title, after its icon.
        QCOMPARE(p.groups()->findChildren<QLabel *>().at(1)->font().pointSize(), 8);
        // The kind shown selected again: the fonts stay.
        p.panel.connTypeChanged(0);
        // Had the rows been scaled again the link would read 4, since 6 × 0.8 = 4.8.
        QCOMPARE(p.links().first()->font().pointSize(), 6);
        // Another kind and back: fresh rows, scaled once.
        p.panel.connTypeChanged(1);
        QCOMPARE(p.links().first()->font().pointSize(), 6);
        p.panel.connTypeChanged(1);
        QCOMPARE(p.links().first()->font().pointSize(), 6);
        p.panel.connTypeChanged(0);
        QCOMPARE(p.links().first()->font().pointSize(), 6);
        // The panel's own fonts were scaled once by its constructor.
        QCOMPARE(p.panel.font().pointSize(), 10);
        QCOMPARE(p.child("labSite")->font().pointSize(), 7);
    }

    // At 120 DPI: the list's own font stays at its 10 points whatever the
    // number of rebuilds, and every row built is scaled once: links 8 to 6,
    // group titles 10 to 8, the labels of the pictures 12 to 10.
    void rebuildsScaleOnlyNewRows()
    {
        Panel p;
        // The list's own font is already 10 points before any row is built.
        QCOMPARE(p.groups()->font().pointSize(), 10);
        // A failing QVERIFY inside the lambda returns from the lambda only; the test is still
        // marked failed, and the when text names the stage.
        const auto checkRows = [&p](const char *when) {
            QCOMPARE(p.groups()->font().pointSize(), 10);
            const QList<QLabel *> labels = p.groups()->findChildren<QLabel *>();
            QVERIFY2(!labels.isEmpty(), when);
            for (QLabel *label : labels) {
                // Links 6 points, labels with no text, the icons and ticks, 10, titles 8.
                const int points = qobject_cast<ClickableLabel *>(label) ? 6
                                   : label->text().isEmpty()             ? 10
                                                                         : 8;
                QVERIFY2(label->font().pointSize() == points,
                         qPrintable(QStringLiteral("%1: \"%2\" has %3 points")
                                        .arg(QLatin1String(when), label->text())
                                        .arg(label->font().pointSize())));
            }
        };
        p.feed(0, 2, 2);
        p.feed(1, 1, 3);
        p.panel.reCreate();
        p.panel.connTypeChanged(0);
        checkRows("first build");
        // Three rounds of switching and re-reading: a second scaling would turn links to 4, titles
        // to 6 and pictures to 8, and checkRows would catch it.
        for (int round = 0; round < 3; ++round) {
            p.panel.connTypeChanged(1);
            checkRows("other kind");
            p.panel.connTypeChanged(0);
            checkRows("back");
            // A configuration read again: cleared, fed, rebuilt.
            p.panel.clearGroups();
            p.feed(0, 1, 2);
            p.panel.reCreate();
            p.panel.connTypeChanged(0);
            checkRows("configuration again");
        }
        // Rows built onto those already there: only the new ones are scaled.
        p.panel.reCreate();
        p.panel.connTypeChanged(0);
        checkRows("built on top");
    }

    void mainWindowsPanel()
    {
        MainForm window(0, nullptr);
        auto *panel = window.findChild<ManualsForm *>();
        QVERIFY(panel);
        // A child of the window in the object tree, yet a window of its own, hidden until shown.
        QCOMPARE(panel->parent(), &window);
        QVERIFY(panel->isWindow());
        QVERIFY(!panel->isVisible());
    }
};

// Creates the application and runs every private slot in order, each name_data slot feeding the
// slot of that name.
QTEST_MAIN(TestManualsForm)
#include "test_manualsform.moc"
