// The delete confirmation: its form and question, and the answers of the
// running dialog to its buttons and keys. CTest runs it at 96 and at 120 DPI.
#include "widgets/dbformconfirm.h"
#include "resources/initresources.h"
#include "modaldialog.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

const QString question = QString::fromUtf8(
    "Вы уверены что хотите удалить этот профиль?\n\nДанное действие удалит только профиль "
    "подключения из списка.\nНикакая информация не будет удалена с серверов KORVELIA.");
const QString buttonStyle = QStringLiteral(
    "QPushButton { border-image: url(:/img/dbbutton.NORMAL.png); padding-left: 25px; "
    "padding-right: 25px; padding-top: 2px; padding-bottom: 2px;  }\n"
    "QPushButton:disabled { border-image: url(:/img/dbbutton.INACTIVE.png); }");

int dpi()
{
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
}

// The form's 9 and 10 points after the one scaling at the screen's DPI.
int scaled(int points)
{
    return dpi() == 120 ? qRound(0.8f * float(points)) : points;
}

QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TestDbFormConfirm : public QObject
{
    Q_OBJECT

private slots:
    // Resources are registered before any form is built so that the images the style sheets name
    // under :/img are available; initResources is expected to report 1.
    void initTestCase()
    {
        QCOMPARE(initResources(), 1);
        // Only these two DPIs are accepted because scaled() knows no other factor; any other
        // screen fails here instead of in every point-size check.
        QVERIFY(dpi() == 96 || dpi() == 120);
    }

    void metaObject()
    {
        // methodOffset skips the methods inherited from QDialog, so the arithmetic below counts
        // only the slots this class declares, and their indices follow the declaration order.
        const QMetaObject &meta = DbFormConfirm::staticMetaObject;
        QCOMPARE(meta.className(), "DbFormConfirm");
        QCOMPARE(meta.superClass(), &QDialog::staticMetaObject);
        // methodCount includes every inherited method, so subtracting the offset leaves the
        // class's own count, which must be exactly 2.
        QCOMPARE(meta.methodCount() - meta.methodOffset(), 2);
        QCOMPARE(meta.method(meta.methodOffset()).methodSignature(),
                 QByteArray("on_btConfirm_clicked()"));
        QCOMPARE(meta.method(meta.methodOffset() + 1).methodSignature(),
                 QByteArray("on_btCancel_clicked()"));
    }

    void form()
    {
        // The dialog is built but not shown, so the size and palette below come straight from its
        // setup and no layout pass has run yet.
        DbFormConfirm dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("DbFormConfirm"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        // Size, minimum and maximum are all 480 x 175, so the frameless dialog cannot be resized
        // by its layout or by the user.
        QCOMPARE(dialog.size(), QSize(480, 175));
        QCOMPARE(dialog.minimumSize(), QSize(480, 175));
        QCOMPARE(dialog.maximumSize(), QSize(480, 175));
        QCOMPARE(dialog.font().family(), QStringLiteral("Verdana"));
        QCOMPARE(dialog.font().pointSize(), scaled(10));
        // All three colour groups are checked, so the background stays white whether the window is
        // active, inactive or disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (auto role : {QPalette::Base, QPalette::Window})
                QCOMPARE(dialog.palette().color(group, role), QColor(255, 255, 255));
        }

        // The top layout holds two items in order: the question label, then a nested row holding
        // the buttons.
        QLayout *top = dialog.layout();
        QCOMPARE(top->objectName(), QStringLiteral("verticalLayout"));
        QCOMPARE(top->contentsMargins().top(), 39);
        QCOMPARE(top->count(), 2);
        QCOMPARE(top->itemAt(0)->widget()->objectName(), QStringLiteral("label"));
        QLayout *row = top->itemAt(1)->layout();
        QCOMPARE(row->objectName(), QStringLiteral("horizontalLayout"));
        QCOMPARE(row->contentsMargins().top(), 30);
        QCOMPARE(row->count(), 3);
        // Comparing the layout item's widget with the button found by name proves that the named
        // button sits in this row at this place, not merely somewhere in the dialog.
        QCOMPARE(row->itemAt(0)->widget(), button(&dialog, "btConfirm"));
        QVERIFY(row->itemAt(1)->spacerItem());
        // The 40 x 20 hint is the spacer's preferred size; it expands to push the two buttons to
        // opposite ends of the row.
        QCOMPARE(row->itemAt(1)->spacerItem()->sizeHint(), QSize(40, 20));
        QCOMPARE(row->itemAt(2)->widget(), button(&dialog, "btCancel"));
    }

    void question()
    {
        DbFormConfirm dialog;
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
        QVERIFY(label);
        // The leading :: reaches the namespace constant, because the slot's own name hides it
        // inside the class.
        QCOMPARE(label->text(), ::question);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->font().pointSize(), scaled(9));
        QCOMPARE(label->font().family(), QStringLiteral("Verdana"));

        // Label geometry is only meaningful after the dialog is shown and exposed and its layout
        // has run.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Wrapped inside the dialog: three lines of text and the blank one at least.
        QVERIFY(label->geometry().right() < dialog.width());
        QVERIFY(label->geometry().left() > 0);
        // heightForWidth asks how tall the wrapped text would be at the label's current width,
        // independent of the height the layout actually gave it.
        QVERIFY(label->heightForWidth(label->width()) >= 4 * label->fontMetrics().lineSpacing());
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDefault");
        // Only the confirm button is the default, which is what lets Return and Enter accept the
        // dialog in answers().
        QTest::newRow("btConfirm") << "btConfirm"
                                   << "Удалить" << true;
        QTest::newRow("btCancel") << "btCancel"
                                  << "Отмена" << false;
    }

    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, isDefault);
        DbFormConfirm dialog;
        QPushButton *pushButton = button(&dialog, qPrintable(name));
        QVERIFY(pushButton);
        QCOMPARE(pushButton->text(), text);
        QCOMPARE(pushButton->isDefault(), isDefault);
        // With autoDefault off and no focus policy, neither button can become the default by
        // taking focus, so the default stays fixed on confirm.
        QVERIFY(!pushButton->autoDefault());
        QCOMPARE(pushButton->focusPolicy(), Qt::NoFocus);
        QCOMPARE(pushButton->styleSheet(), buttonStyle);
        QCOMPARE(pushButton->font().pointSize(), scaled(10));
        // qobject_cast gives null both when no effect is set and when the effect is of another
        // kind, so one QVERIFY covers both cases.
        auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(pushButton->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->blurRadius(), 9.0);
        QCOMPARE(effect->color(), QColor(0, 0, 0, 160));
        QCOMPARE(effect->offset(), QPointF(4.0, 4.0));
    }

    // No child takes the focus, so the keys of the open dialog reach the dialog.
    void nothingTakesFocus()
    {
        DbFormConfirm dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Three Tab presses are more than the two buttons, so any child in the tab chain would
        // have taken the focus by the last press.
        for (int i = 0; i < 3; ++i) {
            // The key goes to the window handle and is delivered as from the window system, to
            // whatever widget holds the focus at that moment.
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(!focus || focus == &dialog);
        }
    }

    void answers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<int>("result");
        // Return and Enter both accept because confirm is the default button; Escape rejects
        // through the dialog's own handling.
        QTest::newRow("Return") << int(Qt::Key_Return) << "" << int(QDialog::Accepted);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << "" << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "" << int(QDialog::Rejected);
        // A key of 0 with a button name selects a mouse click; an empty name selects the key
        // instead.
        QTest::newRow("Удалить") << 0 << "btConfirm" << int(QDialog::Accepted);
        QTest::newRow("Отмена") << 0 << "btCancel" << int(QDialog::Rejected);
    }

    // Right after the dialog opens, as the user sees it: nothing has the
    // focus, so the keys reach the dialog.
    void answers()
    {
        QFETCH(int, key);
        QFETCH(QString, clicked);
        QFETCH(int, result);
        DbFormConfirm dialog;
        // runModal runs the lambda while the dialog is open and returns the dialog's result; here,
        // as in the row's column, Accepted or Rejected.
        const int answer = runModal(dialog, [&] {
            if (clicked.isEmpty())
                QTest::keyClick(dialog.windowHandle(), Qt::Key(key));
            else
                QTest::mouseClick(button(&dialog, qPrintable(clicked)), Qt::LeftButton);
        });
        QCOMPARE(answer, result);
    }

    void otherKeysKeepItOpen()
    {
        DbFormConfirm dialog;
        const int answer = runModal(dialog, [&] {
            // Space would press a focused button, but no button takes the focus, so none of these
            // three keys has anything to act on.
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Space);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_D);
        });
        // -1 is the answer the test expects when the dialog is still open after the actions, as no
        // key closed it.
        QCOMPARE(answer, -1);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots in declaration
// order, each _data slot feeding its test.
QTEST_MAIN(TestDbFormConfirm)
#include "test_dbformconfirm.moc"
