// The profile page: delete, edit, new profile, move and double click, with
// the selections of both login pages kept on their rows; export to and
// import from enciphered profile files.
#include "clientstandin.h"
#include "corefiles.h"
#include "widgets/dbformconfirm.h"
#include "widgets/dbinput.h"
#include "widgets/filedialog.h"
#include "resources/initresources.h"
#include "mainformfixture.h"
#include "widgets/nicelist.h"
#include "permissionbits.h"
#include "core/profilefile.h"
#include "core/profilestore.h"
#include "mainwindow/tabswidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace mainformtest;

Q_DECLARE_METATYPE(QList<ConnInfo>)

namespace {

constexpr int L = 24;

QList<ConnInfo> numberedProfiles(int count)
{
    QList<ConnInfo> profiles;
    for (int i = 0; i < count; ++i)
        profiles << profile(QStringLiteral("P%1").arg(i), QString::number(i % 2),
                            i % 2 ? QString() : QStringLiteral("0"),
                            QStringLiteral("host%1").arg(i), QStringLiteral("user%1").arg(i),
                            QStringLiteral("pw%1").arg(i));
    return profiles;
}

QStringList namesOf(const QList<ConnInfo> &profiles)
{
    QStringList names;
    for (const ConnInfo &p : profiles)
        names << p.value(0);
    return names;
}

// Runs act on the next modal dialog of type T once it is open; gives up after
// a few seconds (the test's own checks then fail).
template <typename T> void whenOpen(std::function<void(T *)> act, int triesLeft = 300)
{
    QTimer::singleShot(10, [act, triesLeft] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(dialog);
            return;
        }
        if (triesLeft > 0)
            whenOpen<T>(act, triesLeft - 1);
    });
}

void clickButton(QWidget *dialog, const char *name)
{
    auto *button = dialog->findChild<QPushButton *>(QLatin1String(name));
    if (button)
        button->click();
}

} // namespace

class TestMainFormProfiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;
    std::unique_ptr<ClientStandIn> mClient;
    std::unique_ptr<PathGuard> mPath;
    std::unique_ptr<MainForm> mWindow;

    MainForm *makeWindow(const QList<ConnInfo> &profiles, const QVector<int> &selected)
    {
        writeStore(profiles, selected);
        mWindow.reset(windowWithConfig(mDir.path(), configDocument()));
        MainForm *window = mWindow.get();
        window->findChild<TabsWidget *>()->setCurrentIndex(2);
        return window;
    }

    NiceList *list() { return child<NiceList>(mWindow.get(), QStringLiteral("niceList")); }

    QList<ConnInfo> rows()
    {
        QList<ConnInfo> result;
        for (int i = 0; i < list()->itemCount(); ++i)
            result << list()->itemInfo(i);
        return result;
    }

    // A press in a row's action zone: delete 10 pixels from the right edge,
    // edit 40.
    void pressAction(int row, int actionId)
    {
        const int x = list()->width() - (actionId == 0 ? 10 : 40);
        QTest::mousePress(list(), Qt::LeftButton, Qt::NoModifier, QPoint(x, row * L + L / 2));
    }

    // Saves the window's state through its close handler and reads it back.
    Store closeAndRead()
    {
        mWindow->close();
        return readStore();
    }

private slots:
    void initTestCase()
    {
        initResources();
        QVERIFY(mDir.isValid());
        mClient.reset(new ClientStandIn(mDir.path()));
        QVERIFY(mClient->ok());
    }

    void init()
    {
        mClient->reset();
        mPath.reset(new PathGuard(mDir.path()));
    }

    void cleanup()
    {
        mWindow.reset();
        mPath.reset();
    }

    void deleteProfile_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QVector<int>>("before");
        QTest::addColumn<QVector<int>>("after");
        QTest::newRow("row 1 of [1, 3]") << 1 << QVector<int>{1, 3} << QVector<int>{-1, 2};
        QTest::newRow("row 3 of [1, 3]") << 3 << QVector<int>{1, 3} << QVector<int>{1, -1};
        QTest::newRow("row 0 of [-1, 2]") << 0 << QVector<int>{-1, 2} << QVector<int>{-1, 1};
        QTest::newRow("last row of [4, 4]") << 4 << QVector<int>{4, 4} << QVector<int>{-1, -1};
        QTest::newRow("row 2 of [0, 1]") << 2 << QVector<int>{0, 1} << QVector<int>{0, 1};
    }

    void deleteProfile()
    {
        QFETCH(int, row);
        QFETCH(QVector<int>, before);
        QFETCH(QVector<int>, after);
        QList<ConnInfo> profiles = numberedProfiles(5);
        makeWindow(profiles, before);
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));

        bool asked = false;
        whenOpen<DbFormConfirm>([&asked](DbFormConfirm *dialog) {
            asked = true;
            clickButton(dialog, "btConfirm");
        });
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_niceList_onItemAction");
        QTest::ignoreMessage(QtDebugMsg, "delete");
        pressAction(row, 0);
        QVERIFY(asked);

        profiles.removeAt(row);
        QCOMPARE(rows(), profiles);
        const Store saved = readStore(); // saved at once
        QCOMPARE(saved.profiles, profiles);
        QCOMPARE(saved.selected, after);
    }

    void deleteCancelled()
    {
        const QList<ConnInfo> profiles = numberedProfiles(3);
        makeWindow(profiles, {1, 2});
        const QByteArray file = readAll(iniPath());
        whenOpen<DbFormConfirm>(
            [](DbFormConfirm *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        pressAction(1, 0);
        QCOMPARE(rows(), profiles);
        QCOMPARE(readAll(iniPath()), file);
    }

    void move_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("hovered");
        QTest::addColumn<QVector<int>>("before");
        QTest::addColumn<QVector<int>>("after");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("1 to 3 with [1, 2]") << 1 << 3 << QVector<int>{1, 2} << QVector<int>{3, 1}
                                            << QStringList{QStringLiteral("1 -1")};
        QTest::newRow("3 to 0 with [0, 3]") << 3 << 0 << QVector<int>{0, 3} << QVector<int>{1, 0}
                                            << QStringList{QStringLiteral("0 +1")};
        QTest::newRow("0 to 2 with [-1, 4]")
            << 0 << 2 << QVector<int>{-1, 4} << QVector<int>{-1, 4}
            << QStringList{QStringLiteral("0 rejected"), QStringLiteral("1 rejected")};
        QTest::newRow("4 to 1 with [1, 4]") << 4 << 1 << QVector<int>{1, 4} << QVector<int>{2, 1}
                                            << QStringList{QStringLiteral("0 +1")};
        QTest::newRow("2 to 4 with [3, 4]")
            << 2 << 4 << QVector<int>{3, 4} << QVector<int>{2, 3}
            << QStringList{QStringLiteral("0 -1"), QStringLiteral("1 -1")};
    }

    void move()
    {
        QFETCH(int, dragged);
        QFETCH(int, hovered);
        QFETCH(QVector<int>, before);
        QFETCH(QVector<int>, after);
        QFETCH(QStringList, notes);
        makeWindow(numberedProfiles(5), before);
        const QByteArray file = readAll(iniPath());
        const auto vectorText = [](const QVector<int> &v) {
            QStringList items;
            for (int i : v)
                items << QString::number(i);
            return QStringLiteral("QVector(%1)").arg(items.join(QStringLiteral(", ")));
        };
        QTest::ignoreMessage(
            QtDebugMsg, qPrintable(QStringLiteral("MainForm::on_niceList_onRearranged %1 %2 %3")
                                       .arg(dragged)
                                       .arg(hovered)
                                       .arg(vectorText(before))));
        for (const QString &note : notes)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(note));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(vectorText(after)));
        // The list reports a finished drag.
        QVERIFY(QMetaObject::invokeMethod(list(), "onRearranged", Q_ARG(int, dragged),
                                          Q_ARG(int, hovered)));
        QCOMPARE(readAll(iniPath()), file); // nothing saved
        QCOMPARE(closeAndRead().selected, after);
    }

    void edit_data()
    {
        QTest::addColumn<QList<ConnInfo>>("profiles");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("kindLabel");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QVector<int>>("before");
        QTest::addColumn<QVector<int>>("after");
        QTest::addColumn<ConnInfo>("edited");
        const QList<ConnInfo> six = numberedProfiles(6);
        QTest::newRow("1C row 2 to server, 1C selection 5")
            << six << 2 << "chCom1_2"
            << "" << QVector<int>{5, 3} << QVector<int>{-1, 3}
            << profile(QStringLiteral("P2"), QStringLiteral("1"), QString(),
                       QStringLiteral("host2"), QStringLiteral("user2"), QStringLiteral("pw2"));
        QTest::newRow("server row 1 to 1C, server selection elsewhere")
            << six << 1 << "chStd1_2"
            << "" << QVector<int>{0, 4} << QVector<int>{0, -1}
            << profile(QStringLiteral("P1"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("host1"), QStringLiteral("user1"), QStringLiteral("pw1"));
        QTest::newRow("same kind, new login")
            << six << 2 << ""
            << "user4" << QVector<int>{2, 3} << QVector<int>{2, 3}
            << profile(QStringLiteral("P2"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("host2"), QStringLiteral("user4"), QStringLiteral("pw2"));
        QList<ConnInfo> imported = six;
        imported[3] =
            profile(QStringLiteral("Imported"), QStringLiteral("7"), QStringLiteral("9"),
                    QStringLiteral("host3"), QStringLiteral("user3"), QStringLiteral("pw3"));
        QTest::newRow("kind without a page")
            << imported << 3 << "chStd1_2"
            << "" << QVector<int>{1, 3} << QVector<int>{1, 3}
            << profile(QStringLiteral("Imported"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("host3"), QStringLiteral("user3"), QStringLiteral("pw3"));
    }

    void edit()
    {
        QFETCH(QList<ConnInfo>, profiles);
        QFETCH(int, row);
        QFETCH(QString, kindLabel);
        QFETCH(QString, login);
        QFETCH(QVector<int>, before);
        QFETCH(QVector<int>, after);
        QFETCH(ConnInfo, edited);
        makeWindow(profiles, before);
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
        whenOpen<DbInput>([kindLabel, login](DbInput *dialog) {
            if (!kindLabel.isEmpty())
                QTest::mousePress(dialog->findChild<QWidget *>(kindLabel), Qt::LeftButton);
            if (!login.isEmpty())
                dialog->findChild<QLineEdit *>(QStringLiteral("edLogin"))->setText(login);
            clickButton(dialog, "btConfirm");
        });
        QTest::ignoreMessage(QtDebugMsg, "edit");
        pressAction(row, 1);

        profiles[row] = edited;
        QCOMPARE(rows(), profiles); // in place, no merge
        const Store saved = readStore();
        QCOMPARE(saved.profiles, profiles);
        QCOMPARE(saved.selected, after);
    }

    void editCancelled()
    {
        const QList<ConnInfo> profiles = numberedProfiles(3);
        makeWindow(profiles, {0, 1});
        const QByteArray file = readAll(iniPath());
        whenOpen<DbInput>([](DbInput *dialog) {
            QTest::mousePress(dialog->findChild<QWidget *>(QStringLiteral("chCom1_2")),
                              Qt::LeftButton);
            clickButton(dialog, "btCancel");
        });
        pressAction(0, 1);
        QCOMPARE(rows(), profiles);
        QCOMPARE(readAll(iniPath()), file);
    }

    void newProfile_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("row");
        QTest::newRow("login and address of row 0") << "host0"
                                                    << "user0" << 3 << 0;
        QTest::newRow("a new one") << "host9"
                                   << "user9" << 4 << 3;
    }

    void newProfile()
    {
        QFETCH(QString, address);
        QFETCH(QString, login);
        QFETCH(int, rowCount);
        QFETCH(int, row);
        makeWindow(numberedProfiles(3), {2, 1});
        whenOpen<DbInput>([address, login](DbInput *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("edName"))
                ->setText(QStringLiteral(" Новый "));
            dialog->findChild<QLineEdit *>(QStringLiteral("edHost"))->setText(address);
            dialog->findChild<QLineEdit *>(QStringLiteral("edLogin"))->setText(login);
            dialog->findChild<QLineEdit *>(QStringLiteral("edPass"))
                ->setText(QStringLiteral("pw-new"));
            QTest::mousePress(dialog->findChild<QWidget *>(QStringLiteral("chCom1_2")),
                              Qt::LeftButton);
            clickButton(dialog, "btConfirm");
        });
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_niceList_onNewProfile");
        // The new-profile row is the last one.
        QTest::mousePress(list(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 3 * L + L / 2));

        QCOMPARE(list()->itemCount(), rowCount);
        QCOMPARE(list()->itemInfo(row),
                 profile(QStringLiteral("Новый"), QStringLiteral("1"), QString(), address, login,
                         QStringLiteral("pw-new")));
        QCOMPARE(list()->size(), list()->sizeHint());
        const Store saved = readStore();
        QCOMPARE(saved.profiles, rows());
        QCOMPARE(saved.selected, (QVector<int>{2, 1}));
    }

    // The server road with the profile's fields; the window stays on screen.
    void doubleClickConnects()
    {
        const ConnInfo server =
            profile(QStringLiteral("Офис: 7"), QStringLiteral("1"), QString(),
                    QStringLiteral("srv7.korvelia.example:9991"), QStringLiteral("KORV\\pilot"),
                    QStringLiteral("Pilot_Entry728"));
        makeWindow({numberedProfiles(1).first(), server}, {-1, -1});
        MessageRecorder recorder;
        QTest::mouseDClick(list(), Qt::LeftButton, Qt::NoModifier, QPoint(60, L + L / 2));
        QVERIFY(QTest::qWaitFor([this] { return mClient->done(); }, 15000));
        const QString path = QString::fromLocal8Bit(readAll(mClient->recordFile(".arg1")));
        QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("Офис 7 (")),
                 qPrintable(path));
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(readAll(path).constData() + 2),
                               (readAll(path).size() - 2) / 2);
        QVERIFY(text.contains(QStringLiteral("full address:s:srv7.korvelia.example:9991\r\n")));
        QVERIFY(text.contains(QStringLiteral("username:s:KORV\\pilot\r\n")));
        QVERIFY(mWindow->isVisible());
        QVERIFY(!mWindow->findChild<QSystemTrayIcon *>()->isVisible());
        QVERIFY(MessageRecorder::messages().contains(QStringLiteral("MainForm::doConnectServer")));
        for (const QString &line : qAsConst(MessageRecorder::messages()))
            QVERIFY2(!line.contains(QStringLiteral("Pilot_Entry728")), qPrintable(line));
    }

    void shortRecordIsNotConnected()
    {
        makeWindow({}, {});
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_niceList_onItemClick");
        QTest::ignoreMessage(QtDebugMsg, "invalid conn info (\"n\", \"1\", \"\", \"h\", \"u\")");
        QVERIFY(QMetaObject::invokeMethod(
            list(), "onItemClick",
            Q_ARG(QStringList,
                  (QStringList{QStringLiteral("n"), QStringLiteral("1"), QStringLiteral(""),
                               QStringLiteral("h"), QStringLiteral("u")})),
            Q_ARG(int, 0)));
        QTest::qWait(200);
        QVERIFY(!mClient->done());
    }

    void exportEmptyList()
    {
        makeWindow({}, {});
        const QString target = mDir.filePath(QStringLiteral("empty-export"));
        FileDialog::setNextFileNameForTests(target);
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btExport")),
                          Qt::LeftButton);
        QCOMPARE(FileDialog::lastCaptionForTests(),
                 QStringLiteral("Выберете файл, в который будут экспортированы профили"));
        const QByteArray bytes = readAll(target);
        QCOMPARE(bytes.size(), 9);
        QCOMPARE(bytes.left(2), QByteArray("\x03\x02"));
        QCOMPARE(fileMode(target), 0600);
        QList<ConnInfo> read{ConnInfo{QStringLiteral("x")}};
        QVERIFY(readProfileFile(bytes, read));
        QVERIFY(read.isEmpty());
    }

    // An existing file is replaced whole and becomes the owner's alone.
    void exportOverAnExistingFile()
    {
        const QList<ConnInfo> profiles = numberedProfiles(4);
        makeWindow(profiles, {0, 1});
        const QString target = mDir.filePath(QStringLiteral("shared-export"));
        QVERIFY(writeFile(target, QByteArray(5000, 'x')));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadGroup | QFile::ReadOther));
        const QByteArray settings = readAll(iniPath());
        FileDialog::setNextFileNameForTests(target);
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btExport")),
                          Qt::LeftButton);
        QCOMPARE(fileMode(target), 0600);
        QList<ConnInfo> read;
        QVERIFY(readProfileFile(readAll(target), read));
        QCOMPARE(read, profiles);
        QCOMPARE(readAll(iniPath()), settings);
        QCOMPARE(
            QDir(mDir.path()).entryList(QStringList{QStringLiteral("shared-export*")}, QDir::Files),
            QStringList{QStringLiteral("shared-export")});
    }

    // A folder that takes no new file: an existing file that may be written
    // is written in place; one that may not stays as it was, with a debug line.
    void exportIntoReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("writable file") << true;
        QTest::newRow("read-only file") << false;
    }

    void exportIntoReadOnlyFolder()
    {
        QFETCH(bool, writable);
        const QList<ConnInfo> profiles = numberedProfiles(3);
        makeWindow(profiles, {0, 1});
        const QString folder = mDir.filePath(QStringLiteral("read-only-%1").arg(writable));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/profiles");
        const QByteArray old(300, 'x');
        QVERIFY(writeFile(target, old));
        QVERIFY(QFile::setPermissions(target, writable ? QFile::ReadOwner | QFile::WriteOwner
                                                       : QFile::ReadOwner));
        const QByteArray folderName = QFile::encodeName(folder);
        QCOMPARE(chmod(folderName.constData(), 0555), 0);
        struct FolderBack
        {
            QByteArray name;
            ~FolderBack() { chmod(name.constData(), 0755); }
        } folderBack{folderName};
        MessageRecorder recorder;
        {
            PermissionBitsBind bind;
            QVERIFY2(bind.ok(), "permission bits cannot be made to bind");
            FileDialog::setNextFileNameForTests(target);
            QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btExport")),
                              Qt::LeftButton);
        }
        const QString failed = QStringLiteral("\"%1\" export failed:").arg(target);
        const QStringList failures =
            MessageRecorder::messages().filter(QRegularExpression(
                QStringLiteral("^") + QRegularExpression::escape(failed)));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("profiles")});
        if (writable) {
            QList<ConnInfo> read;
            QVERIFY(readProfileFile(readAll(target), read));
            QCOMPARE(read, profiles);
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(readAll(target), old);
            QCOMPARE(failures.size(), 1);
        }
    }

    void cancelledDialogsChangeNothing()
    {
        const QList<ConnInfo> profiles = numberedProfiles(2);
        makeWindow(profiles, {0, 1});
        const QStringList before = QDir(mDir.path()).entryList(QDir::Files);
        FileDialog::setNextFileNameForTests(QString());
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btExport")),
                          Qt::LeftButton);
        FileDialog::setNextFileNameForTests(QString());
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                          Qt::LeftButton);
        QCOMPARE(FileDialog::lastCaptionForTests(),
                 QStringLiteral("Открыть файл профилей для импорта"));
        QCOMPARE(QDir(mDir.path()).entryList(QDir::Files), before);
        QCOMPARE(rows(), profiles);
    }

    void import_data()
    {
        QTest::addColumn<QList<ConnInfo>>("stored");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("names");
        const QList<ConnInfo> three = numberedProfiles(3);
        QTest::newRow("its own export")
            << three << profileFileBytes(writeProfileStream(three))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")};
        QTest::newRow("into an empty list")
            << QList<ConnInfo>() << profileFileBytes(writeProfileStream(three))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")};
        QTest::newRow("empty export")
            << three << profileFileBytes(writeProfileStream({}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")};
        const QList<ConnInfo> twins{
            profile(QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("1"),
                    QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("first")),
            profile(QStringLiteral("B"), QStringLiteral("1"), QString(), QStringLiteral("h"),
                    QStringLiteral("u"), QStringLiteral("second"))};
        QTest::newRow("two with one login and address")
            << three << profileFileBytes(writeProfileStream(twins))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("B")};
        QTest::newRow("merge keeps the row's name for an empty one")
            << three
            << profileFileBytes(writeProfileStream(
                   {profile(QStringLiteral(""), QStringLiteral("1"), QString(),
                            QStringLiteral("host0"), QStringLiteral("user0"),
                            QStringLiteral("new")),
                    profile(QStringLiteral("Q"), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("q"), QStringLiteral("q"))}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Q")};
        QTest::newRow("short and long records")
            << three
            << profileFileBytes(writeProfileStream(
                   {ConnInfo{QStringLiteral("five"), QStringLiteral("1"), QStringLiteral(""),
                             QStringLiteral("h5"), QStringLiteral("u5")},
                    ConnInfo{QStringLiteral("seven"), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("h7"), QStringLiteral("u7"), QStringLiteral("pw"),
                             QStringLiteral("extra")},
                    ConnInfo{}}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("seven")};
        // Fields that would end a line of a connection file: the record stays
        // out, the others of the file come in.
        const ConnInfo good = profile(QStringLiteral("Good"), QStringLiteral("1"), QString(),
                                      QStringLiteral("good.example"), QStringLiteral("pilot"));
        const QString injected = QStringLiteral(
            "rdp.example:9991\r\nalternate shell:s:cmd.exe\r\ndrivestoredirect:s:*");
        QTest::newRow("settings in an address")
            << three
            << profileFileBytes(
                   writeProfileStream({profile(QStringLiteral("Bad"), QStringLiteral("1"),
                                               QString(), injected, QStringLiteral("pilot")),
                                       good}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Good")};
        QTest::newRow("second user name in a login")
            << three
            << profileFileBytes(writeProfileStream(
                   {good, profile(QStringLiteral("Bad"), QStringLiteral("0"), QStringLiteral("1"),
                                  QStringLiteral("h"),
                                  QString::fromUtf16(u"pilot\0\r\nusername:s:admin", 24))}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Good")};
        QTest::newRow("U+2028 in an address")
            << three
            << profileFileBytes(writeProfileStream(
                   {profile(QStringLiteral("Bad"), QStringLiteral("1"), QString(),
                            QStringLiteral("h\u2028drivestoredirect:s:*"), QStringLiteral("u")),
                    good}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Good")};
        QTest::newRow("line break in a name that would merge")
            << three
            << profileFileBytes(
                   writeProfileStream({profile(QStringLiteral("Bad\r\n"), QStringLiteral("1"),
                                               QString(), QStringLiteral("host0"),
                                               QStringLiteral("user0"), QStringLiteral("new")),
                                       good}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Good")};
        QTest::newRow("line break in a password is kept")
            << three
            << profileFileBytes(
                   writeProfileStream({profile(QStringLiteral("Pw"), QStringLiteral("1"), QString(),
                                               QStringLiteral("pw.example"), QStringLiteral("u"),
                                               QStringLiteral("line\r\nbreak\0"))}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Pw")};
        QByteArray damaged = profileFileBytes(writeProfileStream(three));
        damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x10);
        QTest::newRow("damaged") << three << damaged
                                 << QStringList{QStringLiteral("P0"), QStringLiteral("P1"),
                                                QStringLiteral("P2")};
        QTest::newRow("not an envelope")
            << three << QByteArray(300, '\x03')
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")};
    }

    void import()
    {
        QFETCH(QList<ConnInfo>, stored);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, names);
        // Selections of rows that exist, so that they are loaded as they are.
        const QVector<int> selected = stored.isEmpty() ? QVector<int>{-1, -1} : QVector<int>{0, 1};
        makeWindow(stored, selected);
        const QByteArray settings = readAll(iniPath());
        const QString source = mDir.filePath(QStringLiteral("import"));
        QVERIFY(writeFile(source, file));
        FileDialog::setNextFileNameForTests(source);
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                          Qt::LeftButton);
        QCOMPARE(namesOf(rows()), names);
        QCOMPARE(list()->size(), list()->sizeHint());
        QCOMPARE(readAll(iniPath()), settings); // nothing saved
        QCOMPARE(closeAndRead().selected, selected);
    }

    // No list holds more than maxProfiles: an import takes the file's records
    // in order until the list is full and says in one debug line how many it
    // refused; nothing is saved.
    void importStopsAtTheBound_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("inFile");
        QTest::addColumn<int>("refused");
        QTest::newRow("more than the bound into an empty list") << 0 << maxProfiles + 7 << 7;
        QTest::newRow("more than the bound into a list of two") << 2 << maxProfiles + 7 << 9;
        QTest::newRow("what just fills a list of two") << 2 << maxProfiles - 2 << 0;
    }

    void importStopsAtTheBound()
    {
        QFETCH(int, stored);
        QFETCH(int, inFile);
        QFETCH(int, refused);
        const QList<ConnInfo> kept = numberedProfiles(stored);
        makeWindow(kept, {-1, -1});
        const QByteArray settings = readAll(iniPath());
        QList<ConnInfo> records;
        for (int i = 0; i < inFile; ++i)
            records << profile(QStringLiteral("F%1").arg(i), QStringLiteral("1"), QString(),
                               QStringLiteral("file%1").arg(i), QStringLiteral("u"));
        const QString source = mDir.filePath(QStringLiteral("long"));
        QVERIFY(writeFile(source, profileFileBytes(writeProfileStream(records))));
        FileDialog::setNextFileNameForTests(source);
        if (refused > 0)
            QTest::ignoreMessage(QtDebugMsg,
                                 qPrintable(QStringLiteral("import refused %1 of %2 profiles: the "
                                                           "list holds at most %3 profiles")
                                                .arg(refused)
                                                .arg(inFile)
                                                .arg(maxProfiles)));
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                          Qt::LeftButton);
        QCOMPARE(list()->itemCount(), maxProfiles);
        QCOMPARE(rows(), kept + records.mid(0, maxProfiles - stored));
        QCOMPARE(list()->size(), list()->sizeHint());
        QCOMPARE(readAll(iniPath()), settings);
    }

    // A stored list over the bound is the user's own file: the window takes
    // its first maxProfiles profiles (a selection beyond them is none), and
    // neither the start nor any save writes the cut list over the file.
    void storedListOverTheBoundStays_data()
    {
        QTest::addColumn<QString>("save");
        QTest::newRow("close") << "close";
        QTest::newRow("delete, then close") << "delete";
    }

    void storedListOverTheBoundStays()
    {
        QFETCH(QString, save);
        const QList<ConnInfo> profiles = numberedProfiles(maxProfiles + 4);
        const QString loaded = QStringLiteral("conns holds %1 profiles: the first %2 are loaded, "
                                              "and the stored list is kept as it is")
                                   .arg(maxProfiles + 4)
                                   .arg(maxProfiles);
        const QString notWritten =
            QStringLiteral("conns not written: the stored list holds %1 profiles, more than "
                           "the %2 loaded")
                .arg(maxProfiles + 4)
                .arg(maxProfiles);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(loaded));
        makeWindow(profiles, {3, maxProfiles + 1});
        const QByteArray conns = storedValue(QStringLiteral("conns")).toByteArray();
        QCOMPARE(readStore().profiles.size(), maxProfiles + 4);
        QCOMPARE(rows(), profiles.mid(0, maxProfiles));
        QCOMPARE(child<QLineEdit>(mWindow.get(), QStringLiteral("edLogin"))->text(),
                 QStringLiteral("user3"));
        QCOMPARE(child<QLineEdit>(mWindow.get(), QStringLiteral("edLogin_2"))->text(), QString());

        if (save == QLatin1String("delete")) {
            whenOpen<DbFormConfirm>(
                [](DbFormConfirm *dialog) { clickButton(dialog, "btConfirm"); });
            QTest::ignoreMessage(QtDebugMsg, qPrintable(notWritten));
            pressAction(0, 0);
            QCOMPARE(list()->itemCount(), maxProfiles - 1);
        }
        QCOMPARE(storedValue(QStringLiteral("conns")).toByteArray(), conns);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(notWritten));
        const Store store = closeAndRead();
        QCOMPARE(storedValue(QStringLiteral("conns")).toByteArray(), conns);
        QVERIFY(store.ok);
        QCOMPARE(store.profiles, profiles);
        QCOMPARE(store.selected, QVector<int>({3, maxProfiles + 1}));
    }

    void importedTwinsKeepTheSecond()
    {
        makeWindow({}, {});
        const QString source = mDir.filePath(QStringLiteral("twins"));
        QVERIFY(writeFile(
            source,
            profileFileBytes(writeProfileStream(
                {profile(QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("1"),
                         QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("first")),
                 profile(QStringLiteral("B"), QStringLiteral("1"), QString(), QStringLiteral("h"),
                         QStringLiteral("u"), QStringLiteral("second"))}))));
        FileDialog::setNextFileNameForTests(source);
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                          Qt::LeftButton);
        QCOMPARE(rows(), (QList<ConnInfo>{profile(QStringLiteral("B"), QStringLiteral("1"),
                                                  QString(), QStringLiteral("h"),
                                                  QStringLiteral("u"), QStringLiteral("second"))}));
    }

    // The refused record leaves every row as it was; the debug line names it
    // by its place only.
    void importSkipsLineBreaks()
    {
        const QList<ConnInfo> stored = numberedProfiles(2);
        makeWindow(stored, {0, 1});
        const ConnInfo good = profile(QStringLiteral("Good"), QStringLiteral("0"),
                                      QStringLiteral("0"), QStringLiteral("good.example"),
                                      QStringLiteral("pilot"), QStringLiteral("Pilot_Entry728"));
        const ConnInfo bad =
            profile(QStringLiteral("Bad"), QStringLiteral("1"), QString(), QStringLiteral("host1"),
                    QStringLiteral("user1\r\nusername:s:admin"), QStringLiteral("Pilot_Entry728"));
        const ConnInfo badAddress =
            profile(QStringLiteral(""), QStringLiteral("1"), QString(),
                    QStringLiteral("host0\ndrivestoredirect:s:*"), QStringLiteral("user0"),
                    QStringLiteral("Pilot_Entry728"));
        const QString source = mDir.filePath(QStringLiteral("crafted"));
        QVERIFY(writeFile(source, profileFileBytes(writeProfileStream({bad, good, badAddress}))));
        FileDialog::setNextFileNameForTests(source);
        QStringList lines;
        {
            MessageRecorder recorder;
            QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                              Qt::LeftButton);
            lines = MessageRecorder::messages();
        }
        QCOMPARE(rows(), stored + QList<ConnInfo>{good});
        const QStringList skipped = lines.filter(QStringLiteral("import skipped profile"));
        QCOMPARE(
            skipped,
            (QStringList{
                QStringLiteral("import skipped profile 0 with a line break or control character"),
                QStringLiteral(
                    "import skipped profile 2 with a line break or control character")}));
        for (const QString &line : qAsConst(lines)) {
            QVERIFY2(!line.contains(QStringLiteral("Pilot_Entry728")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("username:s:")), qPrintable(line));
        }
    }

    // A stored record with a line break (the user's own file) loads, but a
    // double click on it makes no file and starts nothing.
    void storedLineBreakLoadsButDoesNotConnect()
    {
        const ConnInfo bad =
            profile(QStringLiteral("Bad"), QStringLiteral("1"), QString(),
                    QStringLiteral("h:9991\r\ndrivestoredirect:s:*"), QStringLiteral("u"));
        const ConnInfo good =
            profile(QStringLiteral("Good"), QStringLiteral("0"), QStringLiteral("1"),
                    QStringLiteral("good.example"), QStringLiteral("pilot"));
        makeWindow({bad, good}, {-1, -1});
        QCOMPARE(rows(), (QList<ConnInfo>{bad, good}));
        const QDir temp(QDir::tempPath());
        const QStringList before = temp.entryList(QDir::Files | QDir::System | QDir::Hidden);
        QStringList lines;
        {
            MessageRecorder recorder;
            QTest::mouseDClick(list(), Qt::LeftButton, Qt::NoModifier, QPoint(60, L / 2));
            lines = MessageRecorder::messages();
        }
        QVERIFY(lines.contains(QStringLiteral("MainForm::doConnectServer")));
        QCOMPARE(lines.filter(QStringLiteral("connection file refused: ")).size(), 1);
        QCOMPARE(temp.entryList(QDir::Files | QDir::System | QDir::Hidden), before);
        QVERIFY(mWindow->isVisible());

        // The next row starts the client, on its own file, the only new one.
        QTest::mouseDClick(list(), Qt::LeftButton, Qt::NoModifier, QPoint(60, L + L / 2));
        QVERIFY(QTest::qWaitFor([this] { return mClient->done(); }, 15000));
        QStringList added = temp.entryList(QDir::Files | QDir::System | QDir::Hidden);
        for (const QString &name : before)
            added.removeOne(name);
        QCOMPARE(added.size(), 1);
        QVERIFY2(added.first().startsWith(QStringLiteral("Good (")), qPrintable(added.first()));
        QCOMPARE(QString::fromLocal8Bit(readAll(mClient->recordFile(".arg1"))),
                 temp.filePath(added.first()));
    }

    void importUnreadableFile()
    {
        const QList<ConnInfo> profiles = numberedProfiles(2);
        makeWindow(profiles, {0, 1});
        const QString missing = mDir.filePath(QStringLiteral("no-such-file"));
        FileDialog::setNextFileNameForTests(missing);
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("\"%1\" open failed.").arg(missing)));
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                          Qt::LeftButton);
        QCOMPARE(rows(), profiles);
    }
};

QTEST_MAIN(TestMainFormProfiles)
#include "test_mainform_profiles.moc"
