// The main window and the settings file: the first start with its demo
// profiles, the stored selections and remembered fields, the close, the
// file's marking.
#include "corefiles.h"
#include "core/globals.h"
#include "resources/initresources.h"
#include "korvel_config.h"
#include "mainwindow/mainform.h"
#include "widgets/nicelist.h"
#include "core/profilestore.h"
#include "core/settingsfile.h"
#include "shownpicture.h"
#include "mainwindow/tabswidget.h"
#include "core/xorchaincipher.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <sys/stat.h>

using Fields = QMap<QString, QString>;
// Registering the alias lets one data column carry a whole expected widget-text map.
Q_DECLARE_METATYPE(Fields)

namespace {

// A non-null empty string, unlike QString(), which is null; nullAndEmptySurvive stores both kinds
// and expects the difference to survive a load and a save.
const QString emptyString = QStringLiteral("");

// Field order is name, kind, tariff, address, login, password; the tests index records the same
// way: [2] tariff, [3] address, [4] login, [5] password.
ConnInfo profile(const QString &name, const QString &kind, const QString &tariff,
                 const QString &address, const QString &login, const QString &password)
{
    return {name, kind, tariff, address, login, password};
}

QList<ConnInfo> threeProfiles()
{
    // "one" and "three" have kind "0" and "two" has kind "1" with a null tariff; tariffs "0" and
    // "1" give the two different tariff labels checked below.
    return {profile(QStringLiteral("one"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("p1")),
            profile(QStringLiteral("two"), QStringLiteral("1"), QString(), QStringLiteral("h2"),
                    QStringLiteral("u2"), QStringLiteral("p2")),
            profile(QStringLiteral("three"), QStringLiteral("0"), QStringLiteral("1"),
                    QStringLiteral("h3"), QStringLiteral("u3"), QStringLiteral("p3"))};
}

// Writes the file the window reads at construction, without going through MainForm: storeProfiles
// writes the list and selections, then each extra key is set as given. The QSettings object is
// destroyed at return, which flushes the file before a test constructs the window.
void writeStore(const QList<ConnInfo> &profiles, const QVector<int> &selected,
                const QVariantMap &keys = {})
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    storeProfiles(settings, profiles, selected);
    for (auto key = keys.begin(); key != keys.end(); ++key)
        settings.setValue(key.key(), key.value());
}

QByteArray storedPlainText()
{
    const QByteArray value = QSettings(settingsFilePath(), QSettings::IniFormat)
                                 .value(QStringLiteral("conns"))
                                 .toByteArray();
    // Decrypting with the configured key yields the plain bytes, so a test can compare them
    // exactly without decoding them into records.
    return XorChainCipher(korvel_config::profileCipherKey).decrypt(value);
}

StoredProfiles stored()
{
    StoredProfiles store;
    const QByteArray value = QSettings(settingsFilePath(), QSettings::IniFormat)
                                 .value(QStringLiteral("conns"))
                                 .toByteArray();
    // The result of decodeConns is not checked, so a caller sees whatever the call left in the two
    // lists.
    decodeConns(value, store.profiles, store.selected);
    return store;
}

QList<ConnInfo> rows(MainForm &window)
{
    auto *list = window.findChild<NiceList *>(QStringLiteral("niceList"));
    QList<ConnInfo> infos;
    // Rows are read back as ConnInfo records, so tests compare the data the list holds rather than
    // its painted text.
    for (int i = 0; i < list->itemCount(); ++i)
        infos << list->itemInfo(i);
    return infos;
}

QString text(MainForm &window, const char *name)
{
    // The QLineEdit lookup is tried first and the QLabel lookup second, so one helper reads both
    // the edit fields and the tariff label labConnType2.
    if (auto *field = window.findChild<QLineEdit *>(QLatin1String(name)))
        return field->text();
    return window.findChild<QLabel *>(QLatin1String(name))->text();
}

// What the window shows on both login pages.
Fields pages(MainForm &window)
{
    Fields shown;
    // The _2 suffix does not mark one page: edHost_2 is the first page's address and edLogin_2 is
    // the second page's login; page1c and pageSrv below group them correctly.
    for (const char *name : {"edHost_2", "edLogin", "edPassword", "labConnType2", "edHost",
                             "edLogin_2", "edPassword_2"})
        shown[QLatin1String(name)] = text(window, name);
    return shown;
}

Fields page1c(const QString &address, const QString &login, const QString &password,
              const QString &tariff)
{
    return {{QStringLiteral("edHost_2"), address},
            {QStringLiteral("edLogin"), login},
            {QStringLiteral("edPassword"), password},
            {QStringLiteral("labConnType2"), tariff}};
}

Fields pageSrv(const QString &address, const QString &login, const QString &password)
{
    return {{QStringLiteral("edHost"), address},
            {QStringLiteral("edLogin_2"), login},
            {QStringLiteral("edPassword_2"), password}};
}

// Keys from second overwrite those in first; page1c and pageSrv share no keys, so here this is a
// plain union.
Fields both(Fields first, const Fields &second)
{
    for (auto field = second.begin(); field != second.end(); ++field)
        first[field.key()] = field.value();
    return first;
}

// The state with nothing selected: every field empty and the tariff label at "СТАНДАРТ", the same
// label tariff "0" gives.
const Fields emptyPages = both(
    page1c(QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("СТАНДАРТ")),
    pageSrv(QStringLiteral(""), QStringLiteral(""), QStringLiteral("")));

bool samePicture(const QLabel *label, const char *resource)
{
    // The comparison against the resource image is left to showsPicture.
    return showsPicture(label, QString::fromLatin1(resource));
}

} // namespace

class TestMainFormSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initResources();
        // QFETCH needs the Fields type registered at run time as well as declared.
        qRegisterMetaType<Fields>();
    }

    // Runs before every test function. It removes the settings file and every file whose name
    // starts with it, including the backup copies from unreadableListIsKept, so each test starts
    // with no file. A file that cannot be removed fails the test.
    void init()
    {
        const QDir home = QDir::home();
        for (const QString &name :
             home.entryList({QStringLiteral("korvelrdp.ini*")}, QDir::Files | QDir::Hidden))
            QVERIFY(QFile::remove(home.filePath(name)));
    }

    void firstStart()
    {
        // With no settings file, construction alone must create the demo profiles.
        MainForm window(0, nullptr);
        QVERIFY(sameRows(rows(window), demoProfiles()));
        const QList<ConnInfo> demos = demoProfiles();
        // The first demo fills the first page and the second demo the second page.
        QCOMPARE(pages(window),
                 both(page1c(demos[0][3], demos[0][4], demos[0][5], QStringLiteral("КОМФОРТ")),
                      pageSrv(demos[1][3], demos[1][4], demos[1][5])));
        // On disk when the constructor ends, and owner-only from that write.
        QSettings file(settingsFilePath(), QSettings::IniFormat);
        // QSettings in INI format returns the boolean as the text "true".
        QCOMPARE(file.value(QStringLiteral("demoCreated")).toString(), QStringLiteral("true"));
        const StoredProfiles store = stored();
        QVERIFY(sameRows(store.profiles, demos));
        // Selection 0 names the first demo for the first page and 1 the second demo for the second
        // page.
        QCOMPARE(store.selected, QVector<int>({0, 1}));
        QCOMPARE(fileMode(settingsFilePath()), 0600);
        // The tariff key is written only by a close (see closeWrites), never by the constructor.
        QVERIFY(!file.contains(QStringLiteral("1c/connectionType")));
    }

    void demosDeletedStayAway()
    {
        {
            MainForm window(0, nullptr);
            auto *list = window.findChild<NiceList *>(QStringLiteral("niceList"));
            // Removing index 1 before index 0 keeps index 0 pointing at the first row; the other
            // order would shift the second row into index 0.
            list->removeItem(1);
            list->removeItem(0);
            window.close();
        }
        // The close saved an empty list, not the demos.
        QCOMPARE(stored().profiles.size(), 0);
        // demoCreated is still set from the first window, so a second start with an empty list
        // must not bring the demos back.
        MainForm window(0, nullptr);
        QCOMPARE(rows(window).size(), 0);
        window.close();
        QCOMPARE(stored().profiles.size(), 0);
        // With no rows, each of the two selections is saved as -1.
        QCOMPARE(stored().selected, QVector<int>({-1, -1}));
    }

    void demoCreatedWithoutConns()
    {
        {
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            // The marker alone, with no "conns" key, must stop the demos and leave "conns"
            // unwritten by the constructor.
            settings.setValue(QStringLiteral("demoCreated"), true);
        }
        MainForm window(0, nullptr);
        QCOMPARE(rows(window).size(), 0);
        QCOMPARE(pages(window), emptyPages);
        QVERIFY(
            !QSettings(settingsFilePath(), QSettings::IniFormat).contains(QStringLiteral("conns")));
    }

    // The stored selections after a load, as the next save writes them, and
    // what they fill in.
    void selections_data()
    {
        QTest::addColumn<QList<ConnInfo>>("profiles");
        QTest::addColumn<QVector<int>>("selected");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QVector<int>>("saved");
        QTest::addColumn<Fields>("shown");
        const QList<ConnInfo> three = threeProfiles();
        const Fields none1c = page1c(QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                                     QStringLiteral("СТАНДАРТ"));
        const Fields noneSrv = pageSrv(QStringLiteral(""), QStringLiteral(""), QStringLiteral(""));
        // 7 lies past the three rows, so the first page stays empty and the saved value is -1; 1
        // fills the second page from "two".
        QTest::newRow("[7, 1]") << three << QVector<int>{7, 1} << 3 << QVector<int>{-1, 1}
                                << both(none1c, pageSrv(QStringLiteral("h2"), QStringLiteral("u2"),
                                                        QStringLiteral("p2")));
        // A single entry: the missing second selection is saved as -1; "three" has tariff "1",
        // which gives "КОМФОРТ".
        QTest::newRow("[2]") << three << QVector<int>{2} << 3 << QVector<int>{2, -1}
                             << both(page1c(QStringLiteral("h3"), QStringLiteral("u3"),
                                            QStringLiteral("p3"), QStringLiteral("КОМФОРТ")),
                                     noneSrv);
        // A third entry, 9, is saved unchanged although no row has that index, while index 2 fills
        // the second page even though "three" has kind "0".
        QTest::newRow("three entries")
            << three << QVector<int>{0, 2, 9} << 3 << QVector<int>{0, 2, 9}
            << both(page1c(QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("p1"),
                           QStringLiteral("СТАНДАРТ")),
                    pageSrv(QStringLiteral("h3"), QStringLiteral("u3"), QStringLiteral("p3")));
        // An empty vector is saved as two -1 entries.
        QTest::newRow("none") << three << QVector<int>() << 3 << QVector<int>{-1, -1} << emptyPages;
        // The third profile merges into the first row: index 2 is no row, but
        // the stored record it names still fills the page.
        QList<ConnInfo> duplicate = three;
        // Same address and login as "one", an empty name, tariff "1" and password "new"; on load
        // it merges into row 0, leaving two rows.
        duplicate[2] = profile(emptyString, QStringLiteral("0"), QStringLiteral("1"),
                               QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("new"));
        // Stored index 2 fills the first page with h1/u1/new and "КОМФОРТ", but after the merge 2
        // names no row, so it is saved as -1.
        QTest::newRow("duplicate selected")
            << duplicate << QVector<int>{2, 1} << 2 << QVector<int>{-1, 1}
            << both(page1c(QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("new"),
                           QStringLiteral("КОМФОРТ")),
                    pageSrv(QStringLiteral("h2"), QStringLiteral("u2"), QStringLiteral("p2")));
        // A record after the merged one: its stored index lies past the rows.
        QList<ConnInfo> afterDuplicate = duplicate;
        // After the merge, "four" is at row 2 while its stored index is 3: 3 still fills the
        // second page, yet it is saved as -1.
        afterDuplicate << profile(QStringLiteral("four"), QStringLiteral("1"), QString(),
                                  QStringLiteral("h4"), QStringLiteral("u4"), QStringLiteral("p4"));
        QTest::newRow("selected after a duplicate")
            << afterDuplicate << QVector<int>{0, 3} << 3 << QVector<int>{0, -1}
            << both(page1c(QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("p1"),
                           QStringLiteral("СТАНДАРТ")),
                    pageSrv(QStringLiteral("h4"), QStringLiteral("u4"), QStringLiteral("p4")));
        // Index 0 names the surviving merged row and is saved unchanged; the page shows the record
        // at stored index 0, so its password is p1, not "new".
        QTest::newRow("duplicate, earlier selected")
            << duplicate << QVector<int>{0, 1} << 2 << QVector<int>{0, 1}
            << both(page1c(QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("p1"),
                           QStringLiteral("СТАНДАРТ")),
                    pageSrv(QStringLiteral("h2"), QStringLiteral("u2"), QStringLiteral("p2")));
        // A record of four strings (only an import makes one) is no row.
        QList<ConnInfo> cut = three;
        // A record with only four fields is no row, so selecting it leaves the first page empty
        // and saves -1, with two rows left.
        cut[0] = ConnInfo{QStringLiteral("cut"), QStringLiteral("0"), QStringLiteral("1"),
                          QStringLiteral("hx")};
        QTest::newRow("short record selected")
            << cut << QVector<int>{0, 1} << 2 << QVector<int>{-1, 1}
            << both(none1c,
                    pageSrv(QStringLiteral("h2"), QStringLiteral("u2"), QStringLiteral("p2")));
        // Tariffs 7 and -1 both give "КОМФОРТ", and the text "x" gives "СТАНДАРТ", the same as
        // "0"; profile "two", of kind "1", still fills the first page here.
        QList<ConnInfo> tariffs = three;
        tariffs[0][2] = QStringLiteral("7");
        tariffs[1][2] = QStringLiteral("-1");
        QTest::newRow("tariff 7") << tariffs << QVector<int>{0, -1} << 3 << QVector<int>{0, -1}
                                  << both(page1c(QStringLiteral("h1"), QStringLiteral("u1"),
                                                 QStringLiteral("p1"), QStringLiteral("КОМФОРТ")),
                                          noneSrv);
        QTest::newRow("tariff -1") << tariffs << QVector<int>{1, -1} << 3 << QVector<int>{1, -1}
                                   << both(page1c(QStringLiteral("h2"), QStringLiteral("u2"),
                                                  QStringLiteral("p2"), QStringLiteral("КОМФОРТ")),
                                           noneSrv);
        tariffs[2][2] = QStringLiteral("x");
        QTest::newRow("tariff x") << tariffs << QVector<int>{2, -1} << 3 << QVector<int>{2, -1}
                                  << both(page1c(QStringLiteral("h3"), QStringLiteral("u3"),
                                                 QStringLiteral("p3"), QStringLiteral("СТАНДАРТ")),
                                          noneSrv);
    }

    void selections()
    {
        QFETCH(QList<ConnInfo>, profiles);
        QFETCH(QVector<int>, selected);
        QFETCH(int, rowCount);
        QFETCH(QVector<int>, saved);
        QFETCH(Fields, shown);
        // The store must be on disk before construction, because the window reads it there.
        writeStore(profiles, selected);
        MainForm window(0, nullptr);
        QCOMPARE(rows(window).size(), rowCount);
        QCOMPARE(pages(window), shown);
        // The close writes the store. The saved profile count equals the row count, so merged and
        // short records are dropped from the file too.
        window.close();
        QCOMPARE(stored().selected, saved);
        QCOMPARE(stored().profiles.size(), rowCount);
    }

    void duplicatesShareOneRow()
    {
        QList<ConnInfo> profiles = threeProfiles();
        profiles << profile(emptyString, QStringLiteral("0"), QStringLiteral("1"),
                            QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("new"));
        writeStore(profiles, {-1, -1});
        MainForm window(0, nullptr);
        QCOMPARE(rows(window).size(), 3);
        // The merged row keeps the earlier name "one", because the later name is empty, and takes
        // tariff "1" and password "new" from the later record.
        QCOMPARE(rows(window)[0],
                 profile(QStringLiteral("one"), QStringLiteral("0"), QStringLiteral("1"),
                         QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("new")));
        QCOMPARE(rows(window)[1], profiles[1]);
    }

    // Fields of a selected profile stay; the stored login and address fill
    // only what is empty; passwords come only from profiles.
    void storedFieldsFillOnlyEmpty_data()
    {
        QTest::addColumn<QVector<int>>("selected");
        QTest::addColumn<Fields>("shown");
        QTest::newRow("nothing selected")
            << QVector<int>{-1, -1}
            << both(page1c(QStringLiteral("a1"), QStringLiteral("l1"), QStringLiteral(""),
                           QStringLiteral("СТАНДАРТ")),
                    pageSrv(QStringLiteral("as"), QStringLiteral("ls"), QStringLiteral("")));
        QTest::newRow("both selected")
            << QVector<int>{0, 1}
            << both(page1c(QStringLiteral("h1"), QStringLiteral("u1"), QStringLiteral("p1"),
                           QStringLiteral("СТАНДАРТ")),
                    pageSrv(QStringLiteral("h2"), QStringLiteral("u2"), QStringLiteral("p2")));
        // Indices 2 and 3 fill the first page from "three", with its empty login taken from the
        // stored l1, and the second page from "four", with its empty address taken from the stored
        // "as".
        QTest::newRow("selected without login")
            << QVector<int>{2, 3}
            << both(page1c(QStringLiteral("h3"), QStringLiteral("l1"), QStringLiteral("p3"),
                           QStringLiteral("КОМФОРТ")),
                    pageSrv(QStringLiteral("as"), QStringLiteral("u4"), QStringLiteral("p4")));
    }

    void storedFieldsFillOnlyEmpty()
    {
        QFETCH(QVector<int>, selected);
        QFETCH(Fields, shown);
        QList<ConnInfo> profiles = threeProfiles();
        // "three" loses its login and the added "four" has no address, so the stored login and
        // address have empty fields to fill.
        profiles[2][4] = emptyString;
        profiles << profile(QStringLiteral("four"), QStringLiteral("1"), QString(), emptyString,
                            QStringLiteral("u4"), QStringLiteral("p4"));
        // The stored passwords must never appear, whatever is selected.
        writeStore(profiles, selected,
                   {{QStringLiteral("1c/login"), QStringLiteral("l1")},
                    {QStringLiteral("1c/address"), QStringLiteral("a1")},
                    {QStringLiteral("srv/login"), QStringLiteral("ls")},
                    {QStringLiteral("srv/address"), QStringLiteral("as")},
                    {QStringLiteral("1c/password"), QStringLiteral("never shown")},
                    {QStringLiteral("srv/password"), QStringLiteral("never shown")}});
        MainForm window(0, nullptr);
        QCOMPARE(pages(window), shown);
    }

    void rememberOptions_data()
    {
        QTest::addColumn<QVariant>("stored1c");
        QTest::addColumn<QVariant>("storedSrv");
        QTest::addColumn<bool>("checked1c");
        QTest::addColumn<bool>("checkedSrv");
        // With no keys stored, both boxes show unchecked.
        QTest::newRow("absent") << QVariant() << QVariant() << false << false;
        QTest::newRow("1c") << QVariant(true) << QVariant(false) << true << false;
        QTest::newRow("srv") << QVariant(false) << QVariant(true) << false << true;
        QTest::newRow("both") << QVariant(true) << QVariant(true) << true << true;
    }

    void rememberOptions()
    {
        QFETCH(QVariant, stored1c);
        QFETCH(QVariant, storedSrv);
        QFETCH(bool, checked1c);
        QFETCH(bool, checkedSrv);
        QVariantMap keys;
        if (stored1c.isValid())
            keys[QStringLiteral("1c/rememberPassword")] = stored1c;
        if (storedSrv.isValid())
            keys[QStringLiteral("srv/rememberPassword")] = storedSrv;
        writeStore({}, {-1, -1}, keys);
        MainForm window(0, nullptr);
        const char *on = ":/img/ch.checked.png";
        const char *off = ":/img/ch.unchecked.png";
        // The checkbox state is read from the picture the label shows.
        QVERIFY(samePicture(window.findChild<QLabel *>(QStringLiteral("labCheck")),
                            checked1c ? on : off));
        QVERIFY(samePicture(window.findChild<QLabel *>(QStringLiteral("labCheck_2")),
                            checkedSrv ? on : off));
    }

    // A name never set and a name set to empty, a null tariff and a third
    // selection: a load and a save give the same bytes.
    void nullAndEmptySurvive()
    {
        const QList<ConnInfo> profiles{
            profile(QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("h1"),
                    QStringLiteral("u1"), QStringLiteral("p1")),
            profile(emptyString, QStringLiteral("1"), QString(), QStringLiteral("h2"),
                    QStringLiteral("u2"), emptyString)};
        // The third selection, 5, must also come back unchanged.
        writeStore(profiles, {1, 0, 5});
        const QByteArray before = storedPlainText();
        // Both fixed byte runs must be in the plain text before the load, so the byte comparison
        // after the close shows that they were kept.
        QVERIFY(before.contains(QByteArray::fromHex("00000006FFFFFFFF")));
        QVERIFY(before.contains(QByteArray::fromHex("0000000600000000")));
        {
            MainForm window(0, nullptr);
            window.close();
        }
        // Hex is compared so that a failure prints readable bytes.
        QCOMPARE(storedPlainText().toHex(), before.toHex());
    }

    void unreadableListIsKept()
    {
        // The list is encrypted with key 7 rather than the configured profile key, and the test
        // expects the window to find it unreadable.
        const QByteArray damaged =
            XorChainCipher(7).encrypt(writeConnsPlainText(threeProfiles(), {0, 1}));
        {
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("conns"), damaged);
        }
        // The copy's name is the settings path, ".conns-", the first 16 hex digits of the SHA-256
        // of the stored bytes, then ".bak", so the same damaged value always gives the same file
        // name.
        const QString copy =
            settingsFilePath() + QStringLiteral(".conns-") +
            QString::fromLatin1(
                QCryptographicHash::hash(damaged, QCryptographicHash::Sha256).toHex().left(16)) +
            QStringLiteral(".bak");
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("conns unreadable, kept in \"") +
                                                    copy + QStringLiteral("\"")));
        MainForm window(0, nullptr);
        QCOMPARE(rows(window).size(), 0);
        QCOMPARE(pages(window), emptyPages);
        QCOMPARE(readAll(copy), damaged);
        QCOMPARE(fileMode(copy), 0600);
        QSettings file(settingsFilePath(), QSettings::IniFormat);
        // An unreadable list does not count as a first start: no demos and no marker.
        QVERIFY(!file.contains(QStringLiteral("demoCreated")));
        // The damaged value stays in the file until the close overwrites it.
        QCOMPARE(file.value(QStringLiteral("conns")).toByteArray(), damaged);
        window.close();
        // The close writes an empty list, and the backup copy is left exactly as made.
        QCOMPARE(stored().profiles.size(), 0);
        QCOMPARE(readAll(copy), damaged);
    }

    void tabIndex_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("current");
        QTest::newRow("absent") << QVariant() << 0;
        // Stored 1 and 2 are used as they are; 3, -1 and a non-number all fall back to tab 0.
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("3") << QVariant(3) << 0;
        QTest::newRow("-1") << QVariant(-1) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("two")) << 0;
    }

    void tabIndex()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, current);
        writeStore({}, {-1, -1},
                   stored.isValid() ? QVariantMap{{QStringLiteral("tabIndex"), stored}}
                                    : QVariantMap());
        MainForm window(0, nullptr);
        auto *tabs = window.findChild<TabsWidget *>();
        // The member is read directly rather than through an accessor.
        QCOMPARE(tabs->mCurrentIndex, current);
        // Moving to a tab other than the loaded one proves the saved value comes from the close
        // and not from the load.
        tabs->setCurrentIndex(current == 2 ? 1 : 2);
        window.close();
        QCOMPARE(QSettings(settingsFilePath(), QSettings::IniFormat)
                     .value(QStringLiteral("tabIndex"))
                     .toInt(),
                 current == 2 ? 1 : 2);
    }

    // The three removals, only non-empty texts, the tariff, the list; the
    // close is accepted.
    void closeWrites()
    {
        // Selections 2 and 1 fill the first page from "three" and the second from "two".
        // config.json and both passwords are keys the close must remove; config2.json and host
        // must be left alone.
        writeStore(threeProfiles(), {2, 1},
                   {{QStringLiteral("config.json"), QStringLiteral("old")},
                    {QStringLiteral("1c/password"), QStringLiteral("old")},
                    {QStringLiteral("srv/password"), QStringLiteral("old")},
                    {QStringLiteral("srv/login"), QStringLiteral("stored srv login")},
                    {QStringLiteral("1c/address"), QStringLiteral("stored 1c address")},
                    {QStringLiteral("config2.json"), QStringLiteral("kept")},
                    {QStringLiteral("host"), QStringLiteral("http://h.example/dovave/")}});
        MainForm window(0, nullptr);
        // Cleared fields are not saved, so the stored second-page login and first-page address
        // stay as they were.
        window.findChild<QLineEdit *>(QStringLiteral("edLogin_2"))->clear();
        window.findChild<QLineEdit *>(QStringLiteral("edHost"))
            ->setText(QStringLiteral("new srv address"));
        window.findChild<QLineEdit *>(QStringLiteral("edLogin"))
            ->setText(QStringLiteral("new 1c login"));
        window.findChild<QLineEdit *>(QStringLiteral("edHost_2"))->clear();
        // A password typed into a field must not reach the file.
        window.findChild<QLineEdit *>(QStringLiteral("edPassword"))
            ->setText(QStringLiteral("typed secret"));
        // close() returns true only if the close was accepted.
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());

        QSettings file(settingsFilePath(), QSettings::IniFormat);
        for (const char *removed : {"config.json", "1c/password", "srv/password"})
            QVERIFY2(!file.contains(QLatin1String(removed)), removed);
        QCOMPARE(file.value(QStringLiteral("srv/login")).toString(),
                 QStringLiteral("stored srv login"));
        QCOMPARE(file.value(QStringLiteral("srv/address")).toString(),
                 QStringLiteral("new srv address"));
        QCOMPARE(file.value(QStringLiteral("1c/login")).toString(), QStringLiteral("new 1c login"));
        QCOMPARE(file.value(QStringLiteral("1c/address")).toString(),
                 QStringLiteral("stored 1c address"));
        // "1" is the tariff of "three", which the first page shows.
        QCOMPARE(file.value(QStringLiteral("1c/connectionType")).toString(), QStringLiteral("1"));
        // The tabs were not touched, so tab 0 is saved.
        QCOMPARE(file.value(QStringLiteral("tabIndex")).toString(), QStringLiteral("0"));
        QCOMPARE(file.value(QStringLiteral("config2.json")).toString(), QStringLiteral("kept"));
        QCOMPARE(file.value(QStringLiteral("host")).toString(),
                 QStringLiteral("http://h.example/dovave/"));
        // The raw file bytes are searched, so the typed password is absent from every key, not
        // just from the password keys.
        QVERIFY(!readAll(settingsFilePath()).contains("typed secret"));
        // Editing the fields does not change the stored profile list.
        QVERIFY(sameRows(stored().profiles, threeProfiles()));
        QCOMPARE(stored().selected, QVector<int>({2, 1}));
        QCOMPARE(fileMode(settingsFilePath()), 0600);
    }

    void destructorMarksTheFile()
    {
        {
            MainForm window(0, nullptr);
            // The file is made group- and world-readable while the window lives; the destructor
            // must set it back to 0600.
            QVERIFY(chmod(QFile::encodeName(settingsFilePath()).constData(), 0644) == 0);
        }
        QCOMPARE(fileMode(settingsFilePath()), 0600);
        MainForm again(0, nullptr);
        // The demos written by the first window are read back as two rows.
        QCOMPARE(rows(again).size(), 2);
    }

    // The real program's first start: the demo store is on disk, owner-only,
    // while the window is up.
    void realProgramFirstStart()
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The built program runs as a separate process, so the check covers its real start-up
        // path.
        program.start(QStringLiteral(KORVEL_BINARY_PATH), QStringList());
        QVERIFY(program.waitForStarted());
        // The test polls for up to 20 seconds until the store appears while the program is still
        // running.
        QTRY_VERIFY_WITH_TIMEOUT(
            QSettings(settingsFilePath(), QSettings::IniFormat).contains(QStringLiteral("conns")),
            20000);
        // kill() sends SIGKILL on Unix, so no close or destructor runs: the 0600 mode and the demo
        // store must both come from start-up alone.
        program.kill();
        program.waitForFinished();
        QCOMPARE(fileMode(settingsFilePath()), 0600);
        QVERIFY(sameRows(stored().profiles, demoProfiles()));
        QCOMPARE(stored().selected, QVector<int>({0, 1}));
    }

private:
    static bool sameRows(const QList<ConnInfo> &a, const QList<ConnInfo> &b)
    {
        // Two lists count as equal when writeProfileStream gives them identical bytes, so this
        // comparison is exactly as strict as that serialiser.
        return writeProfileStream(a) == writeProfileStream(b);
    }
};

QTEST_MAIN(TestMainFormSettings)
#include "test_mainform_settings.moc"
