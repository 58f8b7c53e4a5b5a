#include "widgets/anonform.h"

#include "ui_anonform.h"
#include "widgets/lookhelpers.h"
#include "widgets/messagedocument.h"
#include "widgets/messagehtml.h"
#include "widgets/urlopener.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>

namespace {
// The frame around the document: the margins, the browser's panel and the button row.
constexpr int extraWidth = 32;
constexpr int extraHeight = 91;
// What a side larger than the screen's keeps free.
constexpr int screenGap = 20;

// The view shows the message's kept tree; a message whose tree passes a
// bound is shown as its text alone, so that the announcement stays readable.
void showMessage(QTextBrowser *browser, const QString &html)
{
    MessageHtmlMeasure measure;
    std::unique_ptr<MessageDocument> document =
        MessageDocument::fromHtml(html, browser->font(), &measure);
    if (document) {
        QTextDocument *previous = browser->document();
        document->setParent(browser);
        browser->setDocument(document.release());
        delete previous;
        return;
    }
    qDebug() << "message shown as plain text:" << messageCheckName(measure.check);
    browser->setPlainText(messagePlainText(html));
}
} // namespace

AnonForm::AnonForm(QWidget *parent) : NiceWindow(tr("ВНИМАНИЕ:"), parent), ui(new Ui_AnonForm)
{
    ui->setupUi(this);
    // Pictures and style sheets of a message come only from the program's
    // own resources or from small data: addresses.
    auto *document = new MessageDocument(ui->textBrowser);
    document->setDefaultFont(ui->textBrowser->font());
    ui->textBrowser->setDocument(document);
    // The message comes from the downloaded configuration: the browser never
    // follows a link itself (it would hand an application protocol to the
    // system or load a local file in place of the message); every link is
    // reported to on_textBrowser_anchorClicked.
    ui->textBrowser->setOpenLinks(false);
    updateMask();
    applyShadow(ui->btCancel);
    scaleFonts(this);
}

AnonForm::~AnonForm()
{
    delete ui;
}

void AnonForm::showHtml(QWidget *parent, const QString &html, const QString &objectName)
{
    AnonForm form(parent);
    if (!objectName.isEmpty())
        form.setObjectName(objectName);
    showMessage(form.ui->textBrowser, html);
    form.fitToDocument();
    form.exec();
}

void AnonForm::fitToDocument()
{
    QTextDocument *document = ui->textBrowser->document();
    document->adjustSize();
    qDebug() << "textBrowser->document() =" << document->size();
    int w = qRound(document->size().width()) + extraWidth;
    int h = qRound(document->size().height()) + extraHeight;

    // The whole primary screen with its origin taken as (0, 0), as the
    // centring of the dialog takes it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktopRect(QPoint(0, 0), screen ? screen->size() : QSize(w, h));
    qDebug() << "desctopRect =" << desktopRect;
    // Only a side larger than the screen's is cut, and then by the gap.
    if (h > desktopRect.height())
        h = desktopRect.height() - screenGap;
    if (w > desktopRect.width())
        w = desktopRect.width() - screenGap;
    setFixedSize(w, h);
}

void AnonForm::on_btCancel_clicked()
{
    accept();
}

void AnonForm::on_textBrowser_anchorClicked(const QUrl &link)
{
    qDebug() << link;
    // A link to a place inside the message only scrolls there.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        ui->textBrowser->scrollToAnchor(link.fragment());
        return;
    }
    openExternalUrl(link);
}
