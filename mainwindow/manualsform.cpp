/*
 * A frameless side panel that lists link groups in a scroll area, with arrow labels and the
 * provider's support and site texts. The main window feeds it through setSiteUrl, clearGroups and
 * addGroup, then calls connTypeChanged on each tab change. connTypeChanged and reCreate mark new
 * rows, and scaleNewRows scales each of them exactly once. setShape stores the border path that
 * paintEvent strokes and sets the window mask, and closeEvent refuses every close.
 */
#include "mainwindow/manualsform.h"

#include "mainwindow/groupswidget.h"
#include "korvel_config.h"
#include "widgets/lookhelpers.h"
#include "mainwindow/mainform.h"
#include "ui_manualsform.h"
#include "widgets/urlopener.h"

#include <QCloseEvent>
#include <QDebug>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

ManualsForm::ManualsForm(MainForm *parent)
    : QDialog(parent, Qt::FramelessWindowHint), ui(new Ui_ManualsForm)
{
    ui->setupUi(this);
    // This must run after setupUi, since it fills the %1 placeholders in the texts the form set.
    showProviderContacts();
    mGroups = ui->scrollAreaWidgetContents;
    connectArrows();
    // Widgets present at build are scaled here; rows added later are left to scaleNewRows.
    scaleFonts(this);
    setWindowTitle(QStringLiteral("KORVELIA"));
}

ManualsForm::~ManualsForm()
{
    delete ui;
}

void ManualsForm::showProviderContacts()
{
    // The form holds the layout of both texts; the number and the site's name
    // are settings of the provider's build.
    const QString phone = QString::fromUtf8(korvel_config::supportPhone);
    ui->labSupport->setText(ui->labSupport->text().arg(phone.toHtmlEscaped()));
    const QUrl site(QString::fromUtf8(korvel_config::siteUrl), QUrl::TolerantMode);
    // An address with a scheme shows only its host, upper-cased; one without a scheme has no host
    // and is shown whole.
    const QString name = site.host().isEmpty() ? site.toString() : site.host();
    ui->labSite->setText(ui->labSite->text().arg(name.toUpper().toHtmlEscaped()));
}

void ManualsForm::connectArrows()
{
    connect(ui->scrollArea, SIGNAL(scrollBarShow(bool)), ui->labUp, SLOT(setVisible(bool)));
    connect(ui->scrollArea, SIGNAL(scrollBarShow(bool)), ui->labDown, SLOT(setVisible(bool)));
    connect(ui->labUp, SIGNAL(clicked()), ui->scrollArea, SLOT(doUp()));
    connect(ui->labDown, SIGNAL(clicked()), ui->scrollArea, SLOT(doDown()));
}

void ManualsForm::setSiteUrl(const QString &url)
{
    mSiteUrl = url;
}

void ManualsForm::clearGroups()
{
    // With no rows there is no scroll bar, so the arrows go; addGroup shows them again when the
    // bar is visible.
    mGroups->clearWidgets();
    ui->labUp->hide();
    ui->labDown->hide();
}

void ManualsForm::addGroup(int kind, const QString &name, const QStringList &titles,
                           const QStringList &urls)
{
    mGroups->addGroup(kind, name, titles, urls);
    showArrowsWithScrollBar();
}

void ManualsForm::showArrowsWithScrollBar()
{
    const bool shown = ui->scrollArea->verticalScrollBar()->isVisible();
    ui->labUp->setVisible(shown);
    ui->labDown->setVisible(shown);
}

void ManualsForm::reCreate()
{
    mGroups->reCreate();
    // Rebuilt rows wait for the next connTypeChanged to be scaled.
    mRowsUnscaled = true;
}

void ManualsForm::connTypeChanged(int index)
{
    const int before = mGroups->connType();
    mGroups->connTypeChanged(index);
    // Only a real change of kind marks rows. scaleNewRows still runs, to catch a mark left by
    // reCreate.
    if (mGroups->connType() != before)
        mRowsUnscaled = true;
    scaleNewRows();
}

void ManualsForm::scaleNewRows()
{
    // Every scaling multiplies again: rows that were scaled, and the list
    // itself (scaled with the panel), stay as they are.
    if (!mRowsUnscaled)
        return;
    static const char scaledMark[] = "korvelFontScaled";
    QList<QWidget *> rows;
    for (QWidget *row : mGroups->findChildren<QWidget *>()) {
        if (row->property(scaledMark).toBool())
            continue;
        // The property marks each widget as scaled, so a later pass skips it and its font is not
        // multiplied twice.
        row->setProperty(scaledMark, true);
        rows << row;
    }
    scaleWidgetFonts(rows);
    mRowsUnscaled = false;
}

void ManualsForm::unhoverLinks()
{
    mGroups->unhoverPrev();
}

void ManualsForm::setShape(const QPolygon &points)
{
    // Any other point count leaves the previous border and mask as they were.
    if (points.size() != 8)
        return;
    QPainterPath path;
    // The border is built as separate segments, one from each point to the next, and the last
    // segment joins the last point to the first.
    for (int i = 1; i < points.size(); ++i) {
        path.moveTo(points.at(i - 1));
        path.lineTo(points.at(i));
    }
    path.moveTo(points.last());
    path.lineTo(points.first());
    mBorderPath = path;

    QPolygon mask = points;
    // The mask moves points 0 and 1 up by a pixel, point 2 left and point 7 right, so the region
    // reaches a little past the stroked outline.
    mask[0].ry() -= 1;
    mask[1].ry() -= 1;
    mask[2].rx() -= 1;
    mask[7].rx() += 1;
    setMask(QRegion(mask, Qt::OddEvenFill));
}

void ManualsForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Only the border is painted: a 2-pixel gray antialiased line along mBorderPath.
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPath(mBorderPath);
}

void ManualsForm::closeEvent(QCloseEvent *event)
{
    // The main window alone shows and hides the panel.
    event->ignore();
}

void ManualsForm::on_labSite_clicked()
{
    qDebug() << "ManualsForm::on_labSite_clicked";
    // The address comes from the downloaded configuration: web and mail only.
    if (!mSiteUrl.isEmpty())
        openExternalUrl(mSiteUrl);
}
