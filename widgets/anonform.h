#pragma once

#include "widgets/nicewindow.h"

class QUrl;
class Ui_AnonForm;

// The program's modal HTML message box: a read-only text browser and "OK".
class AnonForm : public NiceWindow
{
    Q_OBJECT
public:
    explicit AnonForm(QWidget *parent = nullptr);
    ~AnonForm() override;

    // Shows html modally over parent, sized to its document plus the frame
    // (32 wider, 91 taller); a side larger than the screen's becomes the
    // screen's less 20. Returns when the user has closed the dialog. A
    // non-empty objectName names the dialog, so that a message can be told
    // from the others.
    static void showHtml(QWidget *parent, const QString &html,
                         const QString &objectName = QString());

private slots:
    void on_btCancel_clicked();
    // Every link of the message comes here; only web and mail addresses are
    // handed to the system, and the message stays in place.
    void on_textBrowser_anchorClicked(const QUrl &link);

private:
    void fitToDocument();

    Ui_AnonForm *ui;
};
