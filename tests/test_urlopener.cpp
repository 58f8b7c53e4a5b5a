// Which addresses reach the system's opener.
#include "widgets/urlopener.h"

#include <QtTest>

// Data-driven test: opens_data pairs each address with whether it may open, and init and cleanup
// wrap every row, so each row starts with an empty record and a freshly installed recording
// opener.
class TestUrlOpener : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opens_data();
    void opens();
};

namespace {
// Every address the recording opener receives, in order; init clears it so the size check sees
// only the current row.
QList<QUrl> gOpened;
}

void TestUrlOpener::init()
{
    gOpened.clear();
    // The recorder stands in for the system's opener and always reports success, so a refused row
    // can only be refused by openExternalUrl's own checks.
    setUrlOpenerForTests([](const QUrl &url) {
        gOpened << url;
        return true;
    });
}

void TestUrlOpener::cleanup()
{
    // An empty function is passed so the recorder, which writes gOpened, does not stay installed
    // after the test.
    setUrlOpenerForTests({});
}

void TestUrlOpener::opens_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << "http://korvelia.example/page" << true;
    QTest::newRow("https") << "https://lk.korvelia.example/" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://korvelia.example/" << true;
    QTest::newRow("mailto") << "mailto:support@korvelia.example" << true;
    // A blank is not valid in strict parsing; this row expects the address to be accepted and
    // parsed tolerantly.
    QTest::newRow("tolerant blank") << "https://korvelia.example/a b" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("unc") << "\\\\server\\share\\run.exe" << false;
    QTest::newRow("relative") << "page.html" << false;
    QTest::newRow("qrc") << "qrc:/img/ICON.png" << false;
    QTest::newRow("app protocol") << "ms-settings:privacy" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("http without host") << "http:///x" << false;
    QTest::newRow("empty mailto") << "mailto:" << false;
    QTest::newRow("mailto with subject and text")
        << "mailto:support@korvelia.example?subject=a&body=b" << true;
    QTest::newRow("mailto naming a file to attach")
        << "mailto:support@korvelia.example?attach=/etc/passwd" << false;
    QTest::newRow("mailto naming an attachment")
        << "mailto:support@korvelia.example?subject=a&Attachment=file:///etc/passwd" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUrlOpener::opens()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    // ignoreMessage fails the row unless a debug message starting with this text arrives, so every
    // refusal must be logged.
    if (!opened)
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^refused to open address")));
    QCOMPARE(openExternalUrl(address), opened);
    // A refused address never reaches the opener; an accepted one reaches it exactly once.
    QCOMPARE(gOpened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(gOpened.first(), QUrl(address, QUrl::TolerantMode));
}

QTEST_MAIN(TestUrlOpener)
#include "test_urlopener.moc"
