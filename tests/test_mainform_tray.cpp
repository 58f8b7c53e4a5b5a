// The tray icon and the two ways back to the window.
#include "resources/initresources.h"
#include "mainwindow/mainform.h"

#include <QSystemTrayIcon>
#include <QtTest>

Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

class TestMainFormTray : public QObject
{
    Q_OBJECT

    // The state after a launch: window hidden, tray icon shown.
    static QSystemTrayIcon *hideBehindTray(MainForm &window)
    {
        // windowAfterConstruction checks that the window has exactly one tray icon.
        auto *tray = window.findChild<QSystemTrayIcon *>();
        // The launch state is set up directly by hiding the window and showing the icon.
        window.hide();
        tray->show();
        return tray;
    }

private slots:
    void initTestCase() { initResources(); }

    void windowAfterConstruction()
    {
        MainForm window(0, nullptr);
        QVERIFY(window.isVisible());
        // The size is fixed: 330x392, with the minimum equal to the maximum.
        QCOMPARE(window.size(), QSize(330, 392));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);

        const auto trays = window.findChildren<QSystemTrayIcon *>();
        QCOMPARE(trays.size(), 1);
        // The icon is hidden while the window shows, and it has an image but no tooltip and no
        // context menu.
        QVERIFY(!trays.first()->isVisible());
        QVERIFY(!trays.first()->icon().isNull());
        QVERIFY(trays.first()->toolTip().isEmpty());
        QVERIFY(!trays.first()->contextMenu());
    }

    void trayActivation_data()
    {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<bool>("restores");
        // Only a click and a double click bring the window back; every other reason leaves it
        // hidden behind the icon.
        QTest::newRow("click") << QSystemTrayIcon::Trigger << true;
        QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << true;
        QTest::newRow("context menu") << QSystemTrayIcon::Context << false;
        QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
        QTest::newRow("unknown") << QSystemTrayIcon::Unknown << false;
    }

    void trayActivation()
    {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(bool, restores);
        MainForm window(0, nullptr);
        QSystemTrayIcon *tray = hideBehindTray(window);

        // The signal is emitted by name; sender and receiver live on this thread, so the connected
        // handler runs before invokeMethod returns.
        QVERIFY(QMetaObject::invokeMethod(tray, "activated",
                                          Q_ARG(QSystemTrayIcon::ActivationReason, reason)));
        QCOMPARE(window.isVisible(), restores);
        // Restoring the window also hides the icon again.
        QCOMPARE(tray->isVisible(), !restores);
    }

    void messageFromLaterStart_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("debugLine");
        QTest::addColumn<bool>("restores");
        // Only the first message is checked, and case-sensitively, so the wake-up word in second
        // place or in lower case does nothing.
        QTest::newRow("wake-up") << QStringList{QStringLiteral("KORVELIA.another.instance")}
                                 << R"(("KORVELIA.another.instance"))" << true;
        QTest::newRow("wake-up first of two")
            << QStringList{QStringLiteral("KORVELIA.another.instance"), QStringLiteral("other")}
            << R"(("KORVELIA.another.instance", "other"))" << true;
        QTest::newRow("wake-up second of two")
            << QStringList{QStringLiteral("other"), QStringLiteral("KORVELIA.another.instance")}
            << R"(("other", "KORVELIA.another.instance"))" << false;
        QTest::newRow("other case") << QStringList{QStringLiteral("korvelia.another.instance")}
                                    << R"(("korvelia.another.instance"))" << false;
        // An empty list restores nothing and logs as "()".
        QTest::newRow("empty") << QStringList{} << "()" << false;
    }

    void messageFromLaterStart()
    {
        QFETCH(QStringList, messages);
        QFETCH(QString, debugLine);
        QFETCH(bool, restores);
        MainForm window(0, nullptr);
        QSystemTrayIcon *tray = hideBehindTray(window);

        // The received list is logged as a debug line; the test fails if that exact line is
        // missing.
        QTest::ignoreMessage(QtDebugMsg, debugLine.toUtf8().constData());
        window.ReceiveMessageFromOtherInstance(messages);
        QCOMPARE(window.isVisible(), restores);
        QCOMPARE(tray->isVisible(), !restores);
    }

    void wakeUpRestoresMinimisedWindow()
    {
        MainForm window(0, nullptr);
        window.showMinimized();
        // Minimising goes through the window system, so the test polls until it takes effect.
        QTRY_VERIFY(window.isMinimized());
        QTest::ignoreMessage(QtDebugMsg, R"(("KORVELIA.another.instance"))");
        window.ReceiveMessageFromOtherInstance({QStringLiteral("KORVELIA.another.instance")});
        // The wake-up message also un-minimises a window that is visible but minimised.
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestMainFormTray)
#include "test_mainform_tray.moc"
