// The five Designer forms as a form designer's preview shows them: loaded with
// QUiLoader and the bundle, each custom widget standing in as the class it
// extends. Every picture and frame the form gives must show there, so the
// forms must hold them, not code that runs after setupUi.
#include "resources/initresources.h"
#include "shownpicture.h"

#include <QFile>
#include <QLabel>
#include <QScopedPointer>
#include <QStackedWidget>
#include <QUiLoader>
#include <QtTest>

namespace {

QWidget *loadForm(const QString &name)
{
    QFile file(QStringLiteral(KORVEL_FORMS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QUiLoader loader;
    return loader.load(&file);
}

// The page of a stacked widget that holds widget made current, so that the
// widget is laid out and drawn as the preview shows that page.
void bringForward(QWidget *widget)
{
    for (QWidget *w = widget; w && w->parentWidget(); w = w->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            stack->setCurrentWidget(w);
    }
}

bool hasPicture(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    return widget->styleSheet().contains(QLatin1String("url(")) ||
           (label && !label->pixmap(Qt::ReturnByValue).isNull());
}

// The widget drawn with its picture and style sheet taken away.
QImage grabWithout(QWidget *widget)
{
    const QString sheet = widget->styleSheet();
    auto *label = qobject_cast<QLabel *>(widget);
    const QPixmap pixmap = label ? label->pixmap(Qt::ReturnByValue) : QPixmap();
    widget->setStyleSheet(QString());
    if (label)
        label->setPixmap(QPixmap());
    const QImage bare = widget->grab().toImage();
    widget->setStyleSheet(sheet);
    if (label)
        label->setPixmap(pixmap);
    return bare;
}

} // namespace

class TestFormPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }

    // Each form loads whole; every widget with a picture or a style-sheet
    // image looks different without it (a label left blank, a button left
    // plain grey, a list without its frame would not); the controls named
    // are among them.
    void picturesShow_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("main window")
            << QStringLiteral("mainform.ui")
            << QStringList{QStringLiteral("labLogo"),        QStringLiteral("labPlanet"),
                           QStringLiteral("labCabinet"),     QStringLiteral("labMinimize"),
                           QStringLiteral("labClose"),       QStringLiteral("btImport"),
                           QStringLiteral("btExport"),       QStringLiteral("scrollArea"),
                           QStringLiteral("btConnect"),      QStringLiteral("btConnect_2"),
                           QStringLiteral("labRightButton"), QStringLiteral("labHost_2"),
                           QStringLiteral("edHost_2"),       QStringLiteral("labConnType2"),
                           QStringLiteral("labCheck"),       QStringLiteral("labCheck_2")};
        QTest::newRow("side panel")
            << QStringLiteral("manualsform.ui")
            << QStringList{QStringLiteral("labUp"), QStringLiteral("labDown")};
        QTest::newRow("message") << QStringLiteral("anonform.ui")
                                 << QStringList{QStringLiteral("btCancel")};
        QTest::newRow("profile editor") << "dbinput.ui" << QStringList();
        QTest::newRow("delete confirmation") << "dbformconfirm.ui" << QStringList();
    }

    void picturesShow()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, named);
        QScopedPointer<QWidget> preview(loadForm(form));
        QVERIFY(preview);
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.data()));
        for (const QString &name : named) {
            QWidget *widget = preview->findChild<QWidget *>(name);
            QVERIFY2(widget, qPrintable(name));
            QVERIFY2(hasPicture(widget), qPrintable(name));
        }
        int pictures = 0;
        for (QWidget *widget : preview->findChildren<QWidget *>()) {
            if (!hasPicture(widget))
                continue;
            ++pictures;
            bringForward(widget);
            QVERIFY2(!widget->size().isEmpty(), qPrintable(widget->objectName()));
            const QImage shown = widget->grab().toImage();
            QVERIFY2(shown != grabWithout(widget), qPrintable(widget->objectName()));
        }
        QVERIFY(pictures >= named.size());
    }

    // The pictures and sheets the forms give, exactly.
    void formsHoldTheirLook()
    {
        QScopedPointer<QWidget> main(loadForm(QStringLiteral("mainform.ui")));
        QScopedPointer<QWidget> panel(loadForm(QStringLiteral("manualsform.ui")));
        QVERIFY(main && panel);
        for (const char *name : {"labLogo", "labPlanet"}) {
            auto *label = main->findChild<QLabel *>(QLatin1String(name));
            QVERIFY(label);
            QVERIFY(label->hasScaledContents());
        }
        QCOMPARE(shownImage(main->findChild<QLabel *>(QStringLiteral("labLogo"))),
                 bundleImage(QStringLiteral(":/img/Logo.png")));
        QCOMPARE(shownImage(main->findChild<QLabel *>(QStringLiteral("labPlanet"))),
                 bundleImage(QStringLiteral(":/img/Planet.png")));
        const QString dbButton = QStringLiteral(
            "QPushButton { border-image: url(:/img/dbbutton.NORMAL.png); padding-left: 5px; "
            "padding-right: 5px; padding-top: 2px; padding-bottom: 2px;  }\n"
            "QPushButton:disabled { border-image: url(:/img/dbbutton.INACTIVE.png); }");
        for (const char *name : {"btImport", "btExport"})
            QCOMPARE(main->findChild<QWidget *>(QLatin1String(name))->styleSheet(), dbButton);
        const QString list = main->findChild<QWidget *>(QStringLiteral("scrollArea"))->styleSheet();
        QVERIFY(list.startsWith(
            QStringLiteral("QScrollArea {\nbackground-color:transparent;\nborder-image: "
                           "url(:/img/1cweb.listbox.png);\n")));
        QCOMPARE(list.count(QLatin1Char('\n')), 35);
        QCOMPARE(panel->findChild<QWidget *>(QStringLiteral("labUp"))->styleSheet(),
                 QStringLiteral("QLabel { image: url(:img/scroll.up.normal.png) }\n"
                                "QLabel:hover { image: url(:img/scroll.up.hover.png) }"));
        QCOMPARE(panel->findChild<QWidget *>(QStringLiteral("labDown"))->styleSheet(),
                 QStringLiteral("QLabel { image: url(:img/scroll.down.normal.png) }\n"
                                "QLabel:hover { image: url(:img/scroll.down.hover.png) }"));
    }
};

QTEST_MAIN(TestFormPreview)
#include "test_formpreview.moc"
