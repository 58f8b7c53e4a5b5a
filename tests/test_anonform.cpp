// The message dialog: its form, the size that showHtml gives it for short,
// long and wide messages, and the links of a message: web and mail addresses
// go to the system's opener, everything else is refused and the message stays.
#include "anonform.h"
#include "initresources.h"
#include "urlopener.h"

#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

const QStringList scrollBarStyleLines = {
    "QScrollBar:vertical {",
    "    border: 0px;",
    "    background:white;",
    "    width:15px;    ",
    "    margin: 0px 0px 0px 0px;",
    "}",
    "QScrollBar::handle:vertical {",
    "    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,",
    "    stop: 0  #ef7f1a, stop: 0.5 #ef7f1a,  stop:1 #ef7f1a);",
    "    min-height: 0px;",
    "}",
    "QScrollBar::handle:vertical:hover {",
    "    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,",
    "    stop: 0  #2b2a29, stop: 0.5 #2b2a29,  stop:1 #2b2a29);",
    "    min-height: 0px;",
    "}",
    "QScrollBar::add-line:vertical {",
    "    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,",
    "    stop: 0  #ef7f1a, stop: 0.5 #ef7f1a,  stop:1 #ef7f1a);",
    "    height: px;",
    "    subcontrol-position: bottom;",
    "    subcontrol-origin: margin;",
    "}",
    "QScrollBar::sub-line:vertical {",
    "    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,",
    "    stop: 0  #ef7f1a, stop: 0.5 #ef7f1a,  stop:1 #ef7f1a);",
    "    height: 0px;",
    "    subcontrol-position: top;",
    "    subcontrol-origin: margin;",
    "}"};

const QString buttonStyle = QStringLiteral(
    "QPushButton { border-image: url(:/img/dbbutton.NORMAL.png); padding-left: 25px; "
    "padding-right: 25px; padding-top: 2px; padding-bottom: 2px;  }\n"
    "QPushButton:disabled { border-image: url(:/img/dbbutton.INACTIVE.png); }");

QString repeated(const QString &block, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += block;
    return text;
}

// The debug lines of showHtml, kept as well as passed on.
QStringList sDebugLines;
QtMessageHandler sPreviousHandler = nullptr;

void recordDebugLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        sDebugLines << message;
    sPreviousHandler(type, context, message);
}

QSize reportedDocumentSize()
{
    static const QRegularExpression line(
        QStringLiteral(R"(^textBrowser->document\(\) = QSizeF\(([-0-9.e]+), ([-0-9.e]+)\)$)"));
    for (const QString &debugLine : qAsConst(sDebugLines)) {
        const QRegularExpressionMatch match = line.match(debugLine);
        if (match.hasMatch())
            return QSize(qRound(match.captured(1).toDouble()),
                         qRound(match.captured(2).toDouble()));
    }
    return QSize();
}

// The message dialog that showHtml has open, or null.
AnonForm *openForm()
{
    return qobject_cast<AnonForm *>(QApplication::activeModalWidget());
}

QTextBrowser *browser(QWidget *form)
{
    return form->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
}

// Shows html through showHtml and runs the steps on the open dialog, then
// presses its "OK". Returns false when no dialog came up or it did not close.
bool showAndInspect(const QString &html, const std::function<void(AnonForm *)> &steps)
{
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        AnonForm *form = openForm();
        if (!form || !QTest::qWaitForWindowExposed(form))
            return;
        steps(form);
        QPushButton *ok = form->findChild<QPushButton *>(QStringLiteral("btCancel"));
        inspected = ok != nullptr;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // A dialog left open by a failed step is closed, so the test cannot hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (AnonForm *form = openForm())
            form->done(-1);
    });
    guard.start(5000);
    AnonForm::showHtml(nullptr, html);
    return inspected && !openForm();
}

// Clicks the first link of the message at its text.
void clickFirstLink(QTextBrowser *textBrowser)
{
    QTextCursor cursor(textBrowser->document());
    cursor.setPosition(2);
    const QPoint pos = textBrowser->cursorRect(cursor).center();
    QTest::mouseClick(textBrowser->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

// Stands in for the system's handlers of every scheme the tests click: an
// address that reaches it was handed to the system past openExternalUrl.
class SystemOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

const QStringList clickedSchemes = {"http", "https", "mailto",      "file",
                                    "qrc",  "smb",   "ms-settings", "javascript"};

} // namespace

class TestAnonForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(initResources(), 1);
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()), 96);
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(800, 600));
        sPreviousHandler = qInstallMessageHandler(recordDebugLine);
        for (const QString &scheme : clickedSchemes)
            QDesktopServices::setUrlHandler(scheme, &mSystem, "open");
    }

    void init()
    {
        sDebugLines.clear();
        setUrlOpenerForTests({});
        mSystem.opened.clear();
    }

    void cleanup() { QCOMPARE(mSystem.opened, QList<QUrl>()); }

    void cleanupTestCase()
    {
        setUrlOpenerForTests({});
        for (const QString &scheme : clickedSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
        qInstallMessageHandler(sPreviousHandler);
    }

    void metaObject()
    {
        const QMetaObject &meta = AnonForm::staticMetaObject;
        QCOMPARE(meta.className(), "AnonForm");
        QCOMPARE(meta.superClass(), &QDialog::staticMetaObject);
        QCOMPARE(meta.methodCount() - meta.methodOffset(), 2);
        QCOMPARE(meta.method(meta.methodOffset()).methodSignature(),
                 QByteArray("on_btCancel_clicked()"));
        QCOMPARE(meta.method(meta.methodOffset() + 1).methodSignature(),
                 QByteArray("on_textBrowser_anchorClicked(QUrl)"));
    }

    void form()
    {
        AnonForm form(nullptr);
        QCOMPARE(form.objectName(), QStringLiteral("AnonForm"));
        QVERIFY(form.windowTitle().isEmpty());
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.size(), QSize(295, 181));
        QCOMPARE(form.font().family(), QStringLiteral("Verdana"));
        QCOMPARE(form.font().pointSize(), 9);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (auto role : {QPalette::Base, QPalette::Window})
                QCOMPARE(form.palette().color(group, role), QColor(255, 255, 255));
        }

        QLayout *top = form.layout();
        QCOMPARE(top->objectName(), QStringLiteral("verticalLayout"));
        QCOMPARE(top->contentsMargins(), QMargins(6, 39, 6, 6));
        QCOMPARE(top->count(), 2);
        QCOMPARE(top->itemAt(0)->widget(), browser(&form));
        QLayout *row = top->itemAt(1)->layout();
        QCOMPARE(row->objectName(), QStringLiteral("horizontalLayout"));
        QCOMPARE(row->count(), 2);
        QVERIFY(row->itemAt(0)->spacerItem());
        auto *ok = qobject_cast<QPushButton *>(row->itemAt(1)->widget());
        QVERIFY(ok);

        QTextBrowser *textBrowser = browser(&form);
        QCOMPARE(textBrowser->frameShape(), QFrame::Panel);
        QCOMPARE(textBrowser->frameShadow(), QFrame::Plain);
        QCOMPARE(textBrowser->styleSheet(), scrollBarStyleLines.join(QLatin1Char('\n')));
        QCOMPARE(textBrowser->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(textBrowser->font().pointSize(), 9);
        QVERIFY(!textBrowser->graphicsEffect());

        QCOMPARE(ok->objectName(), QStringLiteral("btCancel"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->minimumSize(), QSize(100, 0));
        QCOMPARE(ok->maximumSize(), QSize(100, 16777215));
        QCOMPARE(ok->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(ok->font().pointSize(), 10);
        QVERIFY(!ok->font().bold());
        QCOMPARE(ok->focusPolicy(), Qt::NoFocus);
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->styleSheet(), buttonStyle);
        auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(ok->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->blurRadius(), 9.0);
        QCOMPARE(effect->color(), QColor(0, 0, 0, 160));
        QCOMPARE(effect->offset(), QPointF(4.0, 4.0));
    }

    void sizing_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("tooWide");
        QTest::addColumn<bool>("tooTall");

        QTest::newRow("short text") << "<p>Плановые работы в субботу.</p>" << false << false;
        QTest::newRow("long text")
            << repeated("<p>Строка объявления о работах на серверах.</p>", 120) << false << true;
        QTest::newRow("wide text")
            << "<table width=\"1500\"><tr><td>Широкая таблица</td></tr></table>" << true << false;
        QTest::newRow("long and wide") << "<table width=\"1500\"><tr><td>" +
                                              repeated("<p>Строка</p>", 120) + "</td></tr></table>"
                                       << true << true;
    }

    void sizing()
    {
        QFETCH(QString, html);
        QFETCH(bool, tooWide);
        QFETCH(bool, tooTall);

        QSize shownSize;
        QPoint shownPos;
        bool scrollBarShown = false;
        QVERIFY(showAndInspect(html, [&](AnonForm *form) {
            shownSize = form->size();
            shownPos = form->pos();
            scrollBarShown = browser(form)->verticalScrollBar()->isVisible();
            QCOMPARE(form->minimumSize(), form->maximumSize());
        }));
        QVERIFY(sDebugLines.contains(QStringLiteral("desctopRect = QRect(0,0 800x600)")));

        const QSize document = reportedDocumentSize();
        QVERIFY(document.isValid());
        // The rows mean what they say: the raw size is beyond the screen or not.
        QCOMPARE(document.width() + 32 > 800, tooWide);
        QCOMPARE(document.height() + 91 > 600, tooTall);
        const QSize expected(tooWide ? 780 : document.width() + 32,
                             tooTall ? 580 : document.height() + 91);
        QCOMPARE(shownSize, expected);
        // Centred on the screen at its new size.
        QCOMPARE(shownPos, QPoint(799 / 2 - (expected.width() - 1) / 2,
                                  599 / 2 - (expected.height() - 1) / 2));
        QCOMPARE(scrollBarShown, tooTall);
    }

    // A side that comes out exactly as large as the screen's stays; one pixel
    // more and it is cut to the screen's less 20. The picture's height is
    // tuned from a first measurement until the dialog's raw height is the target.
    void screenHeightBoundary_data()
    {
        QTest::addColumn<int>("rawHeight");
        QTest::addColumn<int>("shownHeight");
        QTest::newRow("exactly the screen") << 600 << 600;
        QTest::newRow("one pixel more") << 601 << 580;
        QTest::newRow("one pixel less") << 599 << 599;
    }

    void screenHeightBoundary()
    {
        QFETCH(int, rawHeight);
        QFETCH(int, shownHeight);
        const auto picture = [](int height) {
            return QStringLiteral("<img src=\":/img/Logo.png\" width=\"100\" height=\"%1\">")
                .arg(height);
        };
        QVERIFY(showAndInspect(picture(300), [](AnonForm *) {}));
        const int measured = reportedDocumentSize().height() + 91;
        sDebugLines.clear();

        QSize shownSize;
        QVERIFY(showAndInspect(picture(300 + rawHeight - measured),
                               [&](AnonForm *form) { shownSize = form->size(); }));
        QCOMPARE(reportedDocumentSize().height() + 91, rawHeight);
        QCOMPARE(shownSize.height(), shownHeight);
    }

    void links_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");

        QTest::newRow("https") << "https://korvelia.example/news" << true;
        QTest::newRow("http") << "http://korvelia.example/update" << true;
        QTest::newRow("mailto") << "mailto:support@korvelia.example" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "notes/readme.html" << false;
        QTest::newRow("qrc") << "qrc:/img/Logo.png" << false;
        // Schemes that a browser following links itself would pass to the system.
        QTest::newRow("smb") << "smb://fileserver/share/setup.exe" << false;
        QTest::newRow("application protocol") << "ms-settings:privacy" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }

    void links()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);

        QList<QUrl> handed;
        setUrlOpenerForTests([&handed](const QUrl &url) {
            handed << url;
            return true;
        });
        const QString html =
            QStringLiteral("<p><a href=\"%1\">Подробнее</a> о работах.</p>").arg(address);
        if (!opened)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^refused to open address"));

        QString textAfter;
        bool stillOpen = false;
        QVERIFY(showAndInspect(html, [&](AnonForm *form) {
            clickFirstLink(browser(form));
            QCoreApplication::processEvents();
            stillOpen = form->isVisible();
            textAfter = browser(form)->toPlainText();
        }));

        QCOMPARE(handed, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
        QCOMPARE(mSystem.opened, QList<QUrl>());
        QVERIFY(sDebugLines.contains(QStringLiteral("QUrl(\"%1\")").arg(address)));
        // The message stays as it was and the dialog open.
        QVERIFY(stillOpen);
        QCOMPARE(textAfter, QStringLiteral("Подробнее о работах."));
    }

    void linkInsideTheMessage()
    {
        QList<QUrl> handed;
        setUrlOpenerForTests([&handed](const QUrl &url) {
            handed << url;
            return true;
        });
        const QString html = "<p><a href=\"#end\">В конец</a></p>" +
                             repeated("<p>Строка объявления.</p>", 120) +
                             "<p><a name=\"end\"></a>Конец.</p>";
        int scrolledTo = 0;
        QVERIFY(showAndInspect(html, [&](AnonForm *form) {
            QCOMPARE(browser(form)->verticalScrollBar()->value(), 0);
            clickFirstLink(browser(form));
            scrolledTo = browser(form)->verticalScrollBar()->value();
        }));
        QVERIFY(handed.isEmpty());
        QVERIFY(scrolledTo > 0);
    }

    void okCloses()
    {
        // showAndInspect presses "OK" and checks that the dialog is gone.
        QVERIFY(showAndInspect(QStringLiteral("<b>Новая версия</b>"), [](AnonForm *form) {
            QCOMPARE(browser(form)->toPlainText(), QStringLiteral("Новая версия"));
        }));
    }

private:
    SystemOpener mSystem;
};

QTEST_MAIN(TestAnonForm)
#include "test_anonform.moc"
