// The start-up step that keeps Qt from loading an unused GL integration on X11.
#include "platform/glintegration.h"

#include <QtTest>

class TestGlIntegration : public QObject
{
    Q_OBJECT

private slots:
    // Rows cover the variable unset, set to a value, and set but empty. Only the unset case is
    // changed, to "none". Any value the user set, even an empty one, is kept.
    void choice_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("not chosen") << false << QByteArray() << QByteArray("none");
        QTest::newRow("user chose glx") << true << QByteArray("xcb_glx") << QByteArray("xcb_glx");
        QTest::newRow("user chose egl") << true << QByteArray("xcb_egl") << QByteArray("xcb_egl");
        QTest::newRow("set but empty") << true << QByteArray("") << QByteArray("");
    }

    void choice()
    {
        QFETCH(bool, set);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (set)
            qputenv("QT_XCB_GL_INTEGRATION", before);
        else
            qunsetenv("QT_XCB_GL_INTEGRATION");
        skipUnusedGlIntegration();
        // This is checked apart from the value, because qgetenv gives an empty array both for an
        // unset variable and for one set to empty.
        QVERIFY(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
        QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), after);
        // Unset so the next row starts with the variable gone.
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
};

QTEST_APPLESS_MAIN(TestGlIntegration)
#include "test_glintegration.moc"
