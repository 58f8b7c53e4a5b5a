// The profile page: delete, edit, new profile, move and double click, with
// the selections of both login pages kept on their rows; export to and
// import from enciphered profile files.
#include "clientstandin.h"
#include "core/profilefile.h"
#include "core/profilestore.h"
#include "corefiles.h"
#include "mainformfixture.h"
#include "mainwindow/tabswidget.h"
#include "permissionbits.h"
#include "platform/screendpi.h"
#include "resources/initresources.h"
#include "widgets/anonform.h"
#include "widgets/dbformconfirm.h"
#include "widgets/dbinput.h"
#include "widgets/filedialog.h"
#include "widgets/lookhelpers.h"
#include "widgets/nicelist.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace mainformtest;

Q_DECLARE_METATYPE(QList<ConnInfo>)

namespace {

// Pixel height each list row is taken to have: presses land at row * L + L / 2, the row's vertical
// middle, so row 3 is pressed at y = 3 * 24 + 12 = 84, and the new-profile row after three
// profiles sits at that same spot.
constexpr int L = 24;

// Builds count distinct profiles whose fields vary with i, so tests can tell rows apart and
// predict merges by address and login.
QList<ConnInfo> numberedProfiles(int count)
{
    QList<ConnInfo> profiles;
    // Profile i is named Pi, has i % 2 as its second field and "0" as its third only when i is
    // even; for example i = 1 gives ("P1", "1", "", "host1", "user1", "pw1") and i = 2 gives
    // ("P2", "0", "0", "host2", "user2", "pw2").
    for (int i = 0; i < count; ++i)
        profiles << profile(QStringLiteral("P%1").arg(i), QString::number(i % 2),
                            i % 2 ? QString() : QStringLiteral("0"),
                            QStringLiteral("host%1").arg(i), QStringLiteral("user%1").arg(i),
                            QStringLiteral("pw%1").arg(i));
    return profiles;
}

// Takes field 0 of each record, which the import checks compare instead of whole records.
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
    // Each try is a new 10 ms single shot, so 300 tries span at least three seconds. The shot
    // fires inside the modal dialog's own event loop, which is why callers schedule this before
    // the press or click that opens the dialog.
    QTimer::singleShot(10, [act, triesLeft] {
        // A null active modal widget, or one of another type, counts as not open yet and costs one
        // try.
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
    // Looks the button up by object name; when there is none, nothing is clicked and the dialog
    // stays open.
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

    // Store first, then window: the window reads its profiles and selections while it is being
    // built, so a later `writeStore` would not reach it.
    MainForm *makeWindow(const QList<ConnInfo> &profiles, const QVector<int> &selected)
    {
        writeStore(profiles, selected);
        mWindow.reset(windowWithConfig(mDir.path(), configDocument()));
        MainForm *window = mWindow.get();
        // Tab index 2 is the profile page; the list's geometry and the press coordinates below
        // assume it is on screen.
        window->findChild<TabsWidget *>()->setCurrentIndex(2);
        return window;
    }

    // Looked up on each call, so it follows the current window after `mWindow` is reset.
    NiceList *list() { return child<NiceList>(mWindow.get(), QStringLiteral("niceList")); }

    // Reads the rows back through the list's own accessors, giving a `QList<ConnInfo>` that
    // compares directly with the stored profiles.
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
        // Both zones are measured from the right edge, so the press follows the list's width; with
        // a 400 pixel wide list, delete lands at x 390 and edit at x 360.
        const int x = list()->width() - (actionId == 0 ? 10 : 40);
        QTest::mousePress(list(), Qt::LeftButton, Qt::NoModifier, QPoint(x, row * L + L / 2));
    }

    // Edits row through the editor, giving it name.
    void editRow(int row, const QString &name)
    {
        // Scheduled before the press because the editor opens modally inside `pressAction` and the
        // press returns only once it closes.
        whenOpen<DbInput>([name](DbInput *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("edName"))->setText(name);
            clickButton(dialog, "btConfirm");
        });
        pressAction(row, 1);
    }

    // Catches the next message about the profile list: its text goes into
    // *text, and it is closed with its own button. The watch ends with the
    // test function (cleanup), so that it never outlives text.
    std::unique_ptr<QObject> mMessageWatch;

    void catchProfileMessage(QString *text)
    {
        // Resetting destroys any earlier watch, which ends that watch's timer chain, so only one
        // catch runs at a time.
        mMessageWatch.reset(new QObject);
        watchForMessage(mMessageWatch.get(), text);
    }

    // Polls with no try limit, every 10 ms, until a message with the expected object name shows up
    // or the watch object is destroyed.
    static void watchForMessage(QObject *watch, QString *text)
    {
        // With watch as the context object, Qt drops a pending shot once watch is deleted, which
        // is how cleanup stops the chain before text goes out of scope.
        QTimer::singleShot(10, watch, [watch, text] {
            auto *dialog = qobject_cast<AnonForm *>(QApplication::activeModalWidget());
            // Other modal dialogs, such as a confirm or the editor, are passed over so this watch
            // never answers them.
            if (!dialog || dialog->objectName() != QLatin1String("profileListMessage")) {
                watchForMessage(watch, text);
                return;
            }
            *text = dialog->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
            clickButton(dialog, "btCancel");
        });
    }

    // Saves the window's state through its close handler and reads it back.
    Store closeAndRead()
    {
        // The close handler writes the window's state, so the store read afterwards holds what the
        // window would leave behind.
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
        // A fresh guard per test, released in cleanup after the window.
        mPath.reset(new PathGuard(mDir.path()));
    }

    void cleanup()
    {
        // The watch goes first so that no pending shot can write into a test's local string. The
        // window is destroyed before the path guard is released.
        mMessageWatch.reset();
        mWindow.reset();
        mPath.reset();
    }

    void deleteProfile_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QVector<int>>("before");
        QTest::addColumn<QVector<int>>("after");
        // Deleting row 1 clears the first selection, which pointed at it, and moves the second
        // from 3 to 2 because its row moved up.
        QTest::newRow("row 1 of [1, 3]") << 1 << QVector<int>{1, 3} << QVector<int>{-1, 2};
        QTest::newRow("row 3 of [1, 3]") << 3 << QVector<int>{1, 3} << QVector<int>{1, -1};
        QTest::newRow("row 0 of [-1, 2]") << 0 << QVector<int>{-1, 2} << QVector<int>{-1, 1};
        // Both pages selected the deleted last row, so both become -1.
        QTest::newRow("last row of [4, 4]") << 4 << QVector<int>{4, 4} << QVector<int>{-1, -1};
        // A row below both selections is deleted, so neither index moves.
        QTest::newRow("row 2 of [0, 1]") << 2 << QVector<int>{0, 1} << QVector<int>{0, 1};
    }

    void deleteProfile()
    {
        QFETCH(int, row);
        QFETCH(QVector<int>, before);
        QFETCH(QVector<int>, after);
        QList<ConnInfo> profiles = numberedProfiles(5);
        // Five rows, numbered 0 to 4, so every row in the table exists.
        makeWindow(profiles, before);
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));

        bool asked = false;
        // The flag proves the confirm dialog actually ran during the press, not just that the list
        // changed.
        whenOpen<DbFormConfirm>([&asked](DbFormConfirm *dialog) {
            asked = true;
            clickButton(dialog, "btConfirm");
        });
        // Each ignored message must also appear or the test fails, so these lines double as checks
        // that the action handler took the delete path.
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_niceList_onItemAction");
        QTest::ignoreMessage(QtDebugMsg, "delete");
        // Action id 0 is the delete zone.
        pressAction(row, 0);
        QVERIFY(asked);

        // Expected list: the five profiles less the deleted row, in their old order.
        profiles.removeAt(row);
        QCOMPARE(rows(), profiles);
        const Store saved = readStore(); // saved at once
        QCOMPARE(saved.profiles, profiles);
        // The saved selections must already be shifted, without the window being closed.
        QCOMPARE(saved.selected, after);
    }

    void deleteCancelled()
    {
        const QList<ConnInfo> profiles = numberedProfiles(3);
        makeWindow(profiles, {1, 2});
        // Byte snapshot of the settings file; any save at all, even of identical values, would
        // show up as a difference.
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
        // Row 1 goes to 3, rows 2 and 3 each move up one: the selection on 2 moves to 1 (the "1
        // -1" note), and the selection on 1 follows its row to 3.
        QTest::newRow("1 to 3 with [1, 2]") << 1 << 3 << QVector<int>{1, 2} << QVector<int>{3, 1}
                                            << QStringList{QStringLiteral("1 -1")};
        // Row 3 goes to the top, pushing row 0 down to 1 ("0 +1"); the selection on 3 follows it
        // to 0.
        QTest::newRow("3 to 0 with [0, 3]") << 3 << 0 << QVector<int>{0, 3} << QVector<int>{1, 0}
                                            << QStringList{QStringLiteral("0 +1")};
        // Selection -1 is no row, and row 4 lies outside the moved span 0 to 2, so both are
        // rejected and stay as they were.
        QTest::newRow("0 to 2 with [-1, 4]")
            << 0 << 2 << QVector<int>{-1, 4} << QVector<int>{-1, 4}
            << QStringList{QStringLiteral("0 rejected"), QStringLiteral("1 rejected")};
        // Row 4 goes to 1, pushing row 1 down to 2; the selection on 4 follows its row to 1.
        QTest::newRow("4 to 1 with [1, 4]") << 4 << 1 << QVector<int>{1, 4} << QVector<int>{2, 1}
                                            << QStringList{QStringLiteral("0 +1")};
        // Rows 3 and 4 both move up one as row 2 drops below them, so each selection loses one.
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
        // Builds the same text qDebug prints for a `QVector<int>`, such as "QVector(1, 2)", so the
        // ignored messages match exactly.
        const auto vectorText = [](const QVector<int> &v) {
            QStringList items;
            for (int i : v)
                items << QString::number(i);
            return QStringLiteral("QVector(%1)").arg(items.join(QStringLiteral(", ")));
        };
        // The handler's first debug line carries the drag's two rows and the selections before the
        // move.
        QTest::ignoreMessage(
            QtDebugMsg, qPrintable(QStringLiteral("MainForm::on_niceList_onRearranged %1 %2 %3")
                                       .arg(dragged)
                                       .arg(hovered)
                                       .arg(vectorText(before))));
        // One note per selection the handler adjusted or rejected, then the selections it ends
        // with.
        for (const QString &note : notes)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(note));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(vectorText(after)));
        // The list reports a finished drag.
        QVERIFY(QMetaObject::invokeMethod(list(), "onRearranged", Q_ARG(int, dragged),
                                          Q_ARG(int, hovered)));
        QCOMPARE(readAll(iniPath()), file); // nothing saved
        // The move itself is saved only by the close handler, which must write the adjusted
        // selections.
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
        // Six rows, so every selection index in the rows below exists.
        const QList<ConnInfo> six = numberedProfiles(6);
        // Pressing the named kind control on even row 2 turns its fields into "1" and an empty
        // third field; the first selection is cleared, the second kept.
        QTest::newRow("1C row 2 to server, 1C selection 5")
            << six << 2 << "chCom1_2"
            << "" << QVector<int>{5, 3} << QVector<int>{-1, 3}
            << profile(QStringLiteral("P2"), QStringLiteral("1"), QString(),
                       QStringLiteral("host2"), QStringLiteral("user2"), QStringLiteral("pw2"));
        // The opposite change on odd row 1; here the second selection is cleared instead.
        QTest::newRow("server row 1 to 1C, server selection elsewhere")
            << six << 1 << "chStd1_2"
            << "" << QVector<int>{0, 4} << QVector<int>{0, -1}
            << profile(QStringLiteral("P1"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("host1"), QStringLiteral("user1"), QStringLiteral("pw1"));
        // No kind control is pressed, only the login changes, and both selections stay.
        QTest::newRow("same kind, new login")
            << six << 2 << ""
            << "user4" << QVector<int>{2, 3} << QVector<int>{2, 3}
            << profile(QStringLiteral("P2"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("host2"), QStringLiteral("user4"), QStringLiteral("pw2"));
        // Row 3 gets second and third fields that no page answers to; pressing the kind control
        // gives it "0" and "0" and leaves the selections alone.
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
        // Empty strings in the table mean that step is skipped, so one handler covers kind changes
        // and login changes.
        whenOpen<DbInput>([kindLabel, login](DbInput *dialog) {
            if (!kindLabel.isEmpty())
                QTest::mousePress(dialog->findChild<QWidget *>(kindLabel), Qt::LeftButton);
            if (!login.isEmpty())
                dialog->findChild<QLineEdit *>(QStringLiteral("edLogin"))->setText(login);
            clickButton(dialog, "btConfirm");
        });
        QTest::ignoreMessage(QtDebugMsg, "edit");
        // Action id 1 is the edit zone.
        pressAction(row, 1);

        // The edited record replaces the row at its own index; the compare shows it was not merged
        // into row 4 even when its login matches user4.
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
            // A kind change made in the editor and then cancelled must leave neither the row nor
            // the file touched.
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
        // Address and login equal row 0's, so the new profile merges into row 0 and the count
        // stays 3.
        QTest::newRow("login and address of row 0") << "host0"
                                                    << "user0" << 3 << 0;
        // A new address and login give a fourth row, appended at index 3.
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
            // Spaces around the name are there to show it is trimmed before being stored.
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

        // Whether merged or appended, the resulting row must carry the trimmed name and every
        // typed field.
        QCOMPARE(list()->itemCount(), rowCount);
        QCOMPARE(list()->itemInfo(row),
                 profile(QStringLiteral("Новый"), QStringLiteral("1"), QString(), address, login,
                         QStringLiteral("pw-new")));
        // The list must have been resized to its new content, not left at its old height.
        QCOMPARE(list()->size(), list()->sizeHint());
        const Store saved = readStore();
        QCOMPARE(saved.profiles, rows());
        // Adding or merging does not move either page's selection.
        QCOMPARE(saved.selected, (QVector<int>{2, 1}));
    }

    // The server road with the profile's fields; the window stays on screen.
    void doubleClickConnects()
    {
        // The name holds a colon and the login a backslash; both must survive into the connection
        // file in their own ways.
        const ConnInfo server =
            profile(QStringLiteral("Офис: 7"), QStringLiteral("1"), QString(),
                    QStringLiteral("srv7.korvelia.example:9991"), QStringLiteral("KORV\\pilot"),
                    QStringLiteral("Pilot_Entry728"));
        // The plain profile takes row 0, so the server profile sits in row 1.
        makeWindow({numberedProfiles(1).first(), server}, {-1, -1});
        MessageRecorder recorder;
        // y = L + L / 2 is the middle of row 1.
        QTest::mouseDClick(list(), Qt::LeftButton, Qt::NoModifier, QPoint(60, L + L / 2));
        QVERIFY(QTest::qWaitFor([this] { return mClient->done(); }, 15000));
        const QString path = QString::fromLocal8Bit(readAll(mClient->recordFile(".arg1")));
        // The file name starts with the profile name without its colon, "Офис 7", followed by a
        // parenthesis.
        QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("Офис 7 (")),
                 qPrintable(path));
        // The first two bytes are skipped and the rest are read as UTF-16 code units, so a file of
        // n bytes yields (n - 2) / 2 characters.
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(readAll(path).constData() + 2),
                               (readAll(path).size() - 2) / 2);
        QVERIFY(text.contains(QStringLiteral("full address:s:srv7.korvelia.example:9991\r\n")));
        QVERIFY(text.contains(QStringLiteral("username:s:KORV\\pilot\r\n")));
        QVERIFY(mWindow->isVisible());
        // Connecting from the profile page must not send the window to the tray.
        QVERIFY(!mWindow->findChild<QSystemTrayIcon *>()->isVisible());
        QVERIFY(MessageRecorder::messages().contains(QStringLiteral("MainForm::doConnectServer")));
        // No debug line may carry the profile's password.
        for (const QString &line : qAsConst(MessageRecorder::messages()))
            QVERIFY2(!line.contains(QStringLiteral("Pilot_Entry728")), qPrintable(line));
    }

    void shortRecordIsNotConnected()
    {
        makeWindow({}, {});
        QTest::ignoreMessage(QtDebugMsg, "MainForm::on_niceList_onItemClick");
        // A five-field record must be reported as invalid and refused before any connection
        // starts.
        QTest::ignoreMessage(QtDebugMsg, "invalid conn info (\"n\", \"1\", \"\", \"h\", \"u\")");
        QVERIFY(QMetaObject::invokeMethod(
            list(), "onItemClick",
            Q_ARG(QStringList,
                  (QStringList{QStringLiteral("n"), QStringLiteral("1"), QStringLiteral(""),
                               QStringLiteral("h"), QStringLiteral("u")})),
            Q_ARG(int, 0)));
        // Gives any wrongly started client time to report before checking that it was not started.
        QTest::qWait(200);
        QVERIFY(!mClient->done());
    }

    void exportEmptyList()
    {
        makeWindow({}, {});
        const QString target = mDir.filePath(QStringLiteral("empty-export"));
        // The file dialog's test hook returns this name instead of asking.
        FileDialog::setNextFileNameForTests(target);
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btExport")),
                          Qt::LeftButton);
        QCOMPARE(FileDialog::lastCaptionForTests(),
                 QStringLiteral("Выберете файл, в который будут экспортированы профили"));
        const QByteArray bytes = readAll(target);
        // Even an empty list makes a whole file of this size, with this two-byte start.
        QCOMPARE(bytes.size(), 9);
        QCOMPARE(bytes.left(2), QByteArray("\x03\x02"));
        // The export must be readable and writable only by its owner.
        QCOMPARE(fileMode(target), 0600);
        // Starting from one record proves the reader clears its output instead of appending to it.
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
        // A larger file, readable by group and others, so both the truncation and the narrowed
        // mode show.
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
        // Only the target may remain: a working copy left behind next to it would match the
        // pattern.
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
        // Each data row gets its own folder, so the two runs cannot see each other's files.
        const QString folder = mDir.filePath(QStringLiteral("read-only-%1").arg(writable));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/profiles");
        const QByteArray old(300, 'x');
        QVERIFY(writeFile(target, old));
        QVERIFY(QFile::setPermissions(target, writable ? QFile::ReadOwner | QFile::WriteOwner
                                                       : QFile::ReadOwner));
        const QByteArray folderName = QFile::encodeName(folder);
        // Mode 0555 lets nobody create a file in the folder, the owner included.
        QCOMPARE(chmod(folderName.constData(), 0555), 0);
        // Restores the folder's write bit when the test function leaves, even by an early failed
        // check, so the temp dir can still be removed.
        struct FolderBack
        {
            QByteArray name;
            ~FolderBack() { chmod(name.constData(), 0755); }
        } folderBack{folderName};
        MessageRecorder recorder;
        {
            // The bind is held only around the export click, so the checks that follow run without
            // it.
            PermissionBitsBind bind;
            QVERIFY2(bind.ok(), "permission bits cannot be made to bind");
            FileDialog::setNextFileNameForTests(target);
            QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btExport")),
                              Qt::LeftButton);
        }
        // Failure lines begin with the quoted target path; anchoring the pattern keeps other lines
        // out of the count.
        const QString failed = QStringLiteral("\"%1\" export failed:").arg(target);
        const QStringList failures = MessageRecorder::messages().filter(
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(failed)));
        // Hidden files count too, so no working copy may be left in the folder whichever way the
        // export went.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("profiles")});
        // A writable file takes the new export in place and logs no failure; a read-only one keeps
        // its old bytes and logs exactly one.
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
        // An empty name is what the hook returns for a cancelled dialog.
        FileDialog::setNextFileNameForTests(QString());
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btExport")),
                          Qt::LeftButton);
        FileDialog::setNextFileNameForTests(QString());
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                          Qt::LeftButton);
        // The caption shows that the import dialog really opened.
        QCOMPARE(FileDialog::lastCaptionForTests(),
                 QStringLiteral("Открыть файл профилей для импорта"));
        // No file was added or removed in the temp dir by either cancelled dialog.
        QCOMPARE(QDir(mDir.path()).entryList(QDir::Files), before);
        QCOMPARE(rows(), profiles);
    }

    void import_data()
    {
        QTest::addColumn<QList<ConnInfo>>("stored");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("names");
        const QList<ConnInfo> three = numberedProfiles(3);
        // Each of its three records matches a stored row by address and login, so all merge and no
        // name is added.
        QTest::newRow("its own export")
            << three << profileFileBytes(writeProfileStream(three))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")};
        QTest::newRow("into an empty list")
            << QList<ConnInfo>() << profileFileBytes(writeProfileStream(three))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")};
        // An empty file adds nothing and leaves the list as it was.
        QTest::newRow("empty export")
            << three << profileFileBytes(writeProfileStream({}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")};
        const QList<ConnInfo> twins{
            profile(QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("1"),
                    QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("first")),
            profile(QStringLiteral("B"), QStringLiteral("1"), QString(), QStringLiteral("h"),
                    QStringLiteral("u"), QStringLiteral("second"))};
        // The two records share address and login; only the second, B, is appended.
        QTest::newRow("two with one login and address")
            << three << profileFileBytes(writeProfileStream(twins))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("B")};
        // The unnamed record merges into row 0, which keeps its name P0; Q is new and appended.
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
        // The five-field record and the empty one are refused; the seven-field one is taken.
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
        // An address whose line breaks would open new lines in a connection file; the record is
        // refused, the good one after it comes in.
        const QString injected =
            QStringLiteral("rdp.example:9991\r\nalternate shell:s:cmd.exe\r\ndrivestoredirect:s:*");
        QTest::newRow("settings in an address")
            << three
            << profileFileBytes(
                   writeProfileStream({profile(QStringLiteral("Bad"), QStringLiteral("1"),
                                               QString(), injected, QStringLiteral("pilot")),
                                       good}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Good")};
        // The length counts "pilot" (5), the NUL (1), CR LF (2) and "username:s:admin" (16), which
        // is 24, so the embedded NUL stays in the string.
        QTest::newRow("second user name in a login")
            << three
            << profileFileBytes(writeProfileStream(
                   {good, profile(QStringLiteral("Bad"), QStringLiteral("0"), QStringLiteral("1"),
                                  QStringLiteral("h"),
                                  QString::fromUtf16(u"pilot\0\r\nusername:s:admin", 24))}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Good")};
        // U+2028 is treated as a line break too.
        QTest::newRow("U+2028 in an address")
            << three
            << profileFileBytes(writeProfileStream(
                   {profile(QStringLiteral("Bad"), QStringLiteral("1"), QString(),
                            QStringLiteral("h\u2028drivestoredirect:s:*"), QStringLiteral("u")),
                    good}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Good")};
        // A name with a line break is refused even though its address and login would merge it
        // into row 0.
        QTest::newRow("line break in a name that would merge")
            << three
            << profileFileBytes(
                   writeProfileStream({profile(QStringLiteral("Bad\r\n"), QStringLiteral("1"),
                                               QString(), QStringLiteral("host0"),
                                               QStringLiteral("user0"), QStringLiteral("new")),
                                       good}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Good")};
        // Line breaks and a NUL are allowed in a password, so this record is appended.
        QTest::newRow("line break in a password is kept")
            << three
            << profileFileBytes(
                   writeProfileStream({profile(QStringLiteral("Pw"), QStringLiteral("1"), QString(),
                                               QStringLiteral("pw.example"), QStringLiteral("u"),
                                               QStringLiteral("line\r\nbreak\0"))}))
            << QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("Pw")};
        QByteArray damaged = profileFileBytes(writeProfileStream(three));
        // Flipping one bit in the middle byte must make the whole file fail to read, leaving the
        // list as it was.
        damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x10);
        QTest::newRow("damaged") << three << damaged
                                 << QStringList{QStringLiteral("P0"), QStringLiteral("P1"),
                                                QStringLiteral("P2")};
        // Bytes that are no profile file at all leave the list unchanged.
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
        // The file goes in the temp dir under a fixed name and is picked through the dialog hook.
        QVERIFY(writeFile(source, file));
        FileDialog::setNextFileNameForTests(source);
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                          Qt::LeftButton);
        QCOMPARE(namesOf(rows()), names);
        QCOMPARE(list()->size(), list()->sizeHint());
        // Imported rows reach the store only at the next save, here the close.
        QCOMPARE(readAll(iniPath()), settings); // nothing saved
        // The selections must survive the import.
        QCOMPARE(closeAndRead().selected, selected);
    }

    // A stored list over the bound: the window takes its first maxProfiles
    // profiles, keeps the whole value beside the settings file and says so
    // once; then the list as loaded is the list. Edited, deleted from and
    // closed, it starts again with every change, with no message, and the
    // copy still holds the old value whole.
    void storedListOverTheBound()
    {
        // Four profiles past the bound, so the first maxProfiles are kept and the four after them
        // are not.
        const QList<ConnInfo> profiles = numberedProfiles(maxProfiles + 4);
        QString message;
        catchProfileMessage(&message);
        // The second selection, maxProfiles + 1, falls among the rows that are not loaded.
        makeWindow(profiles, {3, maxProfiles + 1});
        // The raw stored value, before the window has written anything.
        const QByteArray conns = storedValue(QStringLiteral("conns")).toByteArray();
        QCOMPARE(rows(), profiles.mid(0, maxProfiles));
        // The first page shows the login of its selected row 3; the second shows nothing, since
        // its selection was dropped.
        QCOMPARE(child<QLineEdit>(mWindow.get(), QStringLiteral("edLogin"))->text(),
                 QStringLiteral("user3"));
        QCOMPARE(child<QLineEdit>(mWindow.get(), QStringLiteral("edLogin_2"))->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 30000);
        // The full value is copied into one file in the home folder; its name must match this
        // pattern.
        const QStringList copies =
            QDir(QDir::homePath()).entryList({QStringLiteral("korvelrdp.ini.conns-*.bak")});
        // Exactly one copy: the window made it once while loading.
        QCOMPARE(copies.size(), 1);
        const QString copy = QDir::homePath() + QLatin1Char('/') + copies.first();
        QCOMPARE(readAll(copy), conns);
        // The message gives the stored count, the bound and the path of the copy.
        QCOMPARE(message, QStringLiteral("Профилей в сохранённом списке: %1. Загружены только "
                                         "первые %2 — больше список не вмещает.\n\nПолный список "
                                         "сохранён в файле:\n%3")
                              .arg(maxProfiles + 4)
                              .arg(maxProfiles)
                              .arg(QDir::toNativeSeparators(copy)));

        // Row 1 is renamed first, then row 0 is deleted, so the renamed profile P1 ends up in row
        // 0.
        editRow(1, QStringLiteral("Изменён"));
        whenOpen<DbFormConfirm>([](DbFormConfirm *dialog) { clickButton(dialog, "btConfirm"); });
        pressAction(0, 0);
        // The list as loaded, less P0: profiles 1 to maxProfiles - 1, with the first renamed.
        QList<ConnInfo> changed = profiles.mid(1, maxProfiles - 1);
        changed[0][0] = QStringLiteral("Изменён");
        QCOMPARE(rows(), changed);
        QCOMPARE(readStore().profiles, changed); // each change saved at once
        // Closing writes the same shortened list.
        QCOMPARE(closeAndRead().profiles, changed);

        QString again;
        catchProfileMessage(&again);
        // A new window on the saved list; this time the list fits the bound.
        mWindow.reset(windowWithConfig(mDir.path(), configDocument()));
        QCOMPARE(rows(), changed);
        // The selection followed its profile up one row.
        QCOMPARE(readStore().selected.mid(0, 1), QVector<int>{2});
        QCOMPARE(child<QLineEdit>(mWindow.get(), QStringLiteral("edLogin"))->text(),
                 QStringLiteral("user3"));
        QTest::qWait(200);
        // No second message, since the saved list is no longer over the bound.
        QVERIFY2(again.isEmpty(), qPrintable(again)); // told once
        QCOMPARE(readAll(copy), conns);
        QList<ConnInfo> whole;
        QVector<int> selected;
        int count = 0;
        // The copy still decodes to the full old list with its original count.
        QCOMPARE(decodeConns(readAll(copy), whole, selected, &count), ConnsValue::Readable);
        QCOMPARE(count, maxProfiles + 4);
    }

    // A list at the bound takes no new profile: whatever would need a row is
    // refused and told; what merges into a row, or fits, is silent.
    void fullListRefusalIsTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("rowsAfter");
        // Shared tail of every refusal message, holding the bound.
        const QString full = QStringLiteral("список профилей заполнен, в нём не может быть больше "
                                            "%1 профилей.")
                                 .arg(maxProfiles);
        QTest::newRow("new profile")
            << "new" << maxProfiles << QStringLiteral("Профиль не добавлен: ") + full
            << maxProfiles;
        QTest::newRow("new profile merged into a row")
            << "new merged" << maxProfiles << QString() << maxProfiles;
        QTest::newRow("remembered connection")
            << "remember" << maxProfiles << QStringLiteral("Подключение не запомнено: ") + full
            << maxProfiles;
        // maxProfiles + 7 records into two stored rows: maxProfiles - 2 are added and the
        // remaining 9 are not.
        QTest::newRow("import past the bound into a list of two")
            << "import" << 2
            << QStringLiteral("Из файла добавлено профилей: %1, не добавлено: 9 — ")
                       .arg(maxProfiles - 2) +
                   full
            << maxProfiles;
        // maxProfiles - 2 records bring the list of two exactly to the bound, so nothing is
        // refused or told.
        QTest::newRow("import that just fills the list")
            << "import filling" << 2 << QString() << maxProfiles;
    }

    void fullListRefusalIsTold()
    {
        QFETCH(QString, action);
        QFETCH(int, stored);
        QFETCH(QString, told);
        QFETCH(int, rowsAfter);
        const QList<ConnInfo> kept = numberedProfiles(stored);
        // Selections of -1 so that no page is tied to a row that the action could move.
        makeWindow(kept, {-1, -1});
        const QByteArray settings = readAll(iniPath());
        const QByteArray conns = storedValue(QStringLiteral("conns")).toByteArray();
        QString message;
        catchProfileMessage(&message);
        if (action.startsWith(QLatin1String("new"))) {
            const bool merged = action.endsWith(QLatin1String("merged"));
            whenOpen<DbInput>([merged](DbInput *dialog) {
                // The merged variant types row 7's address and login, so it needs maxProfiles to
                // exceed 7 and ends in a merge rather than a new row.
                dialog->findChild<QLineEdit *>(QStringLiteral("edHost"))
                    ->setText(merged ? QStringLiteral("host7") : QStringLiteral("new.example"));
                dialog->findChild<QLineEdit *>(QStringLiteral("edLogin"))
                    ->setText(merged ? QStringLiteral("user7") : QStringLiteral("newcomer"));
                dialog->findChild<QLineEdit *>(QStringLiteral("edPass"))
                    ->setText(QStringLiteral("pw-new"));
                dialog->findChild<QLineEdit *>(QStringLiteral("edName"))
                    ->setText(QStringLiteral("Новый"));
                QTest::mousePress(dialog->findChild<QWidget *>(QStringLiteral("chCom1_2")),
                                  Qt::LeftButton);
                clickButton(dialog, "btConfirm");
            });
            // With stored rows, the new-profile row is at index stored.
            QTest::mousePress(list(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(50, stored * L + L / 2));
        } else if (action == QLatin1String("remember")) {
            // The remember path runs from the first page: the check label turns remembering on
            // before the fields are filled and connect is pressed.
            mWindow->findChild<TabsWidget *>()->setCurrentIndex(0);
            QTest::mousePress(child<QWidget>(mWindow.get(), QStringLiteral("labCheck")),
                              Qt::LeftButton);
            child<QLineEdit>(mWindow.get(), QStringLiteral("edHost_2"))
                ->setText(QStringLiteral("remembered.example"));
            child<QLineEdit>(mWindow.get(), QStringLiteral("edLogin"))
                ->setText(QStringLiteral("remembered"));
            child<QLineEdit>(mWindow.get(), QStringLiteral("edPassword"))
                ->setText(QStringLiteral("pw"));
            child<QPushButton>(mWindow.get(), QStringLiteral("btConnect"))->click();
            // The client starts even though the connection cannot be remembered.
            QVERIFY(QTest::qWaitFor([this] { return mClient->done(); }, 15000));
        } else {
            // Record counts chosen to overflow the list by 9 or to fill it exactly.
            const int inFile =
                action == QLatin1String("import") ? maxProfiles + 7 : maxProfiles - 2;
            QList<ConnInfo> records;
            for (int i = 0; i < inFile; ++i)
                records << profile(QStringLiteral("F%1").arg(i), QStringLiteral("1"), QString(),
                                   QStringLiteral("file%1").arg(i), QStringLiteral("u"));
            const QString source = mDir.filePath(QStringLiteral("long"));
            QVERIFY(writeFile(source, profileFileBytes(writeProfileStream(records))));
            FileDialog::setNextFileNameForTests(source);
            QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                              Qt::LeftButton);
            // Records past the bound are dropped from the end of the file, not from the list.
            QCOMPARE(rows(), kept + records.mid(0, maxProfiles - stored));
            QCOMPARE(readAll(iniPath()), settings); // an import is saved with the next save
        }
        // Silent cases wait a moment so a late message would still be caught; told cases wait for
        // the message.
        if (told.isEmpty())
            QTest::qWait(200);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 30000);
        QCOMPARE(message, told);
        QCOMPARE(list()->itemCount(), rowsAfter);
        QCOMPARE(list()->size(), list()->sizeHint());
        // The stored rows stay the first rows whatever happened.
        QCOMPARE(rows().mid(0, stored).size(), stored);
        // Refused new and remembered profiles leave the stored value untouched; an import is
        // checked against the settings file above instead.
        if (!told.isEmpty() && action != QLatin1String("import"))
            QCOMPARE(storedValue(QStringLiteral("conns")).toByteArray(), conns); // nothing saved
    }

    // A save of the profile list that could not reach the settings file is
    // told; the window goes on with the change in its list.
    void failedSaveIsTold_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("action");
        // Two failure setups times four actions gives eight rows, named "failure, action".
        for (const char *failure : {"file replaced by a folder", "read-only folder and file"})
            for (const char *action : {"edit", "delete", "new", "close"})
                QTest::addRow("%s, %s", failure, action) << failure << action;
    }

    void failedSaveIsTold()
    {
        QFETCH(QString, failure);
        QFETCH(QString, action);
        const bool folder = failure.startsWith(QLatin1String("file replaced"));
        // The superuser ignores the permission bits, so the read-only setup would not fail.
        if (!folder && geteuid() == 0)
            QSKIP("the superuser writes into a read-only folder");
        const QList<ConnInfo> profiles = numberedProfiles(3);
        makeWindow(profiles, {0, 1});
        const QByteArray before = readAll(iniPath());
        const QString home = QDir::homePath();
        // Either the settings file becomes a folder, or it and the home folder lose their write
        // bits.
        if (folder) {
            QVERIFY(QFile::remove(iniPath()));
            QVERIFY(QDir().mkdir(iniPath()));
        } else {
            QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner));
            QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner));
        }
        QString message;
        catchProfileMessage(&message);
        if (action == QLatin1String("edit")) {
            editRow(1, QStringLiteral("Изменён"));
        } else if (action == QLatin1String("delete")) {
            whenOpen<DbFormConfirm>(
                [](DbFormConfirm *dialog) { clickButton(dialog, "btConfirm"); });
            pressAction(0, 0);
        } else if (action == QLatin1String("new")) {
            whenOpen<DbInput>([](DbInput *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("edHost"))
                    ->setText(QStringLiteral("h9"));
                dialog->findChild<QLineEdit *>(QStringLiteral("edLogin"))
                    ->setText(QStringLiteral("u9"));
                dialog->findChild<QLineEdit *>(QStringLiteral("edName"))
                    ->setText(QStringLiteral("Новый"));
                QTest::mousePress(dialog->findChild<QWidget *>(QStringLiteral("chCom1_2")),
                                  Qt::LeftButton);
                clickButton(dialog, "btConfirm");
            });
            QTest::mousePress(list(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 3 * L + L / 2));
        } else {
            // Closing saves, so the close case fails at the save like the others.
            mWindow->close();
        }
        // Every action must tell of the failed save, naming the settings file.
        QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 30000);
        QCOMPARE(message, QStringLiteral("Изменения списка профилей не сохранены: не удалось "
                                         "записать файл настроек\n%1")
                              .arg(QDir::toNativeSeparators(iniPath())));
        // The list keeps the change that could not be saved: edit leaves 3 rows, delete 2 and new
        // 4.
        if (action != QLatin1String("close"))
            QCOMPARE(list()->itemCount(), action == QLatin1String("edit")     ? 3
                                          : action == QLatin1String("delete") ? 2
                                                                              : 4);
        // Window first, then the home folder's write bit back, before the file is checked or
        // removed.
        mWindow.reset();
        QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (folder)
            QVERIFY(QDir().rmdir(iniPath()));
        else
            QCOMPARE(readAll(iniPath()), before);
        // QSettings keeps the keys it could not write in its per-file cache
        // and writes them with the next object on the path: the next test
        // starts from no file at all.
        {
            QSettings settings(iniPath(), QSettings::IniFormat);
            // Clearing through a new object on the same path drops the cached keys, and the file
            // is then removed.
            settings.clear();
        }
        QFile::remove(iniPath());
    }

    // Rows have the list's font however they were made: at the first start
    // (the demo profiles), from the stored list, by the editor and by an
    // import, with the window started on either page; and each caption is
    // measured in that font. Run at 96, 120 and 144 DPI.
    void rowFontsAgree_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<int>("tabIndex");
        QTest::newRow("first start") << true << 0;
        QTest::newRow("stored list, started on the first page") << false << 0;
        QTest::newRow("stored list, started on the ПРОФИЛИ page") << false << 2;
    }

    void rowFontsAgree()
    {
        QFETCH(bool, firstStart);
        QFETCH(int, tabIndex);
        const QString longName = QStringLiteral("Бухгалтерия головного офиса на Садовой");
        // Without a settings file the window starts as on a first start, with its demo profiles.
        if (firstStart)
            QFile::remove(iniPath());
        else
            // Not the first row: that one meets the list at the form's width.
            writeStore(
                {numberedProfiles(1).first(), profile(longName, QStringLiteral("1"), QString(),
                                                      QStringLiteral("s1"), QStringLiteral("u0"))},
                {-1, -1});
        {
            // Decides which page the window starts on, the case each data row picks.
            QSettings settings(iniPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("tabIndex"), tabIndex);
        }
        mWindow.reset(windowWithConfig(mDir.path(), configDocument()));
        // The list is checked on the profile page whichever page the window started on.
        mWindow->findChild<TabsWidget *>()->setCurrentIndex(2);
        // Both start paths give two rows before the import and the new profile.
        QVERIFY2(list()->itemCount() == 2, qPrintable(namesOf(rows()).join(QLatin1Char(','))));
        const QString source = mDir.filePath(QStringLiteral("two"));
        QVERIFY(
            writeFile(source, profileFileBytes(writeProfileStream(
                                  {profile(longName, QStringLiteral("0"), QStringLiteral("1"),
                                           QStringLiteral("i1"), QStringLiteral("u1")),
                                   profile(QStringLiteral("Импорт"), QStringLiteral("1"), QString(),
                                           QStringLiteral("i2"), QStringLiteral("u2"))}))));
        FileDialog::setNextFileNameForTests(source);
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                          Qt::LeftButton);
        // The editor's new profile also gets the long name, so it should come out shortened too.
        whenOpen<DbInput>([longName](DbInput *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("edName"))->setText(longName);
            dialog->findChild<QLineEdit *>(QStringLiteral("edHost"))->setText(QStringLiteral("e1"));
            dialog->findChild<QLineEdit *>(QStringLiteral("edLogin"))
                ->setText(QStringLiteral("u3"));
            QTest::mousePress(dialog->findChild<QWidget *>(QStringLiteral("chCom1_2")),
                              Qt::LeftButton);
            clickButton(dialog, "btConfirm");
        });
        // Two start rows and two imported ones put the new-profile row at index 4.
        QTest::mousePress(list(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 4 * L + L / 2));
        // Five profiles: two from the start, two imported and one new.
        QCOMPARE(list()->itemCount(), 5);
        // Lets layout and font changes settle before rows are measured.
        QApplication::processEvents();

        // The application's font, scaled once: the size the rows had at 96
        // DPI, in pixels, at every DPI.
        const int points =
            qRound(fontScaleFactor(screenLogicalDpi()) * float(QApplication::font().pointSize()));
        // Captions are measured against the list's current width.
        const int width = list()->width();
        int shortened = 0;
        // One step past the last profile, so the new-profile row's fonts are checked too.
        for (int i = 0; i < list()->itemCount() + 1; ++i) {
            // The widget at x 5 in a row belongs to that row; its parent is the row itself.
            QWidget *row = list()->childAt(5, i * L + L / 2)->parentWidget();
            const QFont font = row->font();
            // Each row and its two labels must have the scaled size, in points and in pixels.
            QCOMPARE(font.pointSize(), points);
            const QList<QLabel *> labels = row->findChildren<QLabel *>();
            QCOMPARE(labels.size(), 2);
            for (QLabel *label : labels) {
                QCOMPARE(label->font().pointSize(), points);
                QCOMPARE(QFontInfo(label->font()).pixelSize(), QFontInfo(font).pixelSize());
            }
            // The new-profile row's caption was measured at the form's width
            // of the list, and again only where the scaling changed its font.
            if (i == list()->itemCount())
                break;
            const QFontMetrics metrics(font);
            // The caption as this font shortens the whole one, the tool tip.
            QString caption = row->toolTip();
            // A caption wider than the width less L is cut until it fits 10 more pixels; with a
            // width of 300, a caption over 276 is cut to at most 266, then ends in three dots.
            if (metrics.horizontalAdvance(caption) + L > width) {
                while (!caption.isEmpty() && metrics.horizontalAdvance(caption) + L + 10 > width)
                    caption.chop(1);
                caption = caption.trimmed() + QStringLiteral("...");
                ++shortened;
            }
            // The second label holds the caption the list shows.
            QCOMPARE(labels.at(1)->text(), caption);
        }
        // The long name is shortened in each row that carries it: the import and the new profile,
        // plus the stored one when there is one.
        QVERIFY(shortened >= (firstStart ? 2 : 3));
    }

    void importedTwinsKeepTheSecond()
    {
        // An empty list, so the only rows are what the import adds.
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
        // Only B remains: the second of two records with the same address and login replaces the
        // first.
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
        // Row 1's address with a login that would add a line to a connection file.
        const ConnInfo bad =
            profile(QStringLiteral("Bad"), QStringLiteral("1"), QString(), QStringLiteral("host1"),
                    QStringLiteral("user1\r\nusername:s:admin"), QStringLiteral("Pilot_Entry728"));
        // Unnamed and with row 0's login, but its address holds a line break, so it is refused
        // before any merge.
        const ConnInfo badAddress =
            profile(QStringLiteral(""), QStringLiteral("1"), QString(),
                    QStringLiteral("host0\ndrivestoredirect:s:*"), QStringLiteral("user0"),
                    QStringLiteral("Pilot_Entry728"));
        const QString source = mDir.filePath(QStringLiteral("crafted"));
        QVERIFY(writeFile(source, profileFileBytes(writeProfileStream({bad, good, badAddress}))));
        FileDialog::setNextFileNameForTests(source);
        QStringList lines;
        {
            // The recorder's scope holds only the import, so the lines it returns belong to that.
            MessageRecorder recorder;
            QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                              Qt::LeftButton);
            lines = MessageRecorder::messages();
        }
        // Only the good record is appended; the stored rows are untouched.
        QCOMPARE(rows(), stored + QList<ConnInfo>{good});
        // Skipped records are named by their index in the file, here 0 and 2.
        const QStringList skipped = lines.filter(QStringLiteral("import skipped profile"));
        QCOMPARE(
            skipped,
            (QStringList{
                QStringLiteral("import skipped profile 0 with a line break or control character"),
                QStringLiteral(
                    "import skipped profile 2 with a line break or control character")}));
        // No debug line may carry the password or the crafted login text.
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
        // A stored record is loaded as it stands, line break included.
        makeWindow({bad, good}, {-1, -1});
        QCOMPARE(rows(), (QList<ConnInfo>{bad, good}));
        const QDir temp(QDir::tempPath());
        // Snapshot of the temp dir, hidden and system files included, to show no connection file
        // is left.
        const QStringList before = temp.entryList(QDir::Files | QDir::System | QDir::Hidden);
        QStringList lines;
        {
            MessageRecorder recorder;
            // y = L / 2 is the middle of row 0, the bad record.
            QTest::mouseDClick(list(), Qt::LeftButton, Qt::NoModifier, QPoint(60, L / 2));
            lines = MessageRecorder::messages();
        }
        QVERIFY(lines.contains(QStringLiteral("MainForm::doConnectServer")));
        // The connect path is entered and refuses the file exactly once.
        QCOMPARE(lines.filter(QStringLiteral("connection file refused: ")).size(), 1);
        // The refused file was never written, or was removed, since the listing is unchanged.
        QCOMPARE(temp.entryList(QDir::Files | QDir::System | QDir::Hidden), before);
        QVERIFY(mWindow->isVisible());

        // The next row starts the client, on its own file, the only new one.
        QTest::mouseDClick(list(), Qt::LeftButton, Qt::NoModifier, QPoint(60, L + L / 2));
        // The good row does start the client.
        QVERIFY(QTest::qWaitFor([this] { return mClient->done(); }, 15000));
        // Names now in the temp dir that were not there before.
        QStringList added = temp.entryList(QDir::Files | QDir::System | QDir::Hidden);
        for (const QString &name : before)
            added.removeOne(name);
        QCOMPARE(added.size(), 1);
        QVERIFY2(added.first().startsWith(QStringLiteral("Good (")), qPrintable(added.first()));
        // The client was given exactly that new file.
        QCOMPARE(QString::fromLocal8Bit(readAll(mClient->recordFile(".arg1"))),
                 temp.filePath(added.first()));
    }

    void importUnreadableFile()
    {
        const QList<ConnInfo> profiles = numberedProfiles(2);
        makeWindow(profiles, {0, 1});
        // A name in the temp dir with no file behind it.
        const QString missing = mDir.filePath(QStringLiteral("no-such-file"));
        FileDialog::setNextFileNameForTests(missing);
        // The failed open is logged with the quoted path and nothing else changes.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("\"%1\" open failed.").arg(missing)));
        QTest::mouseClick(child<QPushButton>(mWindow.get(), QStringLiteral("btImport")),
                          Qt::LeftButton);
        QCOMPARE(rows(), profiles);
    }
};

// Creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestMainFormProfiles)
#include "test_mainform_profiles.moc"
