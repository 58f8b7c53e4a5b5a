// The profile editor: its form, the round trip of a profile through it, the
// validation of the save button, the tariff chooser, the service-kind pair
// and the keys of the running dialog. CTest runs it at 96 DPI, so the form's
// point sizes are the ones on screen.
#include "widgets/clickablelabel.h"
#include "widgets/dbinput.h"
#include "resources/initresources.h"
#include "modaldialog.h"
#include "widgets/popupwidget.h"
#include "shownpicture.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Compared as a string with each edit field's style sheet, so any change in spacing or order
// inside the text fails the test.
const QString fieldStyle =
    QStringLiteral("QLineEdit { border-image: url(:/img/bg.input.long.png);  padding-left: 10px; "
                   "padding-right: 10px; padding-top: 2px; padding-bottom: 2px; }");
// Both buttons must carry exactly this text, including the doubled space before the first closing
// brace.
const QString buttonStyle = QStringLiteral(
    "QPushButton { border-image: url(:/img/dbbutton.NORMAL.png); padding-left: 25px; "
    "padding-right: 25px; padding-top: 2px; padding-bottom: 2px;  }\n"
    "QPushButton:disabled { border-image: url(:/img/dbbutton.INACTIVE.png); }");

// QStringList's == takes a null string for an empty one; the store does not.
QString describe(const ConnInfo &info)
{
    // Example: a record of "A" and a null string describes as "A" <null> in quotes, so a null
    // entry and an empty one give different text and the rows can tell them apart.
    QStringList parts;
    for (const QString &field : info)
        parts << (field.isNull() ? QStringLiteral("<null>")
                                 : QLatin1Char('"') + field + QLatin1Char('"'));
    return parts.join(QLatin1Char(' '));
}

template <typename T> T *child(QWidget *dialog, const char *name)
{
    // On a miss the name is logged before null is returned, so a failing check shows which widget
    // the form lacks.
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning() << "no" << name;
    return widget;
}

bool showsImage(QWidget *dialog, const char *labelName, const QString &resource)
{
    const QLabel *label = child<QLabel>(dialog, labelName);
    // The check image labels are looked up by name and handed to showsPicture together with the
    // resource path they are expected to display.
    return showsPicture(label, resource);
}

// The two pictures a kind check shows; initTestCase makes sure they differ, otherwise the checked
// and unchecked assertions could not tell the states apart.
const QString checked = QStringLiteral(":/img/ch.checked.png");
const QString unchecked = QStringLiteral(":/img/ch.unchecked.png");

QLineEdit *edit(QWidget *dialog, const char *name)
{
    return child<QLineEdit>(dialog, name);
}

QPushButton *saveButton(QWidget *dialog)
{
    // The save button is the one named btConfirm; its enabled state is what the validation tests
    // follow.
    return child<QPushButton>(dialog, "btConfirm");
}

QLabel *tariffField(QWidget *dialog)
{
    return child<QLabel>(dialog, "labConnType2");
}

PopUpWidget *chooser(QWidget *dialog)
{
    // Found by type alone, since the chooser has no fixed name; it is null until the first press
    // on the tariff field creates it, which freshDialog relies on.
    return dialog->findChild<PopUpWidget *>();
}

// A press on a chooser row, as a user makes it: on the row's label, which
// leaves it to the chooser.
void pressChooserRow(PopUpWidget *popup, int row)
{
    // Each row is the tariff field's height plus 4 pixels tall; with a field 24 high the band is
    // 28, so row 1 is pressed at (20, 38) in the chooser.
    const int rowBand = popup->parentWidget()->height() + 4;
    const QPoint pos(20, row * rowBand + 10);
    // childAt returns the row's label at that point, and the press is sent in that label's own
    // coordinates through mapFrom.
    QWidget *target = popup->childAt(pos);
    QVERIFY(target);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(popup, pos));
}

// Types text key by key, Cyrillic included (keyClicks takes Latin-1 only).
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes as a click with Key_unknown and the character as text, so the edit
    // inserts it and emits its own textChanged once per character.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

bool showAndActivate(QWidget *dialog)
{
    dialog->show();
    dialog->activateWindow();
    // Waiting until the window is active ensures setFocus and key events reach the dialog's
    // widgets rather than being dropped.
    return QTest::qWaitForWindowActive(dialog);
}

} // namespace

class TestDbInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(initResources(), 1);
        // The tests compare point sizes with fixed numbers, which only holds when the screen is at
        // 96 DPI.
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()), 96);
        // If the two images were equal, every check that expects one of them would pass for either
        // state.
        QVERIFY(QImage(checked) != QImage(unchecked));
    }

    void metaObject()
    {
        const QMetaObject &meta = DbInput::staticMetaObject;
        QCOMPARE(meta.className(), "DbInput");
        QCOMPARE(meta.superClass(), &QDialog::staticMetaObject);
        // The slots are listed in declaration order because the loop below compares them by index
        // from the method offset.
        const QList<QByteArray> expected = {"hidePopup()",
                                            "onTarifChanged(int)",
                                            "onUslugaChanged(int)",
                                            "on_labConnType2_clicked()",
                                            "on_btCancel_clicked()",
                                            "on_btConfirm_clicked()",
                                            "on_edName_textChanged(QString)",
                                            "on_edHost_textChanged(QString)",
                                            "on_edPass_textChanged(QString)",
                                            "on_edLogin_textChanged(QString)",
                                            "on_chStd1_2_clicked()",
                                            "on_chStd2_2_clicked()",
                                            "on_chCom1_2_clicked()",
                                            "on_chCom2_2_clicked()"};
        QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QMetaMethod method = meta.method(meta.methodOffset() + i);
            QCOMPARE(method.methodSignature(), expected.at(i));
            // Every slot must be private as well, so none can be reached from outside the class.
            QCOMPARE(method.access(), QMetaMethod::Private);
        }
    }

    void dialogFrame()
    {
        DbInput dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("DbInput"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog.size(), QSize(360, 360));
        QCOMPARE(dialog.minimumSize(), QSize(360, 360));
        QCOMPARE(dialog.maximumSize(), QSize(360, 360));
        QCOMPARE(dialog.font().family(), QStringLiteral("Verdana"));
        QCOMPARE(dialog.font().pointSize(), 10);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (auto role : {QPalette::Base, QPalette::Window}) {
                // Brush style is checked besides colour, so the white background is a solid fill
                // in every group and role.
                QCOMPARE(dialog.palette().brush(group, role).style(), Qt::SolidPattern);
                QCOMPARE(dialog.palette().color(group, role), QColor(255, 255, 255));
            }
        }
        // Cut corner and centre of the offscreen 800 x 600 screen.
        QCOMPARE(dialog.mask(),
                 QRegion(QPolygon({{0, 0}, {348, 0}, {360, 12}, {360, 360}, {0, 360}}),
                         Qt::OddEvenFill));
        // Integer division: 799 / 2 - 359 / 2 is 399 - 179 = 220, and 599 / 2 - 359 / 2 is 299 -
        // 179 = 120, so the dialog is placed at (220, 120).
        QCOMPARE(dialog.pos(), QPoint(799 / 2 - 359 / 2, 599 / 2 - 359 / 2));
    }

    void widgets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("alignment");

        const int leftBottom = Qt::AlignLeft | Qt::AlignBottom;
        const int centre = Qt::AlignCenter;
        // Left and vertically centred is the label's alignment when none is set; the leftBottom
        // rows sit at the bottom of their cells instead.
        const int plain = int(Qt::AlignLeft | Qt::AlignVCenter);
        // The one C string gives both the row's name and its name column, so a row is always named
        // after the widget it checks.
        auto row = [](const char *name, const char *cls, const QString &text, int size, bool bold,
                      int alignment) {
            QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(cls) << text << size
                                << bold << alignment;
        };
        row("label", "QLabel", QStringLiteral("Имя профиля:"), 9, false, plain);
        row("edName", "QLineEdit", QStringLiteral(""), 9, false, centre);
        row("label_7", "QLabel", QStringLiteral("Тип услуги:"), 9, false, leftBottom);
        // The two image labels carry no text and keep 10 points, unlike the bold 9 point text
        // labels beside them.
        row("chStd1_2", "ClickableLabel", QStringLiteral(""), 10, false, plain);
        row("chStd2_2", "ClickableLabel", QStringLiteral("Аренда 1С"), 9, true, leftBottom);
        row("chCom1_2", "ClickableLabel", QStringLiteral(""), 10, false, plain);
        row("chCom2_2", "ClickableLabel", QStringLiteral("Аренда сервера"), 9, true, leftBottom);
        row("label_5", "QLabel", QStringLiteral("Тариф услуги Аренда 1С:"), 9, false, leftBottom);
        row("labConnType2", "ClickableLabel", QStringLiteral("СТАНДАРТ"), 9, false, centre);
        row("label_2", "QLabel", QStringLiteral("Адрес сервера:"), 9, false, plain);
        row("edHost", "QLineEdit", QStringLiteral(""), 9, false, centre);
        row("label_3", "QLabel", QStringLiteral("Логин:"), 9, false, plain);
        row("edLogin", "QLineEdit", QStringLiteral(""), 9, false, centre);
        row("label_4", "QLabel", QStringLiteral("Пароль:"), 9, false, plain);
        row("edPass", "QLineEdit", QStringLiteral(""), 9, false, centre);
        // Button rows pass 0 for alignment because the button branch below never reads that
        // column.
        row("btConfirm", "QPushButton", QStringLiteral("Сохранить"), 10, false, 0);
        row("btCancel", "QPushButton", QStringLiteral("Отмена"), 10, false, 0);
    }

    void widgets()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        QFETCH(int, alignment);

        DbInput dialog;
        QWidget *widget = dialog.findChild<QWidget *>(name);
        QVERIFY(widget);
        // QCOMPARE on two C strings compares their contents, so the exact class is checked, not
        // just that it derives from QLabel or QLineEdit.
        QCOMPARE(widget->metaObject()->className(), className.toLatin1().constData());
        QCOMPARE(widget->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(widget->font().pointSize(), pointSize);
        QCOMPARE(widget->font().bold(), bold);
        // ClickableLabel rows take this branch too, so their text and alignment are checked like
        // those of a plain label.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(int(label->alignment()), alignment);
        } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            QCOMPARE(line->text(), text);
            QCOMPARE(int(line->alignment()), alignment);
            QCOMPARE(line->styleSheet(), fieldStyle);
            // Minimum and maximum height are both 24, so the fields keep one fixed height while
            // their width follows the layout.
            QCOMPARE(line->minimumSize(), QSize(0, 24));
            QCOMPARE(line->maximumSize(), QSize(16777215, 24));
            QCOMPARE(line->echoMode(),
                     name == QStringLiteral("edPass") ? QLineEdit::Password : QLineEdit::Normal);
            QVERIFY(line->placeholderText().isEmpty());
            QVERIFY(line->toolTip().isEmpty());
            // 32767 is QLineEdit's default maximum length, so no field limits its input.
            QCOMPARE(line->maxLength(), 32767);
        } else {
            // Anything that is neither a label nor an edit field must be a push button, or the
            // test fails here.
            auto *button = qobject_cast<QPushButton *>(widget);
            QVERIFY(button);
            QCOMPARE(button->text(), text);
            QCOMPARE(button->styleSheet(), buttonStyle);
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QVERIFY(!button->autoDefault());
            QCOMPARE(button->isDefault(), name == QStringLiteral("btConfirm"));
        }
    }

    void tariffAndCheckWidgets()
    {
        DbInput dialog;
        QLabel *field = tariffField(&dialog);
        QCOMPARE(field->minimumSize(), QSize(50, 24));
        QCOMPARE(field->maximumSize(), QSize(16777215, 24));
        // WheelFocus lets the tariff field take the focus by Tab, which is why it appears in the
        // tab order and keeps keys in keys().
        QCOMPARE(field->focusPolicy(), Qt::WheelFocus);
        QCOMPARE(field->styleSheet(), QStringLiteral("border-image: url(:/img/bg.input.png);"));
        for (const char *name : {"chStd1_2", "chCom1_2"}) {
            const QLabel *check = child<QLabel>(&dialog, name);
            QCOMPARE(check->maximumSize(), QSize(24, 26));
            // With scaled contents the check picture is stretched to the label's size, which is at
            // most 24 x 26.
            QVERIFY(check->hasScaledContents());
        }
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentLayout");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QStringList>("items");

        const QString dialogLayout = QStringLiteral("verticalLayout_8");
        // Each row names a layout, the layout that contains it and the names of its items in
        // order; a spacer is listed as spacer.
        QTest::newRow("verticalLayout_3")
            << QStringLiteral("verticalLayout_3") << dialogLayout << 0
            << QStringList{QStringLiteral("label"), QStringLiteral("edName")};
        // verticalLayout_7 (the kind pair) and verticalLayout_5 (the tariff) both sit in
        // horizontalLayout_2, so kind and tariff share one row of the form.
        QTest::newRow("verticalLayout_7")
            << "verticalLayout_7"
            << "horizontalLayout_2" << 0
            << QStringList{QStringLiteral("label_7"), QStringLiteral("horizontalLayout_6"),
                           QStringLiteral("horizontalLayout_7"), QStringLiteral("spacer")};
        QTest::newRow("horizontalLayout_6")
            << "horizontalLayout_6" << QStringLiteral("verticalLayout_7") << 0
            << QStringList{QStringLiteral("chStd1_2"), QStringLiteral("chStd2_2")};
        QTest::newRow("horizontalLayout_7")
            << "horizontalLayout_7" << QStringLiteral("verticalLayout_7") << 0
            << QStringList{QStringLiteral("chCom1_2"), QStringLiteral("chCom2_2")};
        QTest::newRow("verticalLayout_5")
            << "verticalLayout_5" << QStringLiteral("horizontalLayout_2") << 6
            << QStringList{QStringLiteral("label_5"), QStringLiteral("labConnType2"),
                           QStringLiteral("spacer")};
        QTest::newRow("verticalLayout")
            << QStringLiteral("verticalLayout") << dialogLayout << 0
            << QStringList{QStringLiteral("label_2"), QStringLiteral("edHost")};
        QTest::newRow("verticalLayout_2")
            << QStringLiteral("verticalLayout_2") << dialogLayout << 0
            << QStringList{QStringLiteral("label_3"), QStringLiteral("edLogin")};
        QTest::newRow("verticalLayout_4")
            << QStringLiteral("verticalLayout_4") << dialogLayout << 0
            << QStringList{QStringLiteral("label_4"), QStringLiteral("edPass")};
        // A spacing of -2 marks the one row whose spacing layouts() does not compare.
        QTest::newRow("horizontalLayout")
            << "horizontalLayout" << dialogLayout << -2
            << QStringList{QStringLiteral("btConfirm"), QStringLiteral("spacer"),
                           QStringLiteral("btCancel")};
    }

    void layouts()
    {
        QFETCH(QString, name);
        QFETCH(QString, parentLayout);
        QFETCH(int, spacing);
        QFETCH(QStringList, items);

        DbInput dialog;
        auto *top = dialog.layout();
        QCOMPARE(top->objectName(), QStringLiteral("verticalLayout_8"));
        QCOMPARE(top->contentsMargins().top(), 39);
        // All six top items must be layouts in this fixed order; the form has no widget directly
        // in its top layout.
        QStringList topItems;
        for (int i = 0; i < top->count(); ++i)
            topItems << top->itemAt(i)->layout()->objectName();
        QCOMPARE(
            topItems,
            (QStringList{QStringLiteral("verticalLayout_3"), QStringLiteral("horizontalLayout_2"),
                         QStringLiteral("verticalLayout"), QStringLiteral("verticalLayout_2"),
                         QStringLiteral("verticalLayout_4"), QStringLiteral("horizontalLayout")}));

        auto *layout = dialog.findChild<QLayout *>(name);
        QVERIFY(layout);
        // A nested layout's QObject parent is the layout it was added to, so this names the
        // containing layout.
        QCOMPARE(layout->parent()->objectName(), parentLayout);
        if (spacing != -2)
            QCOMPARE(layout->spacing(), spacing);
        QStringList found;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            // Each item is named by its widget or its layout, and anything that is neither counts
            // as a spacer.
            if (item->widget())
                found << item->widget()->objectName();
            else if (item->layout())
                found << item->layout()->objectName();
            else
                found << QStringLiteral("spacer");
        }
        QCOMPARE(found, items);
        if (name == QStringLiteral("horizontalLayout"))
            QCOMPARE(layout->contentsMargins().top(), 15);
        // The underscore in the prefix matches horizontalLayout_2, _6 and _7 but leaves out
        // horizontalLayout itself.
        if (name.startsWith(QStringLiteral("horizontalLayout_"))) {
            QCOMPARE(layout->contentsMargins().left(), 6);
        }
        if (name == QStringLiteral("verticalLayout_7")) {
            QCOMPARE(layout->contentsMargins().left(), 0);
            QCOMPARE(layout->contentsMargins().right(), 0);
        }
    }

    void shadows()
    {
        DbInput dialog;
        // Exactly these seven carry a shadow: the four edit fields, the tariff field and both
        // buttons.
        const QStringList shadowed = {QStringLiteral("labConnType2"), QStringLiteral("edName"),
                                      QStringLiteral("edHost"),       QStringLiteral("edPass"),
                                      QStringLiteral("edLogin"),      QStringLiteral("btCancel"),
                                      QStringLiteral("btConfirm")};
        // findChildren searches the whole tree, so every widget in the dialog is checked, and
        // every other one must carry no shadow.
        for (QWidget *widget : dialog.findChildren<QWidget *>()) {
            auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(widget->graphicsEffect());
            QCOMPARE(bool(effect), shadowed.contains(widget->objectName()));
            if (!effect)
                continue;
            QCOMPARE(effect->blurRadius(), 9.0);
            QCOMPARE(effect->color(), QColor(0, 0, 0, 160));
            QCOMPARE(effect->offset(), QPointF(4.0, 4.0));
        }
    }

    void freshDialog()
    {
        // The expected message is declared before the dialog is built because the constructor
        // itself logs it; if it never arrives, the test fails.
        QTest::ignoreMessage(QtDebugMsg, "DbInput::onUslugaChanged 0");
        DbInput dialog;
        QVERIFY(showsImage(&dialog, "chStd1_2", checked));
        QVERIFY(showsImage(&dialog, "chCom1_2", unchecked));
        QCOMPARE(tariffField(&dialog)->text(), QStringLiteral("СТАНДАРТ"));
        QVERIFY(tariffField(&dialog)->isEnabled());
        QVERIFY(!saveButton(&dialog)->isEnabled());
        QVERIFY(!chooser(&dialog));
        // A fresh dialog gives six non-null entries: empty name, kind "0", tariff "0", and empty
        // address, login and password.
        QCOMPARE(describe(dialog.getProfile()), QStringLiteral(R"("" "0" "0" "" "" "")"));
    }

    void tabOrder()
    {
        DbInput dialog;
        QVERIFY(showAndActivate(&dialog));
        edit(&dialog, "edName")->setFocus();
        QCOMPARE(QApplication::focusWidget(), edit(&dialog, "edName"));
        // Starting from the name field, five Tabs visit the tariff field, address, login and
        // password and then wrap back to the name, so the check images and buttons are left out of
        // the chain.
        const QStringList expected = {QStringLiteral("labConnType2"), QStringLiteral("edHost"),
                                      QStringLiteral("edLogin"), QStringLiteral("edPass"),
                                      QStringLiteral("edName")};
        for (const QString &name : expected) {
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget());
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
        }
    }

    void roundTrip_data()
    {
        // By these rows, a record holds name, kind ("0" for 1C, "1" for server), tariff, address,
        // login and password in that order.
        QTest::addColumn<ConnInfo>("stored");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("oneCChecked");
        QTest::addColumn<bool>("serverChecked");

        const QString host = QStringLiteral("1c.korvelia.example:9991");
        const QString login = QStringLiteral("KORVELIA\\ivanov");
        QTest::newRow("1C standard")
            << ConnInfo{QStringLiteral("Офис"),
                        QStringLiteral("0"),
                        QStringLiteral("0"),
                        host,
                        login,
                        QStringLiteral("s3cret")}
            << R"("Офис" "0" "0" "1c.korvelia.example:9991" "KORVELIA\ivanov" "s3cret")"
            << "СТАНДАРТ" << true << false;
        QTest::newRow("1C comfort")
            << ConnInfo{QStringLiteral("Офис"),
                        QStringLiteral("0"),
                        QStringLiteral("1"),
                        host,
                        login,
                        QStringLiteral("s3cret")}
            << R"("Офис" "0" "1" "1c.korvelia.example:9991" "KORVELIA\ivanov" "s3cret")"
            << "КОМФОРТ" << true << false;
        // A server profile with a null tariff keeps it null and shows the first caption, with only
        // the server check set.
        QTest::newRow("server, null tariff")
            << ConnInfo{QStringLiteral("Сервер"),
                        QStringLiteral("1"),
                        QString(),
                        QStringLiteral("srv.korvelia.example"),
                        QStringLiteral("admin"),
                        QStringLiteral("pw")}
            << R"("Сервер" "1" <null> "srv.korvelia.example" "admin" "pw")"
            << "СТАНДАРТ" << false << true;
        // The stored tariff of a server profile is not taken, and none goes back.
        QTest::newRow("server with a tariff")
            << ConnInfo{QStringLiteral("Сервер"), QStringLiteral("1"),     QStringLiteral("1"),
                        QStringLiteral("srv"),    QStringLiteral("admin"), QStringLiteral("pw")}
            << R"("Сервер" "1" <null> "srv" "admin" "pw")"
            << "СТАНДАРТ" << false << true;
        // Every entry comes back trimmed, the password included; the password field itself keeps
        // the untrimmed text, as roundTrip checks last.
        QTest::newRow("blanks trimmed, password too")
            << ConnInfo{QStringLiteral("  Офис "),  QStringLiteral("0"),
                        QStringLiteral("1"),        QStringLiteral(" host:1 "),
                        QStringLiteral("\tuser  "), QStringLiteral(" pass word ")}
            << R"("Офис" "0" "1" "host:1" "user" "pass word")"
            << "КОМФОРТ" << true << false;
        QTest::newRow("empty login and password")
            << ConnInfo{QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("0"),
                        QStringLiteral("h"), QStringLiteral(""),  QStringLiteral("")}
            << R"("A" "0" "0" "h" "" "")"
            << "СТАНДАРТ" << true << false;
        // A remembered connection has a null name; the field gives it back empty.
        QTest::newRow("null name") << ConnInfo{QString(),           QStringLiteral("1"), QString(),
                                               QStringLiteral("h"), QStringLiteral("u"), QString()}
                                   << R"("" "1" <null> "h" "u" "")"
                                   << "СТАНДАРТ" << false << true;
        // An unknown kind is kept as it is, but neither check is set and the tariff comes back
        // null, as for a server.
        QTest::newRow("unknown kind")
            << ConnInfo{QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("1"),
                        QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")}
            << R"("A" "2" <null> "h" "u" "p")"
            << "СТАНДАРТ" << false << false;
        // A kind that is not a number, and an empty one below, are read as 1C, and the stored
        // tariff then applies.
        QTest::newRow("kind not a number")
            << ConnInfo{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"),
                        QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")}
            << R"("A" "0" "1" "h" "u" "p")"
            << "КОМФОРТ" << true << false;
        QTest::newRow("empty kind")
            << ConnInfo{QStringLiteral("A"), QStringLiteral(""),  QStringLiteral("1"),
                        QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")}
            << R"("A" "0" "1" "h" "u" "p")"
            << "КОМФОРТ" << true << false;
        // A tariff that is not a number, and an empty one further down, come back as "0" with the
        // first caption.
        QTest::newRow("tariff not a number")
            << ConnInfo{QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("abc"),
                        QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")}
            << R"("A" "0" "0" "h" "u" "p")"
            << "СТАНДАРТ" << true << false;
        // Out of the list: the caption the main window shows (every tariff but
        // 0 is the desktop one), the stored value kept.
        QTest::newRow("tariff 7") << ConnInfo{QStringLiteral("A"), QStringLiteral("0"),
                                              QStringLiteral("7"), QStringLiteral("h"),
                                              QStringLiteral("u"), QStringLiteral("p")}
                                  << R"("A" "0" "7" "h" "u" "p")"
                                  << "КОМФОРТ" << true << false;
        QTest::newRow("tariff -1")
            << ConnInfo{QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("-1"),
                        QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")}
            << R"("A" "0" "-1" "h" "u" "p")"
            << "КОМФОРТ" << true << false;
        QTest::newRow("tariff 2") << ConnInfo{QStringLiteral("A"), QStringLiteral("0"),
                                              QStringLiteral("2"), QStringLiteral("h"),
                                              QStringLiteral("u"), QStringLiteral("p")}
                                  << R"("A" "0" "2" "h" "u" "p")"
                                  << "КОМФОРТ" << true << false;
        QTest::newRow("empty tariff")
            << ConnInfo{QStringLiteral("A"), QStringLiteral("0"), QStringLiteral(""),
                        QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")}
            << R"("A" "0" "0" "h" "u" "p")"
            << "СТАНДАРТ" << true << false;
        // Short records: the missing entries read as null.
        QTest::newRow("four entries") << ConnInfo{QStringLiteral("A"), QStringLiteral("0"),
                                                  QStringLiteral("1"), QStringLiteral("h")}
                                      << R"("A" "0" "1" "h" "" "")"
                                      << "КОМФОРТ" << true << false;
        // With only three entries the missing address, login and password come back empty while
        // the null tariff stays null.
        QTest::newRow("server, three entries")
            << ConnInfo{QStringLiteral("A"), QStringLiteral("1"), QString()}
            << R"("A" "1" <null> "" "" "")"
            << "СТАНДАРТ" << false << true;
        QTest::newRow("one entry") << ConnInfo{QStringLiteral("A")} << R"("A" "0" "0" "" "" "")"
                                   << "СТАНДАРТ" << true << false;
        QTest::newRow("no entries") << ConnInfo{} << R"("" "0" "0" "" "" "")"
                                    << "СТАНДАРТ" << true << false;
        // Extra entries are dropped, so the result is always exactly six long.
        QTest::newRow("seven entries")
            << ConnInfo{QStringLiteral("A"),    QStringLiteral("0"), QStringLiteral("1"),
                        QStringLiteral("h"),    QStringLiteral("u"), QStringLiteral("p"),
                        QStringLiteral("extra")}
            << R"("A" "0" "1" "h" "u" "p")"
            << "КОМФОРТ" << true << false;
    }

    void roundTrip()
    {
        QFETCH(ConnInfo, stored);
        QFETCH(QString, edited);
        QFETCH(QString, caption);
        QFETCH(bool, oneCChecked);
        QFETCH(bool, serverChecked);

        DbInput dialog;
        dialog.setProfile(stored);
        const ConnInfo result = dialog.getProfile();
        // Whatever the stored length, from none to seven, the result always has six entries.
        QCOMPARE(result.size(), 6);
        QCOMPARE(describe(result), edited);
        QCOMPARE(tariffField(&dialog)->text(), caption);
        QVERIFY(showsImage(&dialog, "chStd1_2", oneCChecked ? checked : unchecked));
        QVERIFY(showsImage(&dialog, "chCom1_2", serverChecked ? checked : unchecked));
        // The tariff field and its caption label are enabled only when the resulting kind is "0";
        // server and unknown kinds grey both out.
        const bool oneC = result.at(1) == QStringLiteral("0");
        QCOMPARE(tariffField(&dialog)->isEnabled(), oneC);
        QCOMPARE(child<QLabel>(&dialog, "label_5")->isEnabled(), oneC);
        // Save depends on the name and address alone, read after trimming, so blank-only values
        // count as empty.
        QCOMPARE(saveButton(&dialog)->isEnabled(),
                 !result.at(0).isEmpty() && !result.at(3).isEmpty());
        // The password field shows the untrimmed text, hidden.
        QCOMPARE(edit(&dialog, "edPass")->text(), stored.value(5));
    }

    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("canSave");

        // Login and password never matter; blank-only name or address blocks saving, while padding
        // around real text does not.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "" << false;
        QTest::newRow("name only") << "Офис"
                                   << ""
                                   << "u"
                                   << "p" << false;
        QTest::newRow("address only") << ""
                                      << "host"
                                      << "u"
                                      << "p" << false;
        QTest::newRow("blank name") << "   "
                                    << "host"
                                    << "u"
                                    << "p" << false;
        QTest::newRow("blank address") << "Офис"
                                       << "  "
                                       << "u"
                                       << "p" << false;
        QTest::newRow("name and address") << "Офис"
                                          << "host"
                                          << ""
                                          << "" << true;
        QTest::newRow("everything") << "Офис"
                                    << "host"
                                    << "u"
                                    << "p" << true;
        QTest::newRow("padded") << " Офис "
                                << " host "
                                << ""
                                << "" << true;
    }

    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, canSave);

        DbInput dialog;
        // The dialog must be active for the typed characters to reach the fields.
        QVERIFY(showAndActivate(&dialog));
        // Typed, so that every field's own change runs the check.
        typeText(edit(&dialog, "edName"), name);
        typeText(edit(&dialog, "edHost"), host);
        typeText(edit(&dialog, "edLogin"), login);
        typeText(edit(&dialog, "edPass"), password);
        QCOMPARE(edit(&dialog, "edName")->text(), name);
        QCOMPARE(edit(&dialog, "edPass")->text(), password);
        QCOMPARE(saveButton(&dialog)->isEnabled(), canSave);
        if (!canSave)
            return;
        // Taking the name away again disables the button; typing it back enables it.
        edit(&dialog, "edName")->selectAll();
        QTest::keyClick(edit(&dialog, "edName"), Qt::Key_Backspace);
        QVERIFY(!saveButton(&dialog)->isEnabled());
        typeText(edit(&dialog, "edName"), QStringLiteral("Н"));
        QVERIFY(saveButton(&dialog)->isEnabled());
        // Login and password changes alone do not enable it with the address gone.
        edit(&dialog, "edHost")->clear();
        typeText(edit(&dialog, "edLogin"), QStringLiteral("x"));
        typeText(edit(&dialog, "edPass"), QStringLiteral("y"));
        QVERIFY(!saveButton(&dialog)->isEnabled());
    }

    void tariffChooser_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tariff");
        QTest::newRow("СТАНДАРТ") << 0 << "СТАНДАРТ"
                                  << "0";
        QTest::newRow("КОМФОРТ") << 1 << "КОМФОРТ"
                                 << "1";
    }

    void tariffChooser()
    {
        QFETCH(int, row);
        QFETCH(QString, caption);
        QFETCH(QString, tariff);

        DbInput dialog;
        // The profile starts at the other tariff, so the check below proves that choosing a row
        // changes the caption.
        dialog.setProfile({QStringLiteral("A"), QStringLiteral("0"),
                           row == 0 ? QStringLiteral("1") : QStringLiteral("0"),
                           QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")});
        QVERIFY(showAndActivate(&dialog));
        QVERIFY(tariffField(&dialog)->text() != caption);

        // The first press on the field creates the chooser as a child of the tariff field and
        // shows it.
        QTest::mousePress(tariffField(&dialog), Qt::LeftButton);
        PopUpWidget *popup = chooser(&dialog);
        QVERIFY(popup);
        QCOMPARE(popup->parentWidget(), tariffField(&dialog));
        QVERIFY(popup->isVisible());
        // Rows as large as the field, below it.
        QCOMPARE(popup->size(),
                 QSize(tariffField(&dialog)->width() + 4, 2 * tariffField(&dialog)->height() + 12));
        // The chooser is its own window, so its pos() is in screen coordinates: one pixel left of
        // the field and three below its bottom edge.
        QCOMPARE(popup->pos(),
                 tariffField(&dialog)->mapToGlobal(QPoint(-1, tariffField(&dialog)->height() + 3)));

        // Pressing a row hides the chooser, sets the caption and stores the row's tariff in the
        // profile.
        pressChooserRow(popup, row);
        QVERIFY(!popup->isVisible());
        QCOMPARE(tariffField(&dialog)->text(), caption);
        QCOMPARE(dialog.getProfile().at(2), tariff);

        // A second click opens the same chooser again; a third closes it.
        QTest::mousePress(tariffField(&dialog), Qt::LeftButton);
        QVERIFY(popup->isVisible());
        QTest::mousePress(tariffField(&dialog), Qt::LeftButton);
        QVERIFY(!popup->isVisible());
        // The same chooser is shown and hidden each time; later presses create no second one.
        QCOMPARE(dialog.findChildren<PopUpWidget *>().size(), 1);
        QCOMPARE(tariffField(&dialog)->text(), caption);
    }

    void kindPair_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("debugLine");
        QTest::addColumn<QString>("kind");

        // Each image label and the text label beside it lead to the same slot, as the debug line
        // shows; a click on the kind already set still logs and reports the kind.
        QTest::newRow("1C image from server") << "1"
                                              << "chStd1_2"
                                              << "DbInput::on_chStd1_2_clicked"
                                              << "0";
        QTest::newRow("1C text from server") << "1"
                                             << "chStd2_2"
                                             << "DbInput::on_chStd1_2_clicked"
                                             << "0";
        QTest::newRow("server image from 1C") << "0"
                                              << "chCom1_2"
                                              << "DbInput::on_chCom1_2_clicked"
                                              << "1";
        QTest::newRow("server text from 1C") << "0"
                                             << "chCom2_2"
                                             << "DbInput::on_chCom1_2_clicked"
                                             << "1";
        QTest::newRow("server image again") << "1"
                                            << "chCom1_2"
                                            << "DbInput::on_chCom1_2_clicked"
                                            << "1";
        QTest::newRow("1C text from unknown") << "5"
                                              << "chStd2_2"
                                              << "DbInput::on_chStd1_2_clicked"
                                              << "0";
    }

    void kindPair()
    {
        QFETCH(QString, start);
        QFETCH(QString, clicked);
        QFETCH(QString, debugLine);
        QFETCH(QString, kind);

        DbInput dialog;
        dialog.setProfile({QStringLiteral("A"), start, QStringLiteral("1"), QStringLiteral("h"),
                           QStringLiteral("u"), QStringLiteral("p")});
        QVERIFY(showAndActivate(&dialog));
        // Both lines are declared before the press, because the click slot and the kind change
        // each log one.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("DbInput::onUslugaChanged ") + kind));
        QTest::mousePress(child<QLabel>(&dialog, qPrintable(clicked)), Qt::LeftButton);

        const ConnInfo result = dialog.getProfile();
        QCOMPARE(result.at(1), kind);
        const bool oneC = kind == QStringLiteral("0");
        QVERIFY(showsImage(&dialog, "chStd1_2", oneC ? checked : unchecked));
        QVERIFY(showsImage(&dialog, "chCom1_2", oneC ? unchecked : checked));
        QCOMPARE(tariffField(&dialog)->isEnabled(), oneC);
        QCOMPARE(child<QLabel>(&dialog, "label_5")->isEnabled(), oneC);
        // The tariff entry is null exactly when the kind is server.
        QCOMPARE(result.at(2).isNull(), !oneC);
    }

    void kindKeepsTariff()
    {
        DbInput dialog;
        QVERIFY(showAndActivate(&dialog));
        // The first press opens the chooser and row 1 selects the second tariff, so the caption
        // differs from a fresh dialog's.
        QTest::mousePress(tariffField(&dialog), Qt::LeftButton);
        pressChooserRow(chooser(&dialog), 1);
        QCOMPARE(tariffField(&dialog)->text(), QStringLiteral("КОМФОРТ"));

        // Switching to server greys the tariff field but keeps its caption.
        QTest::mousePress(child<QLabel>(&dialog, "chCom2_2"), Qt::LeftButton);
        QVERIFY(!tariffField(&dialog)->isEnabled());
        QCOMPARE(tariffField(&dialog)->text(), QStringLiteral("КОМФОРТ"));
        // The greyed field does not open the chooser.
        QTest::mousePress(tariffField(&dialog), Qt::LeftButton);
        // The chooser created by the first press still exists, so this only checks that it stays
        // hidden.
        QVERIFY(!chooser(&dialog)->isVisible());

        // Back on 1C, the tariff comes back as "1", taken from the kept caption.
        QTest::mousePress(child<QLabel>(&dialog, "chStd1_2"), Qt::LeftButton);
        QVERIFY(tariffField(&dialog)->isEnabled());
        QCOMPARE(tariffField(&dialog)->text(), QStringLiteral("КОМФОРТ"));
        QCOMPARE(dialog.getProfile().at(2), QStringLiteral("1"));
    }

    void serverProfileSwitchedTo1C()
    {
        DbInput dialog;
        // A server profile starts with a null tariff; switching it to 1C must give tariff "0".
        dialog.setProfile({QStringLiteral("Сервер"), QStringLiteral("1"), QString(),
                           QStringLiteral("srv"), QStringLiteral("admin"), QStringLiteral("pw")});
        QVERIFY(showAndActivate(&dialog));
        QCOMPARE(tariffField(&dialog)->text(), QStringLiteral("СТАНДАРТ"));
        QVERIFY(!tariffField(&dialog)->isEnabled());
        QTest::mousePress(child<QLabel>(&dialog, "chStd2_2"), Qt::LeftButton);
        QCOMPARE(describe(dialog.getProfile()),
                 QStringLiteral(R"("Сервер" "0" "0" "srv" "admin" "pw")"));
    }

    void kindClickClosesChooser_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("chStd1_2") << "chStd1_2";
        QTest::newRow("chStd2_2") << "chStd2_2";
        QTest::newRow("chCom1_2") << "chCom1_2";
        QTest::newRow("chCom2_2") << "chCom2_2";
    }

    void kindClickClosesChooser()
    {
        QFETCH(QString, clicked);
        DbInput dialog;
        QVERIFY(showAndActivate(&dialog));
        QTest::mousePress(tariffField(&dialog), Qt::LeftButton);
        QVERIFY(chooser(&dialog)->isVisible());
        QTest::mousePress(child<QLabel>(&dialog, qPrintable(clicked)), Qt::LeftButton);
        // Any of the four kind labels closes an open chooser, and the tariff caption stays as it
        // was.
        QVERIFY(!chooser(&dialog)->isVisible());
        QCOMPARE(tariffField(&dialog)->text(), QStringLiteral("СТАНДАРТ"));
    }

    void keys_data()
    {
        // complete sets a profile with name and address, so save is enabled; otherwise the fields
        // stay empty and save is disabled.
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");

        const int open = -1; // still open after the key: closed by the test
        QTest::newRow("Return in a field")
            << true << "edLogin" << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Enter in a field")
            << true << "edName" << int(Qt::Key_Enter) << int(QDialog::Accepted);
        // Return with the default button disabled leaves the dialog open.
        QTest::newRow("Return while save is disabled")
            << false << "edName" << int(Qt::Key_Return) << open;
        QTest::newRow("Escape in a field")
            << true << "edPass" << int(Qt::Key_Escape) << int(QDialog::Rejected);
        // Escape rejects whether or not save is enabled.
        QTest::newRow("Escape, save disabled")
            << false << "edHost" << int(Qt::Key_Escape) << int(QDialog::Rejected);
        // The clickable tariff field keeps every key.
        QTest::newRow("Return on the tariff field")
            << true << "labConnType2" << int(Qt::Key_Return) << open;
        QTest::newRow("Enter on the tariff field")
            << true << "labConnType2" << int(Qt::Key_Enter) << open;
        QTest::newRow("Escape on the tariff field")
            << true << "labConnType2" << int(Qt::Key_Escape) << open;
    }

    void keys()
    {
        QFETCH(bool, complete);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, result);

        DbInput dialog;
        // Empty login and password still make a complete profile, since only name and address
        // enable save.
        if (complete)
            dialog.setProfile({QStringLiteral("Офис"), QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("host"), QStringLiteral(""), QStringLiteral("")});
        const int answer = runModal(dialog, [&] {
            // The focus is set inside the lambda, once the dialog is running, and the key then
            // goes to that focused widget through the window handle.
            QWidget *target = dialog.findChild<QWidget *>(focus);
            target->setFocus();
            QCOMPARE(QApplication::focusWidget(), target);
            QTest::keyClick(dialog.windowHandle(), Qt::Key(key));
        });
        QCOMPARE(answer, result);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("Сохранить") << "btConfirm" << int(QDialog::Accepted);
        QTest::newRow("Отмена") << "btCancel" << int(QDialog::Rejected);
    }

    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        DbInput dialog;
        // A padded address and a server kind test what getProfile gives back after the dialog
        // closed.
        dialog.setProfile({QStringLiteral("Офис"), QStringLiteral("1"), QString(),
                           QStringLiteral(" host "), QStringLiteral("u"), QStringLiteral("p")});
        const int answer = runModal(dialog, [&] {
            QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        });
        QCOMPARE(answer, result);
        // Either button leaves the same profile: address trimmed and tariff null for the server
        // kind.
        QCOMPARE(describe(dialog.getProfile()),
                 QStringLiteral(R"("Офис" "1" <null> "host" "u" "p")"));
    }
};

QTEST_MAIN(TestDbInput)
#include "test_dbinput.moc"
