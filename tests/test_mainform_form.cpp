// The main window's Designer form: object names, classes and parents, the
// properties other code and the user rely on, the Tab order of both login
// pages, and the by-name binding of the window's slots.
#include "resources/initresources.h"
#include "mainwindow/mainform.h"
#include "shownpicture.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QtTest>

namespace {

// The form's object of that name; the side panel, a window of its own, has
// names of its own.
template <typename T = QWidget> T *child(MainForm &window, const char *name)
{
    // findChildren searches the whole tree by object name. The side panel's widgets can therefore
    // show up alongside the form's own, and each candidate is kept or dropped by the window that
    // holds it.
    for (T *object : window.findChildren<T *>(QLatin1String(name))) {
        // The object is held as a QObject so the same climb works when T is QObject and the match
        // is not a widget.
        QObject *o = object;
        // Climbs parents until it reaches a widget that is a window or runs out of parents. The
        // first window found is the one the object belongs to: the form itself or the side panel.
        while (o && !(o->isWidgetType() && static_cast<QWidget *>(o)->isWindow()))
            o = o->parent();
        // Only objects whose nearest window is this form are returned, and the first one found
        // wins.
        if (o == &window)
            return object;
    }
    // Returned when no object has the name, or when every match lives in another window.
    return nullptr;
}

// Expected style sheets are compared to styleSheet() exactly, so the newline and each space in
// these strings must match the form's text character for character.
const char connectSheet[] =
    "QPushButton { color: #ffffff; border-image: url(:/img/bt.connect.normal.png); }\n"
    "QPushButton:hover { color: #ef7f1a; border-image: url(:/img/bt.connect.hover.png); }";
const char fieldSheet[] = "QLineEdit { border-image: url(:/img/bg.input.png); }";
const char dbButtonSheet[] =
    "QPushButton { border-image: url(:/img/dbbutton.NORMAL.png); padding-left: 5px; "
    "padding-right: 5px; padding-top: 2px; padding-bottom: 2px;  }\n"
    "QPushButton:disabled { border-image: url(:/img/dbbutton.INACTIVE.png); }";

// The profile list's expected sheet, one entry per line. profileList joins the entries with '\n',
// so the trailing spaces, the empty entry and the indentation are all part of the expected text.
const QStringList listSheetLines = {
    QStringLiteral("QScrollArea {"),
    QStringLiteral("background-color:transparent;"),
    QStringLiteral("border-image: url(:/img/1cweb.listbox.png);"),
    QStringLiteral("padding-left: 2px; "),
    QStringLiteral("padding-top: 2px;"),
    QStringLiteral("padding-right: 2px;"),
    QStringLiteral("padding-bottom: 2px; "),
    QStringLiteral("}"),
    QStringLiteral(""),
    QStringLiteral("QScrollBar:vertical {"),
    QStringLiteral("    border: 0px;"),
    QStringLiteral("    border-left: 1px solid white;"),
    QStringLiteral("    background: white;"),
    QStringLiteral("    width: 8px;    "),
    QStringLiteral("    margin: 0px 0px 0px 0px;"),
    QStringLiteral("}"),
    QStringLiteral("QScrollBar::handle:vertical {"),
    QStringLiteral(
        "    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop: 0  #ef7f1a, stop: 0.5 "
        "#ef7f1a,  stop:1 #ef7f1a);"),
    QStringLiteral("    min-height: 0px;"),
    QStringLiteral("}"),
    QStringLiteral("QScrollBar::handle:vertical:hover {"),
    QStringLiteral(
        "    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop: 0  #2b2a29, stop: 0.5 "
        "#2b2a29,  stop:1 #2b2a29);"),
    QStringLiteral("    min-height: 0px;"),
    QStringLiteral("}"),
    QStringLiteral("QScrollBar::add-line:vertical {"),
    QStringLiteral("    height: 0px;"),
    QStringLiteral("    subcontrol-origin: margin;"),
    QStringLiteral("    subcontrol-position: bottom;"),
    QStringLiteral(
        "    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop: 0  #ef7f1a, stop: 0.5 "
        "#ef7f1a,  stop:1 #ef7f1a);"),
    QStringLiteral("}"),
    QStringLiteral("QScrollBar::sub-line:vertical {"),
    QStringLiteral("    height: 0px;"),
    QStringLiteral("    subcontrol-position: top;"),
    QStringLiteral("    subcontrol-origin: margin;"),
    QStringLiteral(
        "    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop: 0  #ef7f1a, stop: 0.5 "
        "#ef7f1a,  stop:1 #ef7f1a);"),
    QStringLiteral("}"),
};

} // namespace

// Most tests build a fresh MainForm on the stack and inspect it without showing it. Each check
// therefore sees the state the constructor leaves.
class TestMainFormForm : public QObject
{
    Q_OBJECT

    // Walks the Tab chain from `start` until it returns there.
    static QStringList tabCycle(MainForm &window, QWidget *start)
    {
        start->setFocus(Qt::TabFocusReason);
        // The list starts with the name of the widget that actually holds focus, so a focus proxy
        // would show up under its own name.
        QStringList names{window.focusWidget()->objectName()};
        // Ten presses is a cap. A chain that never comes back to start ends the loop with eleven
        // names, and the comparison in tabOrder then fails instead of hanging.
        for (int i = 0; i < 10; ++i) {
            // The Tab key is sent to whichever widget holds focus at that moment, so each step
            // follows the chain from the previous step.
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            // Reaching start again closes the cycle. For the 1C page this happens on the fourth
            // press, after three more names have been added.
            if (window.focusWidget() == start)
                return names;
            names << window.focusWidget()->objectName();
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        // The resources are registered once for the whole run, so the :/img paths used in the
        // pixmap and sheet checks resolve.
        initResources();
        // A settings file that fills nothing in: no demo profiles, no
        // remembered fields, so the fields show the form's own state.
        QSettings settings(QDir::homePath() + QStringLiteral("/korvelrdp.ini"),
                           QSettings::IniFormat);
        // QSettings writes the value no later than when settings goes out of scope at the end of
        // this slot, which is before any test builds a window.
        settings.setValue(QStringLiteral("demoCreated"), true);
    }

    void widgets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        // Holds the objectName of the widget's parentWidget, not a layout.
        QTest::addColumn<QString>("parentName");
        const QList<QStringList> rows = {
            {QStringLiteral("horizontalLayoutWidget"), QStringLiteral("QWidget"),
             QStringLiteral("MainForm")},
            {QStringLiteral("labLogo"), QStringLiteral("QLabel"),
             QStringLiteral("horizontalLayoutWidget")},
            {QStringLiteral("labMinimize"), QStringLiteral("ClickableLabel"),
             QStringLiteral("horizontalLayoutWidget")},
            {QStringLiteral("labClose"), QStringLiteral("ClickableLabel"),
             QStringLiteral("horizontalLayoutWidget")},
            {QStringLiteral("labRightButton"), QStringLiteral("ClickableLabelAnimated"),
             QStringLiteral("MainForm")},
            {QStringLiteral("horizontalLayoutWidget_3"), QStringLiteral("QWidget"),
             QStringLiteral("MainForm")},
            {QStringLiteral("labCabinet"), QStringLiteral("ClickableLabel"),
             QStringLiteral("horizontalLayoutWidget_3")},
            {QStringLiteral("labCabinet2"), QStringLiteral("ClickableLabel"),
             QStringLiteral("horizontalLayoutWidget_3")},
            {QStringLiteral("labPlanet"), QStringLiteral("QLabel"), QStringLiteral("MainForm")},
            {QStringLiteral("stackedWidget"), QStringLiteral("QStackedWidget"),
             QStringLiteral("MainForm")},
            {QStringLiteral("page"), QStringLiteral("QWidget"), QStringLiteral("stackedWidget")},
            {QStringLiteral("labHost_2"), QStringLiteral("QLabel"), QStringLiteral("page")},
            {QStringLiteral("edHost_2"), QStringLiteral("QLineEdit"), QStringLiteral("page")},
            {QStringLiteral("labLogin"), QStringLiteral("QLabel"), QStringLiteral("page")},
            {QStringLiteral("edLogin"), QStringLiteral("QLineEdit"), QStringLiteral("page")},
            {QStringLiteral("labPassword"), QStringLiteral("QLabel"), QStringLiteral("page")},
            {QStringLiteral("edPassword"), QStringLiteral("QLineEdit"), QStringLiteral("page")},
            {QStringLiteral("labConnType"), QStringLiteral("QLabel"), QStringLiteral("page")},
            {QStringLiteral("labConnType2"), QStringLiteral("ClickableLabel"),
             QStringLiteral("page")},
            {QStringLiteral("labCheck"), QStringLiteral("ClickableLabel"), QStringLiteral("page")},
            {QStringLiteral("labCheckText"), QStringLiteral("ClickableLabel"),
             QStringLiteral("page")},
            {QStringLiteral("labConnection"), QStringLiteral("QLabel"), QStringLiteral("page")},
            {QStringLiteral("btConnect"), QStringLiteral("QPushButton"), QStringLiteral("page")},
            {QStringLiteral("page_2"), QStringLiteral("QWidget"), QStringLiteral("stackedWidget")},
            {QStringLiteral("labHost"), QStringLiteral("QLabel"), QStringLiteral("page_2")},
            {QStringLiteral("edHost"), QStringLiteral("QLineEdit"), QStringLiteral("page_2")},
            {QStringLiteral("labLogin_2"), QStringLiteral("QLabel"), QStringLiteral("page_2")},
            {QStringLiteral("edLogin_2"), QStringLiteral("QLineEdit"), QStringLiteral("page_2")},
            {QStringLiteral("labPassword_2"), QStringLiteral("QLabel"), QStringLiteral("page_2")},
            {QStringLiteral("edPassword_2"), QStringLiteral("QLineEdit"), QStringLiteral("page_2")},
            {QStringLiteral("labCheck_2"), QStringLiteral("ClickableLabel"),
             QStringLiteral("page_2")},
            {QStringLiteral("labCheckText_2"), QStringLiteral("ClickableLabel"),
             QStringLiteral("page_2")},
            {QStringLiteral("labConnection_2"), QStringLiteral("QLabel"), QStringLiteral("page_2")},
            {QStringLiteral("btConnect_2"), QStringLiteral("QPushButton"),
             QStringLiteral("page_2")},
            {QStringLiteral("page_3"), QStringLiteral("QWidget"), QStringLiteral("stackedWidget")},
            {QStringLiteral("scrollArea"), QStringLiteral("QScrollArea"), QStringLiteral("page_3")},
            {QStringLiteral("niceList"), QStringLiteral("NiceList"),
             QStringLiteral("qt_scrollarea_viewport")},
            {QStringLiteral("btImport"), QStringLiteral("QPushButton"), QStringLiteral("page_3")},
            {QStringLiteral("btExport"), QStringLiteral("QPushButton"), QStringLiteral("page_3")},
        };
        // The widget's name also serves as the data tag, so a failure report names the widget
        // directly.
        for (const QStringList &row : rows)
            QTest::newRow(qPrintable(row[0])) << row[0] << row[1] << row[2];
    }

    void widgets()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        MainForm window(0, nullptr);
        // The same name can occur in the side panel, so more than one widget may come back.
        const auto found = window.findChildren<QWidget *>(name);
        int inForm = 0;
        for (QWidget *widget : found) {
            // The side panel is a separate window, so its widgets fail this test and are not
            // counted.
            if (widget->window() != &window)
                continue; // the side panel has names of its own
            ++inForm;
            QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
            // niceList's parent is the scroll area's viewport, which QScrollArea names
            // qt_scrollarea_viewport. The form's page_3 is one level further up.
            QCOMPARE(widget->parentWidget()->objectName(), parentName);
        }
        // Exactly one widget with this name must live in the form: 0 means it is missing, and 2
        // means the name is used twice.
        QCOMPARE(inForm, 1);
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("spacing");          // -1: not set
        QTest::addColumn<QVector<int>>("margins"); // -1: not set
        // All four margins are unchecked, for rows where only direction and spacing matter.
        const QVector<int> unset{-1, -1, -1, -1};
        QTest::newRow("horizontalLayout")
            << "horizontalLayout" << false << -1 << QVector<int>{0, 0, 0, 0};
        QTest::newRow("horizontalLayout_3")
            << "horizontalLayout_3" << false << 0 << QVector<int>{0, 0, 0, 0};
        QTest::newRow("verticalLayout_3")
            << "verticalLayout_3" << true << 0 << QVector<int>{-1, 0, -1, 9};
        QTest::newRow("verticalLayout")
            << "verticalLayout" << true << 6 << QVector<int>{0, -1, 4, 4};
        for (const char *row : {"horizontalLayout_13", "horizontalLayout_4", "horizontalLayout_5",
                                "horizontalLayout_6", "horizontalLayout_11", "horizontalLayout_9",
                                "horizontalLayout_10"})
            QTest::newRow(row) << row << false << 4 << unset;
        for (const char *row : {"horizontalLayout_2", "horizontalLayout_12"})
            QTest::newRow(row) << row << false << 0 << QVector<int>{45, -1, -1, 10};
        for (const char *row : {"horizontalLayout_7", "horizontalLayout_8"})
            QTest::newRow(row) << row << false << -1 << QVector<int>{-1, -1, 4, 4};
        QTest::newRow("verticalLayout_5")
            << "verticalLayout_5" << true << 0 << QVector<int>{9, 0, 9, 9};
        QTest::newRow("verticalLayout_4")
            << "verticalLayout_4" << true << 6 << QVector<int>{0, -1, 4, 4};
        QTest::newRow("verticalLayout_2")
            << "verticalLayout_2" << true << 9 << QVector<int>{9, 0, 9, 9};
        QTest::newRow("horizontalLayout_14") << "horizontalLayout_14" << false << 6 << unset;
    }

    void layouts()
    {
        QFETCH(QString, name);
        QFETCH(bool, vertical);
        QFETCH(int, spacing);
        QFETCH(QVector<int>, margins);
        MainForm window(0, nullptr);
        QBoxLayout *layout = nullptr;
        // Keeps a layout only when it sits on a widget inside this form. Layouts with no parent
        // widget, and the side panel's layouts with the same name, are skipped. If several match,
        // the last one wins.
        for (auto *candidate : window.findChildren<QBoxLayout *>(name)) {
            if (candidate->parentWidget() && candidate->parentWidget()->window() == &window)
                layout = candidate;
        }
        QVERIFY(layout);
        // Box layouts created as horizontal or vertical report LeftToRight or TopToBottom, so the
        // bool column maps onto the direction.
        QCOMPARE(layout->direction(), vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // A negative spacing in the data means the value is not checked.
        if (spacing >= 0)
            QCOMPARE(layout->spacing(), spacing);
        const QMargins m = layout->contentsMargins();
        // Put in the same left, top, right, bottom order as the data column, so index i compares
        // like with like.
        const QVector<int> actual{m.left(), m.top(), m.right(), m.bottom()};
        for (int i = 0; i < 4; ++i) {
            if (margins[i] >= 0)
                QCOMPARE(actual[i], margins[i]);
        }
    }

    void window()
    {
        MainForm window(0, nullptr);
        QCOMPARE(window.objectName(), QStringLiteral("MainForm"));
        // Equal minimum and maximum sizes fix the window at 330 by 392.
        QCOMPARE(window.minimumSize(), QSize(330, 392));
        QCOMPARE(window.maximumSize(), QSize(330, 392));
        QVERIFY(window.autoFillBackground());
        QVERIFY(window.styleSheet().isEmpty());
        // The white Window and Base colours are checked in every colour group, so the look stays
        // the same whether the window is active or not.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(window.palette().color(group, QPalette::Window), QColor(Qt::white));
            QCOMPARE(window.palette().color(group, QPalette::Base), QColor(Qt::white));
        }
        QCOMPARE(window.font().family(), QStringLiteral("Verdana"));
        // The first login page is the one shown when the form is built.
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget")->currentIndex(), 0);
    }

    void placedWidgets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("header row") << "horizontalLayoutWidget" << QRect(39, 10, 251, 31);
        // The side-panel button reaches past the window on purpose: x 294 + width 44 = 338 > 330,
        // and y -24 + height 440 = 416 > 392.
        QTest::newRow("side-panel button") << "labRightButton" << QRect(294, -24, 44, 440);
        QTest::newRow("personal-account row")
            << "horizontalLayoutWidget_3" << QRect(39, 358, 241, 30);
        QTest::newRow("banner") << "labPlanet" << QRect(35, 57, 251, 31);
        QTest::newRow("pages") << "stackedWidget" << QRect(24, 97, 271, 261);
    }

    void placedWidgets()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        MainForm window(0, nullptr);
        // geometry() is in parent coordinates. Every row here has MainForm or a direct child of it
        // as parent, so the rectangles are window coordinates.
        QCOMPARE(window.findChild<QWidget *>(name)->geometry(), geometry);
    }

    void fields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("placeholder");
        // When true, the field must echo as a password; when false, as normal text.
        QTest::addColumn<bool>("password");
        QTest::newRow("1C address") << "edHost_2"
                                    << "АДРЕС СЕРВЕРА" << false;
        QTest::newRow("1C login") << "edLogin"
                                  << "ЛОГИН" << false;
        QTest::newRow("1C password") << "edPassword"
                                     << "ПАРОЛЬ" << true;
        QTest::newRow("server address") << "edHost"
                                        << "АДРЕС СЕРВЕРА" << false;
        QTest::newRow("server login") << "edLogin_2"
                                      << "ЛОГИН" << false;
        QTest::newRow("server password") << "edPassword_2"
                                         << "ПАРОЛЬ" << true;
    }

    void fields()
    {
        QFETCH(QString, name);
        QFETCH(QString, placeholder);
        QFETCH(bool, password);
        MainForm window(0, nullptr);
        auto *field = window.findChild<QLineEdit *>(name);
        QCOMPARE(field->placeholderText(), placeholder);
        // Only the two password fields hide their input; the other four use normal echo.
        QCOMPARE(field->echoMode(), password ? QLineEdit::Password : QLineEdit::Normal);
        QCOMPARE(field->alignment(), Qt::AlignCenter);
        QCOMPARE(field->styleSheet(), QString::fromLatin1(fieldSheet));
        QCOMPARE(field->minimumHeight(), 35);
        QCOMPARE(field->maximumHeight(), 35);
        QCOMPARE(field->font().family(), QStringLiteral("Verdana"));
        // The field is empty because the settings written in initTestCase leave nothing to fill
        // in.
        QVERIFY(field->text().isEmpty());
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("btConnect") << "btConnect"
                                   << "ПОДКЛЮЧИТЬСЯ" << connectSheet;
        QTest::newRow("btConnect_2") << "btConnect_2"
                                     << "ПОДКЛЮЧИТЬСЯ" << connectSheet;
        QTest::newRow("btImport") << "btImport"
                                  << "Импорт" << dbButtonSheet;
        QTest::newRow("btExport") << "btExport"
                                  << "Экспорт" << dbButtonSheet;
    }

    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, sheet);
        // The form sets every sheet, shown page or not.
        MainForm window(0, nullptr);
        auto *button = window.findChild<QPushButton *>(name);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->styleSheet(), sheet);
        // NoFocus keeps every push button out of the Tab chain, which is why tabOrder's cycles
        // list no buttons.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->autoDefault());
        QVERIFY(!button->isDefault());
        QVERIFY(!button->font().bold());
        // The connect buttons are fixed at 35 pixels high, like the input fields. Import and
        // export are fixed at 100 pixels wide.
        if (name.startsWith(QLatin1String("btConnect"))) {
            QCOMPARE(button->minimumHeight(), 35);
            QCOMPARE(button->maximumHeight(), 35);
        } else {
            QCOMPARE(button->minimumWidth(), 100);
            QCOMPARE(button->maximumWidth(), 100);
        }
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pixmap"); // empty: none
        QTest::addColumn<QString>("sheet");
        QTest::newRow("labLogo") << "labLogo"
                                 << ""
                                 << ":/img/Logo.png"
                                 << "";
        QTest::newRow("labMinimize")
            << "labMinimize"
            << ""
            << ""
            << "QLabel { image: url(:/img/icon.minimize.normal.png) }\n"
               "QLabel:hover {  image: url(:/img/icon.minimize.hover.png)  }";
        // Unlike labMinimize's sheet, this one ends with a newline, and the exact comparison
        // depends on it.
        QTest::newRow("labClose") << "labClose"
                                  << ""
                                  << ""
                                  << "QLabel { image: url(:/img/icon.close.normal.png) }\n"
                                     "QLabel:hover {  image: url(:/img/icon.close.hover.png)  }\n";
        // The same text as panelHiddenSheet in the controls test. This is the look the button has
        // while the side panel is hidden.
        QTest::newRow("labRightButton")
            << "labRightButton"
            << ""
            << ""
            << "QLabel { image: url(:/img/BorderButton.png) }\n"
               "QLabel:hover {  image: url(:/img/BorderButton.hovered.png)  }\n";
        QTest::newRow("labCabinet") << "labCabinet"
                                    << ""
                                    << ":/img/Cabinet.png"
                                    << "";
        QTest::newRow("labCabinet2") << "labCabinet2"
                                     << "Личный кабинет"
                                     << ""
                                     << "";
        QTest::newRow("labPlanet") << "labPlanet"
                                   << ""
                                   << ":/img/Planet.png"
                                   << "";
        QTest::newRow("labHost_2") << "labHost_2"
                                   << ""
                                   << ":/img/icon.srv.png"
                                   << "";
        QTest::newRow("labHost") << "labHost"
                                 << ""
                                 << ":/img/icon.srv.png"
                                 << "";
        QTest::newRow("labLogin") << "labLogin"
                                  << ""
                                  << ":/img/icon.login.png"
                                  << "";
        QTest::newRow("labLogin_2") << "labLogin_2"
                                    << ""
                                    << ":/img/icon.login.png"
                                    << "";
        QTest::newRow("labPassword") << "labPassword"
                                     << ""
                                     << ":/img/icon.password.png"
                                     << "";
        QTest::newRow("labPassword_2") << "labPassword_2"
                                       << ""
                                       << ":/img/icon.password.png"
                                       << "";
        QTest::newRow("labConnType") << "labConnType" << "" << ":/img/icon.conntype.png" << "";
        // The constructor shows the first tariff before the profiles load.
        QTest::newRow("labConnType2") << "labConnType2" << "СТАНДАРТ" << ""
                                      << "border-image: url(:/img/bg.input.png);";
        QTest::newRow("labCheck") << "labCheck"
                                  << ""
                                  << ":/img/ch.unchecked.png"
                                  << "";
        QTest::newRow("labCheck_2") << "labCheck_2"
                                    << ""
                                    << ":/img/ch.unchecked.png"
                                    << "";
        QTest::newRow("labCheckText") << "labCheckText"
                                      << "Запомнить пароль"
                                      << ""
                                      << "";
        QTest::newRow("labCheckText_2") << "labCheckText_2"
                                        << "Запомнить пароль"
                                        << ""
                                        << "";
        QTest::newRow("labConnection") << "labConnection"
                                       << ""
                                       << ":/img/icon.connect.png"
                                       << "";
        QTest::newRow("labConnection_2") << "labConnection_2"
                                         << ""
                                         << ":/img/icon.connect.png"
                                         << "";
    }

    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, pixmap);
        QFETCH(QString, sheet);
        MainForm window(0, nullptr);
        // Uses the window-aware child helper, so a label with the same name in the side panel
        // cannot be picked up instead.
        auto *label = child<QLabel>(window, qPrintable(name));
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->styleSheet(), sheet);
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        // An empty pixmap column means the label must show no picture at all.
        if (pixmap.isEmpty()) {
            QVERIFY(shown.isNull());
        } else {
            // The whole picture, as setupUi sets it; the label scales it.
            QVERIFY(label->hasScaledContents());
            QCOMPARE(shownImage(label), bundleImage(pixmap));
        }
    }

    void captionsAndTariffLabel()
    {
        MainForm window(0, nullptr);
        for (const char *name : {"labCheckText", "labCheckText_2", "labCabinet2"}) {
            auto *label = child<QLabel>(window, name);
            // QFont::pointSize returns -1 when the size was set in pixels. A positive value shows
            // that these captions have their size set in points.
            QCOMPARE(label->font().pointSize() > 0, true);
            QVERIFY(label->font().bold());
        }
        QCOMPARE(child<QLabel>(window, "labCheckText")->alignment(),
                 Qt::AlignLeft | Qt::AlignBottom);
        // With the default template argument, child returns a QWidget, which is all the cursor and
        // width checks need.
        QCOMPARE(child(window, "labCabinet")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(child(window, "labCabinet2")->cursor().shape(), Qt::PointingHandCursor);
        auto *tariff = child<QLabel>(window, "labConnType2");
        // StrongFocus lets the tariff label take Tab focus, which puts it in the 1C page's cycle
        // in tabOrder.
        QCOMPARE(tariff->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(tariff->alignment(), Qt::AlignCenter);
        QCOMPARE(child(window, "labRightButton")->minimumWidth(), 44);
        QCOMPARE(child(window, "labRightButton")->maximumWidth(), 44);
    }

    void profileList()
    {
        MainForm window(0, nullptr);
        auto *area = child<QScrollArea>(window, "scrollArea");
        // The sheet text is rebuilt from listSheetLines with '\n', so it must match the form's
        // text line by line.
        QCOMPARE(area->styleSheet(), listSheetLines.join(QLatin1Char('\n')));
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(area->sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContents);
        // With widgetResizable off, the list keeps its own size inside the area, and the area
        // adjusts to its contents.
        QVERIFY(!area->widgetResizable());
        QCOMPARE(area->minimumWidth(), 220);
        QVERIFY(area->font().bold());
        QWidget *list = child(window, "niceList");
        // The list is the scroll area's content widget, which matches its viewport parent in the
        // widgets table.
        QCOMPARE(area->widget(), list);
        QCOMPARE(list->styleSheet(), QStringLiteral("font: \"Verdana\";\nbackground-color:white;"));
        QVERIFY(!list->font().bold());
    }

    void tabOrder_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("cycle");
        // The 1C page's cycle has four stops and ends on the tariff label. The server page has no
        // tariff chooser, so its cycle has three stops.
        QTest::newRow("1C page") << 0
                                 << QStringList{QStringLiteral("edHost_2"),
                                                QStringLiteral("edLogin"),
                                                QStringLiteral("edPassword"),
                                                QStringLiteral("labConnType2")};
        QTest::newRow("server page")
            << 1
            << QStringList{QStringLiteral("edHost"), QStringLiteral("edLogin_2"),
                           QStringLiteral("edPassword_2")};
    }

    void tabOrder()
    {
        QFETCH(int, page);
        QFETCH(QStringList, cycle);
        MainForm window(0, nullptr);
        // Switching the stacked page hides the other page's fields. Hidden widgets are skipped by
        // Tab, so only this page's widgets can appear in the cycle.
        child<QStackedWidget>(window, "stackedWidget")->setCurrentIndex(page);
        // The walk starts at the first expected name, so a correct chain yields the list exactly.
        QCOMPARE(tabCycle(window, child(window, qPrintable(cycle.first()))), cycle);
    }

    void bindableSignals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("signal");
        for (const char *label :
             {"labClose", "labMinimize", "labCabinet", "labCabinet2", "labRightButton", "labCheck",
              "labCheck_2", "labCheckText", "labCheckText_2", "labConnType2"})
            QTest::newRow(label) << label << "clicked()";
        for (const char *button : {"btConnect", "btConnect_2", "btImport", "btExport"})
            QTest::newRow(button) << button << "clicked()";
        // The signal signatures are written in Qt's normalized form, without spaces, because
        // indexOfSignal looks them up as given.
        for (const char *signal :
             {"onNewProfile()", "onRearranged(int,int)", "onItemClick(QStringList,int)",
              "onItemAction(QStringList,int,int)"})
            QTest::addRow("niceList %s", signal) << "niceList" << signal;
    }

    void bindableSignals()
    {
        // The object names carry the binding: each named object has the signal
        // its on_<name>_<signal> slot takes.
        QFETCH(QString, name);
        QFETCH(QString, signal);
        MainForm window(0, nullptr);
        // Looked up as a QObject so that only the object and its meta-object are needed, without
        // any cast to a widget type.
        QObject *object = child<QObject>(window, qPrintable(name));
        QVERIFY(object);
        // indexOfSignal returns -1 for a signature the object's class does not declare or inherit.
        // Any index of 0 or more means the signal exists for the by-name binding.
        QVERIFY(object->metaObject()->indexOfSignal(qPrintable(signal)) >= 0);
    }
};

// QTEST_MAIN creates the application object and runs this class's slots. The .moc include builds
// the meta-object for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestMainFormForm)
#include "test_mainform_form.moc"
