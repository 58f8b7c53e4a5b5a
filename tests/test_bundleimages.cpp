// Which bundle images the program decodes, counted where every decode ends: in
// libpng. This executable defines png_read_info and png_read_image itself, so
// Qt's PNG reader calls these, which note the picture and call the library.
// A decoded picture is known by a hash of its pixel rows.
#include "widgets/bundleimages.h"
#include "widgets/clickablelabel.h"
#include "resources/initresources.h"
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "nicelistfixture.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QSettings>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>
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

// What the window shows on every page: header, banner, side-panel button,
// personal-account row (the window icon is made once, before any window).
const QStringList everyPage = {"BorderButton.png", "Cabinet.png", "Logo.png",
                               "Planet.png", "icon.close.normal.png",
                               "icon.minimize.normal.png"};
// The look under the mouse of the connect buttons, a border image, comes with
// their style sheet. The pictures of "image" rules (the header's, the
// side-panel button's) are decoded when first drawn, the normal ones only.
const QStringList visibleHovers = {"bt.connect.hover.png"};
// The profile list's action icons, shown over a row under the mouse.
const QStringList listIcons = {"icon.delete.png", "icon.edit.png"};
// The rows and fields of the login pages: the form sets their pictures,
// whichever page is shown first.
const QStringList loginPage = {"bg.input.png",      "bt.connect.normal.png", "ch.unchecked.png",
                               "icon.connect.png",  "icon.conntype.png",     "icon.login.png",
                               "icon.password.png", "icon.srv.png"};
// The profile list's background, its buttons in both states and the
// new-profile row's icon.
const QStringList profilePage = {"1cweb.listbox.png", "dbbutton.INACTIVE.png",
                                 "dbbutton.NORMAL.png", "icon.add.png"};

// The icon written to a data stream and read back, as a saved icon would be.
QIcon streamedBack(const QIcon &icon)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << icon;
    QIcon read;
    QDataStream in(bytes);
    in >> read;
    return read;
}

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

    // Showing the window decodes the pictures of the page shown, each once.
    void startPage_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("1C") << 0 << everyPage + visibleHovers + loginPage;
        QTest::newRow("server") << 1 << everyPage + visibleHovers + loginPage;
        QTest::newRow("profiles") << 2 << everyPage + visibleHovers + loginPage + profilePage;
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
        QCOMPARE(sorted(decoded), sorted(expected));
    }

    // The mouse over a control decodes the picture of its look under the
    // mouse, if that was not decoded with its style sheet, once: the next
    // time decodes nothing.
    void hoverDecodesOnce_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("minimize") << "labMinimize" << QStringList{"icon.minimize.hover.png"};
        QTest::newRow("close") << "labClose" << QStringList{"icon.close.hover.png"};
        QTest::newRow("side-panel button")
            << "labRightButton" << QStringList{"BorderButton.hovered.png"};
        QTest::newRow("connect") << "btConnect" << QStringList();
    }

    void hoverDecodesOnce()
    {
        QFETCH(QString, widget);
        QFETCH(QStringList, expected);
        useSilentServer();
        MainForm window(0, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        takeDecoded();
        QWidget *target = window.findChild<QWidget *>(widget);
        QVERIFY(target);
        // As a configuration's arrival enables them (a disabled control has no look under the mouse).
        target->setEnabled(true);
        target->repaint();
        QCOMPARE(takeDecoded(), QStringList());
        for (const QStringList &decoded : {expected, QStringList()}) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(target, &enter);
            target->repaint();
            QCOMPARE(takeDecoded(), decoded);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(target, &leave);
            target->repaint();
        }
        QCOMPARE(takeDecoded(), QStringList());
    }

    // A blink of the side-panel button decodes its look under the mouse
    // once, and leaves its style sheet as it was.
    void blinkDecodesOnce()
    {
        useSilentServer();
        MainForm window(0, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *button = window.findChild<ClickableLabelAnimated *>(QStringLiteral("labRightButton"));
        QVERIFY(button);
        button->setEnabled(true); // as a configuration's arrival does
        button->repaint();
        takeDecoded();
        const QString sheet = button->styleSheet();
        for (const QStringList &decoded : {QStringList{"BorderButton.hovered.png"}, QStringList()}) {
            button->playHoveredAnim(1);
            button->repaint();
            QCOMPARE(takeDecoded(), decoded);
        }
        QCOMPARE(button->styleSheet(), sheet);
    }

    // The side panel's arrows, hidden until its list overflows, decode
    // their pictures when they are first shown (those under the mouse when
    // first drawn so).
    void panelArrowsWhenShown()
    {
        useSilentServer();
        MainForm window(0, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *panel = window.findChild<ManualsForm *>();
        QVERIFY(panel);
        panel->clearGroups(); // no links, no arrows
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        takeDecoded();
        for (const char *name : {"labUp", "labDown"}) {
            auto *arrow = panel->findChild<QWidget *>(QLatin1String(name));
            QVERIFY(arrow);
            QVERIFY(!arrow->isVisible());
            arrow->show();
            arrow->repaint();
        }
        QCOMPARE(sorted(takeDecoded()),
                 sorted(QStringList{"scroll.up.normal.png", "scroll.down.normal.png"}));
    }

    // The profile page's pictures come when the page is first shown.
    void profilePageWhenShown()
    {
        MainForm window(0, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        takeDecoded();
        auto *pages = window.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        pages->setCurrentIndex(2);
        pages->repaint();
        QCOMPARE(sorted(takeDecoded()), sorted(profilePage));
        pages->setCurrentIndex(0);
        pages->setCurrentIndex(2);
        pages->repaint();
        QCOMPARE(takeDecoded(), QStringList());
    }

    // The action icons come with the first row under the mouse, once for
    // every list, and show the bundle's pictures.
    void listIconsOnFirstHover()
    {
        NiceList first, second;
        first.addItem(nicelisttest::profile("Office", "0", "0", "srv1", "User"));
        first.addItem(nicelisttest::profile("Home", "1", QString(), "srv2", "bob"));
        second.addItem(nicelisttest::profile("Shop", "0", "0", "srv3", "ann"));
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        // Only the rows' own icons: the new-profile row's and the profiles'.
        QCOMPARE(sorted(takeDecoded()),
                 sorted(QStringList{"icon.add.png", "icon.conntype.png", "icon.srv.png"}));
        for (NiceList *list : {&first, &second}) {
            NiceListItem *row = nicelisttest::rowAt(list, QPoint(10, 1));
            QVERIFY(row);
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(row, &enter);
        }
        QCOMPARE(sorted(takeDecoded()), sorted(listIcons));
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

    // The header's logo and the banner are held at their labels' size, and
    // follow a new size, looking as the label would scale the full picture.
    void scaledLabelsKeepTheirSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("logo") << "labLogo" << ":/img/Logo.png";
        QTest::newRow("banner") << "labPlanet" << ":/img/Planet.png";
    }

    void scaledLabelsKeepTheirSize()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        MainForm window(0, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *label = window.findChild<QLabel *>(name);
        QVERIFY(label);
        const QImage full = QPixmap::fromImage(QImage(path)).toImage();
        for (const QSize &size : {label->size(), label->size() - QSize(10, 4)}) {
            label->setMinimumSize(size);
            label->setMaximumSize(size);
            label->resize(size);
            QTRY_COMPARE(label->size(), size);
            const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
            QCOMPARE(shown.size(), size * label->devicePixelRatioF());
            QCOMPARE(shown, full.scaled(shown.size(), Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation)
                                .convertToFormat(shown.format()));
        }
        takeDecoded();
    }

    // A waiting style sheet is put in on the widget's first show, at once on
    // a widget already visible; a sheet set after that show stays.
    void sheetOnFirstShow_data()
    {
        QTest::addColumn<bool>("visibleFirst");
        QTest::newRow("hidden at the call") << false;
        QTest::newRow("visible at the call") << true;
    }

    void sheetOnFirstShow()
    {
        QFETCH(bool, visibleFirst);
        const QString waiting = QStringLiteral("QLabel { color: red; }");
        const QString later = QStringLiteral("QLabel { color: blue; }");
        QWidget root;
        auto *label = new QLabel(&root);
        label->setProperty("shownStyleSheet", waiting);
        if (visibleFirst)
            root.show();
        setStyleSheetsWhenShown(&root);
        QVERIFY(!label->property("shownStyleSheet").isValid());
        QCOMPARE(label->styleSheet(), visibleFirst ? waiting : QString());
        root.show();
        QCOMPARE(label->styleSheet(), waiting);
        label->setStyleSheet(later);
        label->hide();
        label->show();
        QCOMPARE(label->styleSheet(), later);
    }

    // Of two pictures asked for before the first show the later one is shown;
    // a picture set after that show stays.
    void pixmapOnFirstShow()
    {
        const QString first = QStringLiteral(":/img/icon.add.png");
        const QString second = QStringLiteral(":/img/icon.edit.png");
        const QString later = QStringLiteral(":/img/icon.delete.png");
        QWidget root;
        auto *label = new QLabel(&root);
        setPixmapWhenShown(label, first);
        setPixmapWhenShown(label, second);
        QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
        root.show();
        QCOMPARE(label->pixmap(Qt::ReturnByValue).cacheKey(), bundlePixmap(second).cacheKey());
        label->setPixmap(bundlePixmap(later));
        label->hide();
        label->show();
        QCOMPARE(label->pixmap(Qt::ReturnByValue).cacheKey(), bundlePixmap(later).cacheKey());
        takeDecoded();
    }

    // An icon made of a bundle picture's file decodes nothing when made;
    // it gives the sizes, pixels and drawing of Qt's own engine for the same
    // file, keeps no full-size picture (with the cache emptied it decodes
    // again) and is streamed so that it reads back as the same icon.
    void bundleIconAsQtEngine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("side-panel button") << "BorderButton.png" << QSize(44, 440);
        QTest::newRow("header icon") << "icon.close.normal.png" << QSize(18, 18);
        QTest::newRow("larger than the picture") << "icon.close.normal.png" << QSize(200, 100);
        QTest::newRow("one edge larger") << "BorderButton.png" << QSize(120, 300);
    }

    void bundleIconAsQtEngine()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString path = QStringLiteral(":/img/") + name;
        QTemporaryDir dir;
        const QString copy = dir.filePath(name);
        QVERIFY(QFile::copy(path, copy));
        const QIcon qt(copy); // not a bundle path: Qt's own engine
        takeDecoded();
        const QIcon bundle(path);
        QCOMPARE(takeDecoded(), QStringList());
        QCOMPARE(bundle.availableSizes(), qt.availableSizes());
        QCOMPARE(bundle.availableSizes(QIcon::Disabled), qt.availableSizes(QIcon::Disabled));
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                QCOMPARE(bundle.actualSize(size, mode, state), qt.actualSize(size, mode, state));
                QCOMPARE(bundle.pixmap(size, mode, state).toImage(),
                         qt.pixmap(size, mode, state).toImage());
                QImage drawn[2];
                const QIcon *icons[2] = {&bundle, &qt};
                for (int i = 0; i < 2; ++i) {
                    drawn[i] = QImage(size, QImage::Format_ARGB32_Premultiplied);
                    drawn[i].fill(Qt::transparent);
                    QPainter painter(&drawn[i]);
                    icons[i]->paint(&painter, drawn[i].rect(), Qt::AlignCenter, mode, state);
                }
                QCOMPARE(drawn[0], drawn[1]);
            }
        }
        QPixmapCache::clear();
        takeDecoded();
        const QImage shown = bundle.pixmap(size).toImage();
        QCOMPARE(takeDecoded(), QStringList{name});
        bundle.pixmap(size);
        QCOMPARE(takeDecoded(), QStringList());
        const QIcon read = streamedBack(bundle);
        QCOMPARE(read.availableSizes(), qt.availableSizes());
        QCOMPARE(read.pixmap(size).toImage(), shown);
        takeDecoded();
    }

    // An icon given more than the one file answers as Qt's own engine given
    // the same, and streams as it.
    void bundleIconWithMoreAsQtEngine()
    {
        const QString path = QStringLiteral(":/img/icon.close.normal.png");
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("icon.close.normal.png"));
        QVERIFY(QFile::copy(path, copy));
        const QPixmap on = bundlePixmap(QStringLiteral(":/img/icon.close.hover.png"));
        QIcon bundle(path), qt(copy);
        for (QIcon *icon : {&bundle, &qt}) {
            icon->addPixmap(on, QIcon::Normal, QIcon::On);
            icon->addFile(QStringLiteral(":/img/icon.add.png"), QSize(64, 64), QIcon::Active);
        }
        for (const QSize &size : {QSize(18, 18), QSize(64, 64), QSize(300, 300)}) {
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled}) {
                for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                    QCOMPARE(bundle.actualSize(size, mode, state), qt.actualSize(size, mode, state));
                    QCOMPARE(bundle.pixmap(size, mode, state).toImage(),
                             qt.pixmap(size, mode, state).toImage());
                    QCOMPARE(bundle.availableSizes(mode, state), qt.availableSizes(mode, state));
                }
            }
        }
        const QIcon read = streamedBack(bundle);
        QCOMPARE(read.availableSizes(QIcon::Active), qt.availableSizes(QIcon::Active));
        QCOMPARE(read.pixmap(QSize(64, 64), QIcon::Normal, QIcon::On).toImage(),
                 qt.pixmap(QSize(64, 64), QIcon::Normal, QIcon::On).toImage());
        takeDecoded();
    }

    // Through the one cache a picture is decoded once however often it is asked for.
    void cacheDecodesOnce()
    {
        const QPixmap first = bundlePixmap(QStringLiteral(":/img/icon.earth.png"));
        const QPixmap second = bundlePixmap(QStringLiteral(":/img/icon.earth.png"));
        QCOMPARE(takeDecoded(), QStringList{"icon.earth.png"});
        QCOMPARE(first.cacheKey(), second.cacheKey());
        QCOMPARE(first.toImage(), QImage(QStringLiteral(":/img/icon.earth.png"))
                                      .convertToFormat(first.toImage().format()));
    }
};

QTEST_MAIN(TestBundleImages)
#include "test_bundleimages.moc"
