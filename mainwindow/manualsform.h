#pragma once

#include <QDialog>
#include <QPainterPath>
#include <QPolygon>
#include <QString>
#include <QStringList>

class GroupsWidget;
class MainForm;
class Ui_ManualsForm;

// The side panel beside the main window's right edge: the web links of the
// current connection kind, the support contacts and the provider's site. The
// main window places, shapes, shows and hides it; it refuses to be closed.
class ManualsForm : public QDialog
{
    Q_OBJECT
public:
    explicit ManualsForm(MainForm *parent);
    ~ManualsForm() override;

    // The configuration parse feeds the panel through these four calls.
    void setSiteUrl(const QString &url);
    void clearGroups();
    void addGroup(int kind, const QString &name, const QStringList &titles,
                  const QStringList &urls);

    void unhoverLinks();
    // Border and mask from the eight points of the mirrored window outline.
    void setShape(const QPolygon &points);

public slots:
    // Shows kind `index`; newly built rows get their fonts scaled once.
    void connTypeChanged(int index);
    void reCreate();

private slots:
    void on_labSite_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectArrows();
    void showProviderContacts();
    void scaleNewRows();
    void showArrowsWithScrollBar();

    Ui_ManualsForm *ui;
    GroupsWidget *mGroups;
    QPainterPath mBorderPath;
    QString mSiteUrl;
    // Rows were built since the link list's fonts were last scaled.
    bool mRowsUnscaled = false;
};
