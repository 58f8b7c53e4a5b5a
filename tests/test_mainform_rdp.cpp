// The template reader as a slot of the main window.
#include "resources/initresources.h"
#include "mainwindow/mainform.h"

#include <QMetaMethod>
#include <QtTest>

class TestMainFormRdp : public QObject
{
    Q_OBJECT

private slots:
    // initResources runs once before any test function; parseThroughTheSlot builds a MainForm, and
    // that window may need the registered resources.
    void initTestCase() { initResources(); }

    // Slot 20 sits after slot 0 and before slot 22 in the meta-object.
    void slotPlace()
    {
        const QMetaObject &meta = MainForm::staticMetaObject;
        // methodOffset is the first index MainForm declares itself, so parse >= offset proves the
        // slot belongs to MainForm and is not inherited from a base class.
        const int offset = meta.methodOffset();
        const int parse = meta.indexOfSlot("parseDefRdpFile(QByteArray,SettingsMap&)");
        QVERIFY(parse >= offset);
        // Meta-object indices follow declaration order, so these two comparisons place the parser
        // between ReceiveMessageFromOtherInstance and on_trayActivated.
        QVERIFY(meta.indexOfSlot("ReceiveMessageFromOtherInstance(QStringList)") < parse);
        QVERIFY(parse < meta.indexOfSlot("on_trayActivated(QSystemTrayIcon::ActivationReason)"));
        const QMetaMethod method = meta.method(parse);
        QCOMPARE(method.access(), QMetaMethod::Private);
        QCOMPARE(method.returnType(), int(QMetaType::Bool));
    }

    void parseThroughTheSlot()
    {
        MainForm window(0, nullptr);
        SettingsMap map;
        bool parsed = false;
        // QtTest fails the function if either debug line is not emitted, so these two lines also
        // assert what the parser logs.
        QTest::ignoreMessage(QtDebugMsg, "UTF-8");
        QTest::ignoreMessage(QtDebugMsg, "RDP file were parsed 2");
        // Calling by name reaches the private slot, and DirectConnection runs it on this thread,
        // so parsed and map are filled before invokeMethod returns.
        QVERIFY(QMetaObject::invokeMethod(
            &window, "parseDefRdpFile", Qt::DirectConnection, Q_RETURN_ARG(bool, parsed),
            Q_ARG(QByteArray, QByteArray("b:s:x\r\na:i:1\r\n")), Q_ARG(SettingsMap &, map)));
        QVERIFY(parsed);
        // Each key keeps its type prefix and colon, and the CRLF is dropped from the value:
        // "b:s:x\r\n" becomes key "b:s:" with value "x".
        QCOMPARE(map, (SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")},
                                   {QStringLiteral("b:s:"), QStringLiteral("x")}}));
    }
};

QTEST_MAIN(TestMainFormRdp)
#include "test_mainform_rdp.moc"
