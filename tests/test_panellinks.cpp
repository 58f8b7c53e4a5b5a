// The open side panel as the user sees it: every group title and link of the
// kind shown lies inside the panel's visible shape and inside the scroll
// area's viewport, the scroll bar too when it is shown, and a text too long
// for one line is wrapped onto more lines instead of running out of sight.
// Registered for 96, 120 and 144 DPI.
#include "mainformfixture.h"
#include "mainwindow/groupswidget.h"
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "mainwindow/tabswidget.h"
#include "platform/screendpi.h"
#include "resources/initresources.h"
#include "widgets/clickablelabel.h"
#include "widgets/lookhelpers.h"
#include "widgets/verticalscrollarea.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

const QString longTitle = QStringLiteral("Инструменты и справочные материалы Аренды 1С");
const QString longLink =
    QStringLiteral("Скачать программу для удаленной поддержки специалистами провайдера");

QJsonObject group(const QString &kind, const QString &name, const QStringList &items)
{
    QJsonArray urls;
    for (int i = 0; i < items.size(); ++i)
        urls.append(QStringLiteral("https://links.korvelia.example/%1").arg(i));
    QJsonObject object;
    object.insert(QStringLiteral("connType"), kind);
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("items"), QJsonArray::fromStringList(items));
    object.insert(QStringLiteral("urls"), urls);
    return object;
}

// The built-in document with its 1C links replaced by these groups.
QByteArray documentWith(const QJsonArray &groups)
{
    QJsonObject object = configroad::builtInObject();
    object.insert(QStringLiteral("groups"), groups);
    return configroad::documentOf(object);
}

QStringList manyLinks(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("Перейти к калькулятору стоимости услуг, шаг %1").arg(i + 1);
    return items;
}

QString plainText(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

QRect rectIn(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Both right-hand corners of the rectangle are on the panel's visible shape.
bool rightEdgeShown(const QRegion &shape, const QRect &rect)
{
    return shape.contains(rect.topRight()) && shape.contains(rect.bottomRight());
}

// What is wrong with the panel's link list as shown; empty when nothing is.
QString misplaced(ManualsForm *panel)
{
    auto *area = panel->findChild<VerticalScrollArea *>(QStringLiteral("scrollArea"));
    const QRegion shape = panel->mask();
    const QRect viewport = rectIn(area->viewport(), panel);
    if (!rightEdgeShown(shape, viewport))
        return QStringLiteral("viewport %1 wide at x %2 is cut by the panel's shape")
            .arg(viewport.width())
            .arg(viewport.x());
    QScrollBar *bar = area->verticalScrollBar();
    if (bar->isVisible() && !rightEdgeShown(shape, rectIn(bar, panel)))
        return QStringLiteral("the scroll bar is cut by the panel's shape");
    for (QLabel *label : area->widget()->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue; // icons and ticks
        const QRect rect = rectIn(label, area->viewport());
        if (rect.right() > area->viewport()->width() - 1)
            return QStringLiteral("\"%1\" ends at x %2 of a viewport %3 wide")
                .arg(plainText(label))
                .arg(rect.right())
                .arg(area->viewport()->width());
        if (label->height() < label->heightForWidth(label->width()))
            return QStringLiteral("\"%1\" is %2 high but needs %3")
                .arg(plainText(label))
                .arg(label->height())
                .arg(label->heightForWidth(label->width()));
    }
    return QString();
}

QLabel *labelShowing(ManualsForm *panel, const QString &text)
{
    for (QLabel *label : panel->findChildren<GroupsWidget *>().value(0)->findChildren<QLabel *>()) {
        if (plainText(label) == text)
            return label;
    }
    return nullptr;
}

// What differs from the sizes of one scaling in the link list's texts, the
// headers' 10 points and the links' 8, measured in pixels as they are drawn;
// empty when nothing does.
QString linkFontsWrong(ManualsForm *panel)
{
    const float factor = fontScaleFactor(screenLogicalDpi());
    auto *groups = panel->findChild<GroupsWidget *>();
    int texts = 0;
    for (QLabel *label : groups->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue; // icons and ticks
        ++texts;
        const bool link = qobject_cast<ClickableLabel *>(label) != nullptr;
        QFont expected(QStringLiteral("Verdana"));
        expected.setPointSize(qRound(factor * float(link ? 8 : 10)));
        // Measured on the label, at the DPI its screen has.
        const int wanted = QFontInfo(QFont(expected, label)).pixelSize();
        const int drawn = QFontInfo(label->font()).pixelSize();
        if (drawn != wanted)
            return QStringLiteral("\"%1\" is drawn %2 pixels high, not %3")
                .arg(plainText(label))
                .arg(drawn)
                .arg(wanted);
    }
    return texts > 0 ? QString() : QStringLiteral("no texts");
}

} // namespace

class TestPanelLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }
    void init() { mainformtest::writeStore({}, {}); }

    void linksStayInsideThePanel_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("wrapped"); // texts that cannot stay on one line
        QTest::addColumn<bool>("barShown");

        const QByteArray builtIn = configroad::documentOf(configroad::builtInObject());
        QTest::newRow("built-in 1C links") << builtIn << 0 << QStringList() << false;
        QTest::newRow("built-in server links") << builtIn << 1 << QStringList() << false;
        QTest::newRow("long title and link")
            << documentWith({group(QStringLiteral("1c"), longTitle,
                                   {QStringLiteral("Информация об услуге"), longLink})})
            << 0 << QStringList{longTitle, longLink} << false;
        QTest::newRow("rows that need the scroll bar")
            << documentWith({group(QStringLiteral("1c"), longTitle, manyLinks(12) << longLink),
                             group(QStringLiteral("1c"),
                                   QStringLiteral("Инструменты Аренда сервера"), manyLinks(4))})
            << 0 << QStringList{longTitle, longLink} << true;
    }

    void linksStayInsideThePanel()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, tab);
        QFETCH(QStringList, wrapped);
        QFETCH(bool, barShown);
        QTemporaryDir dir;
        QScopedPointer<MainForm> window(mainformtest::windowWithConfig(dir.path(), document));
        QVERIFY(window);
        window->move(40, 40);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        window->findChild<TabsWidget *>()->setCurrentIndex(tab);
        auto *panel = window->findChild<ManualsForm *>();
        QMetaObject::invokeMethod(window.data(), "on_labRightButton_clicked");
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->size(), QSize(306, 392));

        auto *area = panel->findChild<VerticalScrollArea *>(QStringLiteral("scrollArea"));
        QTRY_COMPARE(area->verticalScrollBar()->isVisible(), barShown);
        QTRY_COMPARE(misplaced(panel), QString());
        for (const QString &text : wrapped) {
            QLabel *label = labelShowing(panel, text);
            QVERIFY2(label, qPrintable(text));
            QVERIFY2(label->fontMetrics().horizontalAdvance(text) > label->width(),
                     qPrintable(text));
            // More than one line high.
            QVERIFY2(label->height() >= 2 * label->fontMetrics().lineSpacing(), qPrintable(text));
        }
    }

    // Every header and link has the size of one scaling, at start, after a
    // change of kind and back, and after a configuration's groups replaced
    // the built rows, as the parse and the end step drive the panel.
    void linkFontsScaledOnce()
    {
        QTemporaryDir dir;
        const QByteArray builtIn = configroad::documentOf(configroad::builtInObject());
        QScopedPointer<MainForm> window(mainformtest::windowWithConfig(dir.path(), builtIn));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        auto *panel = window->findChild<ManualsForm *>();
        QVERIFY(panel);
        QCOMPARE(linkFontsWrong(panel), QString());

        auto *tabs = window->findChild<TabsWidget *>();
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(0);
        QCOMPARE(linkFontsWrong(panel), QString());

        panel->clearGroups();
        panel->addGroup(0, QStringLiteral("Инструменты Аренда 1C"),
                        {QStringLiteral("Информация об услуге"), longLink},
                        {QStringLiteral("https://links.korvelia.example/0"), QString()});
        panel->addGroup(0, QStringLiteral("Начало работы"),
                        {QStringLiteral("Как подключиться к 1С")}, {QString()});
        panel->reCreate();
        panel->connTypeChanged(0);
        QCOMPARE(linkFontsWrong(panel), QString());
    }
};

QTEST_MAIN(TestPanelLinks)
#include "test_panellinks.moc"
