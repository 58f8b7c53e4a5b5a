// Which bundle images the program decodes, counted where every decode ends: in
// libpng. This executable defines png_read_info and png_read_image itself, so
// Qt's PNG reader calls these, which note the picture and call the library.
// A decoded picture is known by a hash of its pixel rows.
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "nicelistfixture.h"
#include "resources/initresources.h"
#include "widgets/bundleimages.h"
#include "widgets/clickablelabel.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QPixmapCache>
#include <QSettings>
#include <QStackedWidget>
#include <QTcpServer>
#include <QtTest>
#include <dlfcn.h>
#include <png.h>

namespace {

png_uint_32 lastHeight = 0;
size_t lastRowBytes = 0;
QList<quint64> decodedHashes;

} // namespace

extern "C" void png_read_info(png_structrp png, png_inforp info)
{
    using Real = void (*)(png_structrp, png_inforp);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "png_read_info"));
    real(png, info);
    lastHeight = png_get_image_height(png, info);
}

extern "C" void png_read_update_info(png_structrp png, png_inforp info)
{
    using Real = void (*)(png_structrp, png_inforp);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "png_read_update_info"));
    real(png, info);
    lastRowBytes = png_get_rowbytes(png, info);
}

extern "C" void png_read_image(png_structrp png, png_bytepp rows)
{
    using Real = void (*)(png_structrp, png_bytepp);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "png_read_image"));
    real(png, rows);
    quint64 hash = 1469598103934665603ULL;
    for (png_uint_32 y = 0; y < lastHeight; ++y) {
        for (size_t x = 0; x < lastRowBytes; ++x)
            hash = (hash ^ rows[y][x]) * 1099511628211ULL;
    }
    decodedHashes << hash;
}

namespace {

QHash<quint64, QString> namesByHash;

// The names of the pictures decoded since the last call, in order.
QStringList takeDecoded()
{
    QStringList names;
    for (quint64 hash : qAsConst(decodedHashes))
        names << namesByHash.value(hash, QStringLiteral("?"));
    decodedHashes.clear();
    return names;
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

QStringList distinct(QStringList names)
{
    names.removeDuplicates();
    return sorted(names);
}

// The pictures the main window's form names, on every page and in every
// state (the window icon is made once, before any window).
const QStringList mainForm = {QStringLiteral("1cweb.listbox.png"),
                              QStringLiteral("BorderButton.hovered.png"),
                              QStringLiteral("BorderButton.png"),
                              QStringLiteral("Cabinet.png"),
                              QStringLiteral("Logo.png"),
                              QStringLiteral("Planet.png"),
                              QStringLiteral("bg.input.png"),
                              QStringLiteral("bt.connect.hover.png"),
                              QStringLiteral("bt.connect.normal.png"),
                              QStringLiteral("ch.unchecked.png"),
                              QStringLiteral("dbbutton.INACTIVE.png"),
                              QStringLiteral("dbbutton.NORMAL.png"),
                              QStringLiteral("icon.close.hover.png"),
                              QStringLiteral("icon.close.normal.png"),
                              QStringLiteral("icon.connect.png"),
                              QStringLiteral("icon.conntype.png"),
                              QStringLiteral("icon.login.png"),
                              QStringLiteral("icon.minimize.hover.png"),
                              QStringLiteral("icon.minimize.normal.png"),
                              QStringLiteral("icon.password.png"),
                              QStringLiteral("icon.srv.png")};
// The side panel's arrows, in both states.
const QStringList panelForm = {
    QStringLiteral("scroll.down.hover.png"), QStringLiteral("scroll.down.normal.png"),
    QStringLiteral("scroll.up.hover.png"), QStringLiteral("scroll.up.normal.png")};
// Qt's style-sheet engine reads the file of an "image" rule's normal state
// once more than the others: these are the pictures decoded twice.
const QStringList imageRuleNormals = {
    QStringLiteral("BorderButton.png"), QStringLiteral("icon.close.normal.png"),
    QStringLiteral("icon.minimize.normal.png"), QStringLiteral("scroll.down.normal.png"),
    QStringLiteral("scroll.up.normal.png")};
// The profile list's pictures, set when the list is made: the new-profile
// row's icon and the action icons shown over a row under the mouse.
const QStringList newProfileRow = {QStringLiteral("icon.add.png")};
const QStringList listIcons = {QStringLiteral("icon.delete.png"), QStringLiteral("icon.edit.png")};
// The side panel's link groups: the first two groups' icons and the tick.
const QStringList linkGroups = {QStringLiteral("Galka.png"), QStringLiteral("icon.group.1.png"),
                                QStringLiteral("icon.group.2.png")};

} // namespace

class TestBundleImages : public QObject
{
    Q_OBJECT

    QTcpServer mSilentServer;

    // The next window asks its configuration of the server that never answers.
    void useSilentServer()
    {
        QSettings(QDir::homePath() + QStringLiteral("/korvelrdp.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("host"),
                      QStringLiteral("http://127.0.0.1:%1/").arg(mSilentServer.serverPort()));
    }

private slots:
    void initTestCase()
    {
        initResources();
        QApplication::setWindowIcon(applicationIcon());
        const QDir images(QStringLiteral(":/img"));
        for (const QString &name : images.entryList({QStringLiteral("*.png")})) {
            decodedHashes.clear();
            QVERIFY(!QImage(images.filePath(name)).isNull());
            QCOMPARE(decodedHashes.size(), 1);
            QVERIFY2(!namesByHash.contains(decodedHashes.first()), qPrintable(name));
            namesByHash.insert(decodedHashes.first(), name);
        }
        QCOMPARE(namesByHash.size(), 42);
        // The configuration request goes to a server that never answers, so
        // the download cannot end (and blink the side-panel button) meanwhile.
        QVERIFY(mSilentServer.listen(QHostAddress::LocalHost));
        decodedHashes.clear();
    }

    void init()
    {
        QFile::remove(QDir::homePath() + QStringLiteral("/korvelrdp.ini"));
        QPixmapCache::clear();
        takeDecoded(); // what an earlier test left
    }

    // Showing the window decodes the pictures both forms name and the
    // profile list's, whichever page is shown first; pictures and border
    // images once each, through the cache.
    void startPage_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = mainForm + panelForm + newProfileRow + listIcons;
        QTest::newRow("1C") << 0 << all;
        QTest::newRow("server") << 1 << all;
        QTest::newRow("profiles") << 2 << all;
    }

    void startPage()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, expected);
        useSilentServer();
        QSettings(QDir::homePath() + QStringLiteral("/korvelrdp.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("tabIndex"), tab);
        MainForm window(0, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList decoded = takeDecoded();
        QCOMPARE(distinct(decoded), sorted(expected));
        QStringList twice = decoded;
        for (const QString &name : expected)
            twice.removeOne(name);
        QCOMPARE(sorted(twice), sorted(imageRuleNormals));
    }

    // With every look in the forms, the mouse over a control or a blink of
    // the side-panel button decodes nothing, and a blink leaves the
    // button's style sheet as it was.
    void lookUnderTheMouseDecodesNothing_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("minimize") << "labMinimize";
        QTest::newRow("close") << "labClose";
        QTest::newRow("side-panel button") << "labRightButton";
        QTest::newRow("connect") << "btConnect";
    }

    void lookUnderTheMouseDecodesNothing()
    {
        QFETCH(QString, widget);
        useSilentServer();
        MainForm window(0, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *target = window.findChild<QWidget *>(widget);
        QVERIFY(target);
        // As a configuration's arrival enables them (a disabled control has no look under the
        // mouse).
        target->setEnabled(true);
        target->repaint();
        takeDecoded();
        for (int i = 0; i < 2; ++i) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(target, &enter);
            target->repaint();
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(target, &leave);
            target->repaint();
        }
        if (auto *button = qobject_cast<ClickableLabelAnimated *>(target)) {
            const QString sheet = button->styleSheet();
            button->playHoveredAnim(1);
            button->repaint();
            QCOMPARE(button->styleSheet(), sheet);
        }
        QCOMPARE(takeDecoded(), QStringList());
    }

    // The pages and the side panel's arrows shown later decode nothing but
    // the panel's support text's picture: the others came with the forms and
    // the list.
    void laterShowsDecodeOnlyTheSupportPicture()
    {
        useSilentServer();
        MainForm window(0, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        takeDecoded();
        auto *pages = window.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        for (int page : {1, 2, 0, 2}) {
            pages->setCurrentIndex(page);
            pages->repaint();
        }
        QCOMPARE(takeDecoded(), QStringList());
        auto *panel = window.findChild<ManualsForm *>();
        QVERIFY(panel);
        panel->clearGroups(); // no links, no arrows
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        for (const char *name : {"labUp", "labDown"}) {
            auto *arrow = panel->findChild<QWidget *>(QLatin1String(name));
            QVERIFY(arrow);
            QVERIFY(!arrow->isVisible());
            arrow->show();
            arrow->repaint();
        }
        // The support text's picture is loaded when that text is first laid out.
        QCOMPARE(takeDecoded(), QStringList{QStringLiteral("icon.earth.png")});
    }

    // A list's pictures come with the list and its rows, decoded once for
    // every list; the first row under the mouse decodes nothing and shows the
    // bundle's action icons.
    void listPicturesWithTheList()
    {
        NiceList first, second;
        QCOMPARE(sorted(takeDecoded()), sorted(newProfileRow + listIcons));
        first.addItem(nicelisttest::profile(QStringLiteral("Office"), QStringLiteral("0"),
                                            QStringLiteral("0"), QStringLiteral("srv1"),
                                            QStringLiteral("User")));
        first.addItem(nicelisttest::profile(QStringLiteral("Home"), QStringLiteral("1"), QString(),
                                            QStringLiteral("srv2"), QStringLiteral("bob")));
        second.addItem(nicelisttest::profile(QStringLiteral("Shop"), QStringLiteral("0"),
                                             QStringLiteral("0"), QStringLiteral("srv3"),
                                             QStringLiteral("ann")));
        QCOMPARE(sorted(takeDecoded()), sorted(QStringList{QStringLiteral("icon.conntype.png"),
                                                           QStringLiteral("icon.srv.png")}));
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        for (NiceList *list : {&first, &second}) {
            NiceListItem *row = nicelisttest::rowAt(list, QPoint(10, 1));
            QVERIFY(row);
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(row, &enter);
            list->repaint();
        }
        QCOMPARE(takeDecoded(), QStringList());
        QHash<QString, QImage> pictures;
        for (const QString &name : listIcons)
            pictures.insert(name, QImage(QStringLiteral(":/img/") + name));
        takeDecoded();
        for (NiceList *list : {&first, &second}) {
            QStringList shown;
            for (auto *icon : list->findChildren<ClickableLabel *>()) {
                const QImage picture = icon->pixmap(Qt::ReturnByValue).toImage();
                if (!icon->isVisible() || picture.isNull())
                    continue;
                for (const QString &name : listIcons) {
                    if (picture == pictures.value(name).convertToFormat(picture.format()))
                        shown << name;
                }
            }
            QCOMPARE(sorted(shown), sorted(listIcons));
        }
    }

    // The link groups' pictures come with their rows, while the panel is
    // hidden; showing it decodes none of them.
    void linkPicturesWithTheRows()
    {
        useSilentServer();
        MainForm window(0, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *panel = window.findChild<ManualsForm *>();
        QVERIFY(panel);
        QVERIFY(!panel->isVisible());
        takeDecoded();
        panel->clearGroups();
        for (const char *name : {"Первая", "Вторая", "Третья"}) {
            panel->addGroup(0, QString::fromUtf8(name), {QStringLiteral("Ссылка")},
                            {QStringLiteral("https://example.org/")});
        }
        panel->reCreate();
        // A third group's icon is not in the bundle and loads as nothing.
        QCOMPARE(sorted(takeDecoded()), sorted(linkGroups));
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        panel->repaint();
        QCOMPARE(takeDecoded(), QStringList{QStringLiteral("icon.earth.png")});
    }

    // Through the one cache a picture is decoded once however often it is asked for.
    void cacheDecodesOnce()
    {
        const QPixmap first = bundlePixmap(QStringLiteral(":/img/icon.earth.png"));
        const QPixmap second = bundlePixmap(QStringLiteral(":/img/icon.earth.png"));
        QCOMPARE(takeDecoded(), QStringList{QStringLiteral("icon.earth.png")});
        QCOMPARE(first.cacheKey(), second.cacheKey());
        QCOMPARE(first.toImage(), QImage(QStringLiteral(":/img/icon.earth.png"))
                                      .convertToFormat(first.toImage().format()));
    }
};

QTEST_MAIN(TestBundleImages)
#include "test_bundleimages.moc"
