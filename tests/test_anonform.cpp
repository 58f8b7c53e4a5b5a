// The message dialog: its form, the size that showHtml gives it for short,
// long and wide messages, and the links of a message: web and mail addresses
// go to the system's opener, everything else is refused and the message stays.
// Messages that Qt could not lay out in bounded time and stack are shown as
// plain text, and a message's pictures and style sheets never open a local file.
#include "configroadfixture.h"
#include "resources/initresources.h"
#include "widgets/anonform.h"
#include "widgets/messagedocument.h"
#include "widgets/messagehtml.h"
#include "widgets/urlopener.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QImageReader>
#include <QLayout>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextTable>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <png.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Every picture that Qt's PNG reader decodes (an icon's inner one too) ends
// in libpng's png_read_image: this executable defines it and png_read_info
// itself, notes the picture's size and calls the library.
namespace {
// Holds the size from the last png_read_info, so png_read_image can report it. libpng reads a
// picture's header before its pixels, so each entry belongs to the picture being decoded.
QSize sReadingSize;
// One "WxH" entry per picture that reached libpng's decode, in order. pictureDecodes clears it
// before each show and compares it whole against the row's list.
QStringList sDecodedSizes;
} // namespace

// Defined in the executable, so the dynamic linker finds it ahead of libpng's own. RTLD_NEXT then
// finds the library's definition to call through.
extern "C" void png_read_info(png_structrp png, png_inforp info)
{
    using Real = void (*)(png_structrp, png_inforp);
    // Looked up once, on the first call, and kept for every later picture.
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "png_read_info"));
    // The real call comes first because width and height are only known once the header is read. A
    // 2048 x 2048 PNG leaves sReadingSize at 2048 x 2048.
    real(png, info);
    sReadingSize = QSize(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
}

// Records before decoding. A decode that libpng abandons through its error jump is still listed,
// so the list counts every decode that was started.
extern "C" void png_read_image(png_structrp png, png_bytepp rows)
{
    using Real = void (*)(png_structrp, png_bytepp);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "png_read_image"));
    // Written as "%1x%2" to match the rows' strings, such as "20x20" or "1449x1449".
    sDecodedSizes << QStringLiteral("%1x%2").arg(sReadingSize.width()).arg(sReadingSize.height());
    real(png, rows);
}

namespace {

// The text browser's expected style sheet, joined with '\n' in form() and compared verbatim. Any
// change of spacing, order or value in the form's sheet fails the test.
const QStringList scrollBarStyleLines = {
    QStringLiteral("QScrollBar:vertical {"),
    QStringLiteral("    border: 0px;"),
    QStringLiteral("    background:white;"),
    QStringLiteral("    width:15px;    "),
    QStringLiteral("    margin: 0px 0px 0px 0px;"),
    QStringLiteral("}"),
    QStringLiteral("QScrollBar::handle:vertical {"),
    QStringLiteral("    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"),
    QStringLiteral("    stop: 0  #ef7f1a, stop: 0.5 #ef7f1a,  stop:1 #ef7f1a);"),
    QStringLiteral("    min-height: 0px;"),
    QStringLiteral("}"),
    QStringLiteral("QScrollBar::handle:vertical:hover {"),
    QStringLiteral("    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"),
    QStringLiteral("    stop: 0  #2b2a29, stop: 0.5 #2b2a29,  stop:1 #2b2a29);"),
    QStringLiteral("    min-height: 0px;"),
    QStringLiteral("}"),
    QStringLiteral("QScrollBar::add-line:vertical {"),
    QStringLiteral("    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"),
    QStringLiteral("    stop: 0  #ef7f1a, stop: 0.5 #ef7f1a,  stop:1 #ef7f1a);"),
    QStringLiteral("    height: px;"),
    QStringLiteral("    subcontrol-position: bottom;"),
    QStringLiteral("    subcontrol-origin: margin;"),
    QStringLiteral("}"),
    QStringLiteral("QScrollBar::sub-line:vertical {"),
    QStringLiteral("    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"),
    QStringLiteral("    stop: 0  #ef7f1a, stop: 0.5 #ef7f1a,  stop:1 #ef7f1a);"),
    QStringLiteral("    height: 0px;"),
    QStringLiteral("    subcontrol-position: top;"),
    QStringLiteral("    subcontrol-origin: margin;"),
    QStringLiteral("}")};

// The OK button's expected style sheet, compared as an exact string in form(), newline and double
// blank included.
const QString buttonStyle = QStringLiteral(
    "QPushButton { border-image: url(:/img/dbbutton.NORMAL.png); padding-left: 25px; "
    "padding-right: 25px; padding-top: 2px; padding-bottom: 2px;  }\n"
    "QPushButton:disabled { border-image: url(:/img/dbbutton.INACTIVE.png); }");

// Concatenates block times times, so zero times gives an empty string. The data rows use it to
// build large markup, such as 300 "<td>" in a row.
QString repeated(const QString &block, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += block;
    return text;
}

// The debug lines of showHtml, kept as well as passed on.
QStringList sDebugLines;
// The handler in place before initTestCase installed recordDebugLine. Every message is forwarded
// to it, and cleanupTestCase puts it back.
QtMessageHandler sPreviousHandler = nullptr;

// Keeps only debug messages, since showHtml reports sizes and reasons as debug lines. It forwards
// everything, so the test log stays complete.
void recordDebugLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        sDebugLines << message;
    sPreviousHandler(type, context, message);
}

// Returns the first document size found among the recorded lines, rounded, or an invalid QSize
// when none was logged. "QSizeF(312.6, 140)" gives 313 x 140. Because the first match wins, a test
// that shows two messages must clear sDebugLines between them.
QSize reportedDocumentSize()
{
    // Anchored at both ends. The number classes allow a sign, a decimal point and an exponent, so
    // any way QDebug prints a real number still matches.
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
    // showHtml's dialog is modal, so while it runs it is the active modal widget. qobject_cast
    // gives null if some other widget holds that place.
    return qobject_cast<AnonForm *>(QApplication::activeModalWidget());
}

QTextBrowser *browser(QWidget *form)
{
    // Found by object name. form() checks that this child sits first in the dialog's layout.
    return form->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
}

// Shows html through showHtml and runs the steps on the open dialog, then
// presses its "OK". Returns false when no dialog came up or it did not close.
bool showAndInspect(const QString &html, const std::function<void(AnonForm *)> &steps)
{
    // Becomes true only when the dialog came up, was exposed, ran the steps and had an OK button.
    bool inspected = false;
    // Queued before showHtml blocks. The timer fires from inside the dialog's modal event loop,
    // which is the only time the dialog can be inspected.
    QTimer::singleShot(0, [&] {
        AnonForm *form = openForm();
        // With no dialog, or one never exposed, it returns without clicking. The guard then closes
        // the dialog and the call reports false.
        if (!form || !QTest::qWaitForWindowExposed(form))
            return;
        steps(form);
        // The OK button carries the object name "btCancel", as form() and the meta-object check
        // confirm.
        QPushButton *ok = form->findChild<QPushButton *>(QStringLiteral("btCancel"));
        inspected = ok != nullptr;
        // The click ends the modal loop, so showHtml returns into the caller below.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // A dialog left open by a failed step is closed, so the test cannot hang.
    QTimer guard;
    // The guard fires once only: five seconds after the show, it ends a dialog that a failing step
    // left open.
    guard.setSingleShot(true);
    // done(-1) ends the modal loop just as OK would. showHtml then returns, and inspected tells
    // whether the steps finished.
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (AnonForm *form = openForm())
            form->done(-1);
    });
    // A local timer: it is destroyed when this function returns, so it cannot close a later test's
    // dialog.
    guard.start(5000);
    // No parent is given. The call returns only once the dialog is closed, by OK or by the guard.
    AnonForm::showHtml(nullptr, html);
    // Both conditions are needed: the steps reached OK, and no message dialog is still modal after
    // the click.
    return inspected && !openForm();
}

// Clicks the first link of the message at its text.
void clickFirstLink(QTextBrowser *textBrowser)
{
    // Position 2 lies within the first characters of the message's text, which in these tests is
    // the link's own text. The tests rely on that precondition: the link must begin the message.
    QTextCursor cursor(textBrowser->document());
    cursor.setPosition(2);
    // The centre of the cursor's rectangle is a point on the link, in viewport coordinates, which
    // is where the click must land.
    const QPoint pos = textBrowser->cursorRect(cursor).center();
    QTest::mouseClick(textBrowser->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

// Stands in for the system's handlers of every scheme the tests click: an
// address that reaches it was handed to the system past openExternalUrl.
class SystemOpener : public QObject
{
    Q_OBJECT
public:
    // Every address that a registered scheme handler received. cleanup expects it to be empty
    // after each test function and row.
    QList<QUrl> opened;

public slots:
    // Registered by name through QDesktopServices::setUrlHandler with the member "open", so this
    // slot must keep that name and take a QUrl.
    void open(const QUrl &url) { opened << url; }
};

// Each scheme used in links_data, refused ones included. All are routed to mSystem in initTestCase
// and unset in cleanupTestCase, so no click reaches the desktop.
const QStringList clickedSchemes = {QStringLiteral("http"),        QStringLiteral("https"),
                                    QStringLiteral("mailto"),      QStringLiteral("file"),
                                    QStringLiteral("qrc"),         QStringLiteral("smb"),
                                    QStringLiteral("ms-settings"), QStringLiteral("javascript")};

// Tables nested levels deep, the innermost cell holding inner.
QString nestedTables(int levels, const QString &inner = QStringLiteral("Глубоко"))
{
    // Opens levels cells in nested tables, puts inner in the innermost one, then closes them all.
    // nestedTables(2) gives two tables, one inside the other's cell, so tableDepth gives 2.
    return repeated(QStringLiteral("<table><tr><td>"), levels) + inner +
           repeated(QStringLiteral("</td></tr></table>"), levels);
}

// How deep the tables of a laid-out document are nested.
int tableDepth(QTextFrame *frame)
{
    // Recursive over child frames, adding one only for frames that are tables, so frames of other
    // kinds pass through. A document without tables gives 0.
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest = qMax(deepest, tableDepth(child) + (qobject_cast<QTextTable *>(child) ? 1 : 0));
    return deepest;
}

// What this process has read through system calls so far.
qint64 bytesReadSoFar()
{
    // The kernel's per-process I/O counters. rchar counts bytes passed through read calls, cached
    // or not.
    QFile io(QStringLiteral("/proc/self/io"));
    // -1 tells the caller the counter could not be read; localFilesNeverOpened fails on that.
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Notices a reader opening a FIFO: a writer's non-blocking open succeeds
// only while one has it open (or waits in open). Opening it lets such a
// reader go on, so a view that opened it cannot hang the test.
class FifoWatch
{
public:
    // The polling thread starts in the constructor and runs until the destructor, so the watch
    // covers exactly the time the object lives.
    explicit FifoWatch(const QByteArray &path) : mPath(path)
    {
        mThread = std::thread([this] {
            while (!mStop) {
                // A non-blocking open for writing fails while the FIFO has no reader. Success
                // therefore proves that something opened it for reading, or was waiting in open to
                // do so.
                const int fd = ::open(mPath.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    mOpened = true;
                    ::close(fd);
                }
                // The pause bounds how much the loop costs. A reader blocked in open waits for a
                // writer, so it is seen at the next try.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FifoWatch()
    {
        // Setting the flag before join ends the loop within one pause, so destruction waits at
        // most a few milliseconds.
        mStop = true;
        mThread.join();
    }
    bool opened() const { return mOpened; }

private:
    const QByteArray mPath;
    // Atomic because the test thread writes it and the polling thread reads it.
    std::atomic<bool> mStop{false};
    // Atomic because the polling thread sets it and opened() reads it from the test thread.
    std::atomic<bool> mOpened{false};
    // Declared after the fields it uses. The thread starts in the constructor body, when all of
    // them are set, and is joined before any of them goes.
    std::thread mThread;
};

// Notices any open or read of one file.
class FileWatch
{
public:
    // The non-blocking queue lets touched() return at once. If inotify cannot start, the watch is
    // -1, and watching() reports it.
    explicit FileWatch(const QByteArray &path)
        : mFd(inotify_init1(IN_NONBLOCK)),
          mWatch(mFd >= 0 ? inotify_add_watch(mFd, path.constData(), IN_OPEN | IN_ACCESS) : -1)
    {
    }
    ~FileWatch()
    {
        // Closing the inotify descriptor also removes its watch.
        if (mFd >= 0)
            ::close(mFd);
    }
    // Checked by the test before the show, so a missing watch cannot pass for an untouched file.
    bool watching() const { return mWatch >= 0; }
    // Any queued open or access event makes the read return a positive count. With none queued,
    // the non-blocking read returns -1.
    bool touched() const
    {
        char events[4096];
        // Reading drains up to 4096 bytes of events, so a second call may report false. The tests
        // ask only once.
        return ::read(mFd, events, sizeof events) > 0;
    }

private:
    const int mFd;
    const int mWatch;
};

// Encodes the picture as PNG in memory and wraps it as a base64 data address. Its prefix is 22
// characters long, which pictures_data relies on when it cuts with mid(22).
QString pngDataUrl(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The same PNG bytes as pngDataUrl, unwrapped, for rows that choose their own media type or
// encoding.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Puts the media type in as given, parameters included, so a row can name
// "image/vnd.microsoft.icon;charset=x".
QString dataUrl(const QString &mediaType, const QByteArray &bytes)
{
    return QStringLiteral("data:") + mediaType + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

// An icon file whose one entry says 16x16 and holds png, of any size.
QByteArray iconAround(const QByteArray &png)
{
    // The icon header: reserved 0, type 1, one entry, each as a little-endian 16-bit value.
    QByteArray icon("\0\0\1\0\1\0", 6);
    // Writes value in bytes bytes, lowest first, as the icon format wants. put(22, 4) appends 22,
    // 0, 0, 0.
    const auto put = [&icon](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            icon += char((value >> (8 * i)) & 0xff);
    };
    // The entry claims width 16 and height 16, whatever the embedded PNG holds. A 3000 x 3000
    // picture can thus hide behind a 16 x 16 entry.
    put(16, 1);
    put(16, 1);
    // Two zero bytes: colour count and reserved.
    put(0, 2);
    put(1, 2);
    put(32, 2);
    // The payload's length, then its offset of 22: the 6-byte header plus the one 16-byte entry.
    put(quint32(png.size()), 4);
    put(22, 4);
    return icon + png;
}

// A solid picture of one colour, told apart from the others by its first pixel.
QImage solidPicture(int side, int n, QImage::Format format = QImage::Format_RGB32)
{
    // Filled red, with the first pixel set to grey n. Pictures of different n encode to different
    // bytes, so each counts as its own payload. Format_RGBA64 yields a PNG with 16-bit channels.
    QImage image(side, side, format);
    image.fill(Qt::red);
    image.setPixelColor(0, 0, QColor(n, n, n));
    return image;
}

// A red picture; noise in the green and blue parts keeps it from compressing.
QImage redPicture(int width, int height, bool noise)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same payload sizes, on every run. The bounds
    // in pictures() depend on those sizes.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, noise ? qRgb(255, random.bounded(40), random.bounded(40)) : qRgb(255, 0, 0));
    return image;
}

// The red pixels the browser shows.
int shownRedPixels(QTextBrowser *textBrowser)
{
    // Grabbing paints the viewport, which also loads any picture drawn only at paint time.
    const QImage shown = textBrowser->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // A pixel counts as red with red above 200 and green and blue below 60. A 20 x 20
            // picture shown in full gives at least 400.
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
        }
    return red;
}

} // namespace

class TestAnonForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // initResources must report one initialisation, so that the bundle's pictures and ":/img"
        // addresses resolve.
        QCOMPARE(initResources(), 1);
        // The expected sizes and positions in sizing assume 96 dots per inch and an 800 x 600
        // screen. On any other screen, the suite stops here instead of failing later in obscure
        // ways.
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()), 96);
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(800, 600));
        // Installed before any test, so every showHtml's debug lines are recorded.
        sPreviousHandler = qInstallMessageHandler(recordDebugLine);
        // Each scheme's system handler is replaced by mSystem.open for the whole run.
        for (const QString &scheme : clickedSchemes)
            QDesktopServices::setUrlHandler(scheme, &mSystem, "open");
    }

    void init()
    {
        // reportedDocumentSize takes the first match, so lines from an earlier test must not
        // remain.
        sDebugLines.clear();
        // Drops the opener hook of an earlier test, whose lambda referred to that test's local
        // list.
        setUrlOpenerForTests({});
        mSystem.opened.clear();
    }

    // Runs after every test function and data row. No address may ever get past openExternalUrl to
    // the system's handlers.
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
        // Exactly two methods of AnonForm's own, in this order. A new slot, signal or invokable
        // changes the count, and the test fails.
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
        // The designed size, before showHtml resizes the dialog to its message.
        QCOMPARE(form.size(), QSize(295, 181));
        QCOMPARE(form.font().family(), QStringLiteral("Verdana"));
        QCOMPARE(form.font().pointSize(), 9);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (auto role : {QPalette::Base, QPalette::Window})
                QCOMPARE(form.palette().color(group, role), QColor(255, 255, 255));
        }

        QLayout *top = form.layout();
        QCOMPARE(top->objectName(), QStringLiteral("verticalLayout"));
        // The layout's margins, top one included, are compared as designed. sizing's fixed
        // additions of 32 and 91 depend on the dialog's frame around the document.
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
        // 16777215 is QWIDGETSIZE_MAX: the button is 100 wide and free in height.
        QCOMPARE(ok->maximumSize(), QSize(100, 16777215));
        QCOMPARE(ok->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(ok->font().pointSize(), 10);
        QVERIFY(!ok->font().bold());
        QCOMPARE(ok->focusPolicy(), Qt::NoFocus);
        // As the default button, it answers the Enter key even though its focus policy keeps focus
        // off it.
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
        // Each row states whether its raw width and height exceed the screen. sizing checks those
        // claims itself, so a change of font cannot quietly turn a row into another case.
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("tooWide");
        QTest::addColumn<bool>("tooTall");

        QTest::newRow("short text") << "<p>Плановые работы в субботу.</p>" << false << false;
        QTest::newRow("long text")
            << repeated(QStringLiteral("<p>Строка объявления о работах на серверах.</p>"), 120)
            << false << true;
        QTest::newRow("wide text")
            << "<table width=\"1500\"><tr><td>Широкая таблица</td></tr></table>" << true << false;
        QTest::newRow("long and wide") << QStringLiteral("<table width=\"1500\"><tr><td>") +
                                              repeated(QStringLiteral("<p>Строка</p>"), 120) +
                                              QStringLiteral("</td></tr></table>")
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
            // The dialog is fixed at its computed size: minimum and maximum agree.
            QCOMPARE(form->minimumSize(), form->maximumSize());
        }));
        // showHtml logs the screen rectangle it sized against. The line is compared exactly as
        // printed.
        QVERIFY(sDebugLines.contains(QStringLiteral("desctopRect = QRect(0,0 800x600)")));

        const QSize document = reportedDocumentSize();
        QVERIFY(document.isValid());
        // The rows mean what they say: the raw size is beyond the screen or not.
        QCOMPARE(document.width() + 32 > 800, tooWide);
        QCOMPARE(document.height() + 91 > 600, tooTall);
        // A side beyond the screen becomes the screen's side less 20; otherwise it is the
        // document's side plus the frame. A 200 x 30 document gives 232 x 121. A long one of 300 x
        // 2000 gives 332 x 580.
        const QSize expected(tooWide ? 780 : document.width() + 32,
                             tooTall ? 580 : document.height() + 91);
        QCOMPARE(shownSize, expected);
        // Centred on the screen at its new size.
        QCOMPARE(shownPos, QPoint(799 / 2 - (expected.width() - 1) / 2,
                                  599 / 2 - (expected.height() - 1) / 2));
        // The scroll bar appears exactly when the height was cut.
        QCOMPARE(scrollBarShown, tooTall);
    }

    // A side that comes out exactly as large as the screen's stays; one pixel
    // more and it is cut to the screen's less 20. The picture's height is
    // tuned from a first measurement until the dialog's raw height is the target.
    void screenHeightBoundary_data()
    {
        // rawHeight is the dialog's height before any cut: the document's height plus 91.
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
        // The first show only measures. If it gives 410, the "one pixel more" row shows a picture
        // 300 + 601 - 410 = 491 high.
        const int measured = reportedDocumentSize().height() + 91;
        // Cleared so that the second show's size line is the first one found.
        sDebugLines.clear();

        QSize shownSize;
        QVERIFY(showAndInspect(picture(300 + rawHeight - measured),
                               [&](AnonForm *form) { shownSize = form->size(); }));
        // Confirms the tuning hit the target, so each row really tests 599, 600 or 601.
        QCOMPARE(reportedDocumentSize().height() + 91, rawHeight);
        QCOMPARE(shownSize.height(), shownHeight);
    }

    void links_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");

        // The web and mail schemes are the only ones handed on; every other row's address stays
        // with the dialog.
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
        // Records each handed address and reports success, so no real opener runs during the test.
        setUrlOpenerForTests([&handed](const QUrl &url) {
            handed << url;
            return true;
        });
        const QString html =
            QStringLiteral("<p><a href=\"%1\">Подробнее</a> о работах.</p>").arg(address);

        QString textAfter;
        bool stillOpen = false;
        QVERIFY(showAndInspect(html, [&](AnonForm *form) {
            clickFirstLink(browser(form));
            // Lets any handling queued by the click run before the dialog's state is read.
            QCoreApplication::processEvents();
            stillOpen = form->isVisible();
            textAfter = browser(form)->toPlainText();
        }));

        // An allowed address is handed exactly once and unchanged. A refused one is never handed.
        QCOMPARE(handed, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
        // A refused address did not reach the system by another path, such as the browser
        // following the link itself.
        QCOMPARE(mSystem.opened, QList<QUrl>());
        // A refused address is no link of the kept tree: nothing is clicked.
        QCOMPARE(sDebugLines.contains(QStringLiteral("QUrl(\"%1\")").arg(address)), opened);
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
        // 120 paragraphs between link and anchor make the message taller than the screen, so the
        // anchor lies below the first view.
        const QString html = QStringLiteral("<p><a href=\"#end\">В конец</a></p>") +
                             repeated(QStringLiteral("<p>Строка объявления.</p>"), 120) +
                             QStringLiteral("<p><a name=\"end\"></a>Конец.</p>");
        int scrolledTo = 0;
        QVERIFY(showAndInspect(html, [&](AnonForm *form) {
            // Starts at the top, so any later scroll is the click's work.
            QCOMPARE(browser(form)->verticalScrollBar()->value(), 0);
            clickFirstLink(browser(form));
            scrolledTo = browser(form)->verticalScrollBar()->value();
        }));
        // An address within the message scrolls the browser; it is not handed to the opener.
        QVERIFY(handed.isEmpty());
        QVERIFY(scrolledTo > 0);
    }

    void okCloses()
    {
        // showAndInspect presses "OK" and checks that the dialog is gone.
        QVERIFY(showAndInspect(QStringLiteral("<b>Новая версия</b>"), [](AnonForm *form) {
            // Bold markup is shown as formatting: only the words reach the plain text.
            QCOMPARE(browser(form)->toPlainText(), QStringLiteral("Новая версия"));
        }));
    }

    // Messages that Qt's layout could not finish in bounded time or stack are
    // shown as their text: the dialog comes up, shows the words and closes.
    void nestedMessage_data()
    {
        QTest::addColumn<QString>("html");
        // The expected depth of Qt's nested tables in the shown document. 0 covers messages shown
        // as plain text.
        QTest::addColumn<int>("tables");
        QTest::addColumn<QString>("text");
        // Empty when the message is shown as a document; otherwise the reason that showHtml logs
        // for showing plain text.
        QTest::addColumn<QString>("reason");

        // The built-in update message, stored base64-encoded under "verMsg", must pass the checks
        // and show as a document with one table.
        const QString builtIn = QString::fromUtf8(QByteArray::fromBase64(
            configroad::builtInObject().value(QStringLiteral("verMsg")).toString().toLatin1()));
        QTest::newRow("built-in update message")
            << builtIn << 1 << QStringLiteral("Требуется обновление программы") << QString();
        QTest::newRow("four tables") << nestedTables(4) << 4 << "Глубоко" << QString();
        // Four nested tables are shown and five are refused: the bound is four deep.
        QTest::newRow("five tables") << nestedTables(5) << 0 << "Глубоко"
                                     << "tables nested too deep";
        QTest::newRow("twenty tables") << nestedTables(20) << 0 << "Глубоко"
                                       << "tables nested too deep";
        // A cell outside a row is unwrapped: no table is nested in another.
        QTest::newRow("tables reopened in their cells")
            << repeated(QStringLiteral("<table><td></table><td>"), 25) + QStringLiteral("Глубоко")
            << 0 << QStringLiteral("Глубоко") << QString();
        // Far too deep for Qt's layout to handle; the check refuses such a message before Qt
        // builds anything.
        QTest::newRow("5000 tables") << nestedTables(5000) << 0 << "Глубоко"
                                     << "tables nested too deep";
        QTest::newRow("5000 tables never closed")
            << repeated(QStringLiteral("<table><tr><td>"), 5000) + QStringLiteral("Глубоко") << 0
            << QStringLiteral("Глубоко") << "tables nested too deep";
        // Cells with no table around them nest nothing, so no table depth is counted.
        QTest::newRow("cells without tables")
            << repeated(QStringLiteral("<td></tr>"), 5000) + QStringLiteral("Глубоко") << 0
            << QStringLiteral("Глубоко") << QString();
        // Deep blocks and lists have their own bound, reported only as "nested too deep".
        QTest::newRow("5000 blocks")
            << repeated(QStringLiteral("<div>"), 5000) + QStringLiteral("Глубоко") << 0
            << QStringLiteral("Глубоко") << "nested too deep";
        QTest::newRow("5000 lists")
            << repeated(QStringLiteral("<ul><li>"), 5000) + QStringLiteral("Глубоко") << 0
            << QStringLiteral("Глубоко") << "nested too deep";
        // Each "<b>a</b> " is one element. 20000 is far past the bound, and the plain text "a a a
        // …" is cut to maxMessagePlainTextLength.
        QTest::newRow("20000 elements")
            << repeated(QStringLiteral("<b>a</b> "), 20000) << 0
            << repeated(QStringLiteral("a "), 20000).left(maxMessagePlainTextLength)
            << QStringLiteral("too many elements");
        QTest::newRow("long word")
            << QStringLiteral("<p>") + QString(200000, QLatin1Char('z')) + QStringLiteral("</p>")
            << 0 << QString(maxMessagePlainTextLength, QLatin1Char('z')) << "word too long";
        QTest::newRow("long text")
            << repeated(QStringLiteral("<p>Строка объявления.</p>"), 20000) << 0
            << repeated(QStringLiteral("Строка объявления.\n"), 20000)
                   .left(maxMessagePlainTextLength)
            << "text too long";
        // Every word broken into lines of one character.
        const QString longWord(4096, QLatin1Char('w'));
        // 16 words of 4096 letters in a one-pixel-wide cell. Each word is over the word bound, so
        // the word check reports first.
        QTest::newRow("long words in a narrow table")
            << QStringLiteral("<table width=1><tr><td>") +
                   repeated(longWord + QStringLiteral(" "), 16) +
                   QStringLiteral("</td></tr></table>")
            << 0 << repeated(longWord + QStringLiteral(" "), 16).left(maxMessagePlainTextLength)
            << QStringLiteral("word too long");
        const QString word(maxMessageWordLength, QLatin1Char('w'));
        // Words of exactly the bound's length pass the word check. Five of them then fail the
        // line-breaking cost, while four sit at that bound (see measure_data).
        QTest::newRow("words of the longest in a narrow table")
            << QStringLiteral("<table width=1><tr><td>") + repeated(word + QStringLiteral(" "), 5) +
                   QStringLiteral("</td></tr></table>")
            << 0 << repeated(word + QStringLiteral(" "), 5).trimmed()
            << QStringLiteral("line breaking too costly");
        // Qt gives every row the cells of the widest: 300 x 601.
        QTest::newRow("rows padded to the widest")
            << QStringLiteral("<table><tr>") + repeated(QStringLiteral("<td>"), 300) +
                   repeated(QStringLiteral("<tr><td>x"), 600) + QStringLiteral("</table>")
            << 0 << repeated(QStringLiteral("\nx"), 600).mid(1) << QStringLiteral("too many cells");
        // Spans are clamped: 32 x 3 cells.
        QTest::newRow("a wide span over rows")
            << "<table><tr><td colspan=20000>a</td></tr><tr><td>b</td></tr><tr><td>c</td></tr>"
               "</table>"
            << 1 << "a" << QString();
        QTest::newRow("a wide span in entities")
            << "<table><tr><td c&#111;lspan=\"&#50;&#48;&#48;&#48;&#48\">a</td></tr><tr><td>b"
               "</td></tr><tr><td>c</td></tr></table>"
            << 1 << "a" << QString();
        // One picture more than maxMessagePictures, the 64 that measure_data shows fit.
        QTest::newRow("many pictures")
            << repeated(QStringLiteral("<img src=\":/img/Logo.png\" width=\"2\" height=\"2\">"),
                        65) +
                   QStringLiteral("Текст")
            << 0 << "Текст"
            << "too many pictures";
    }

    void nestedMessage()
    {
        QFETCH(QString, html);
        QFETCH(int, tables);
        QFETCH(QString, text);
        QFETCH(QString, reason);

        // -1 makes the comparison fail if the steps never ran.
        int shownTables = -1;
        QString shownText;
        QVERIFY(showAndInspect(html, [&](AnonForm *form) {
            shownTables = tableDepth(browser(form)->document()->rootFrame());
            shownText = browser(form)->toPlainText();
        }));
        QCOMPARE(shownTables, tables);
        // A document shown by Qt may lay out its text with other breaks and blanks, so only
        // containment is checked. The plain-text fallback is compared whole, together with its
        // logged reason.
        if (reason.isEmpty()) {
            QVERIFY(shownText.contains(text));
        } else {
            QCOMPARE(shownText, text);
            QVERIFY(sDebugLines.contains(QStringLiteral("message shown as plain text: ") + reason));
        }
    }

    // The two measures on their bounds; where a message gets as far as Qt's
    // document, the tables counted are the ones Qt nests.
    void measure_data()
    {
        QTest::addColumn<QString>("html");
        // The name messageCheckName gives the result: "fits" or the reason for refusing.
        QTest::addColumn<QString>("check");
        // The expected deepest table as counted. -1 leaves it unchecked, for rows refused before
        // the count is complete.
        QTest::addColumn<int>("tables");
        const QString fits = QStringLiteral("fits");
        const QString tooDeep = QStringLiteral("tables nested too deep");

        QTest::newRow("closed tables") << nestedTables(3) << fits << 3;
        QTest::newRow("four tables") << nestedTables(4) << fits << 4;
        QTest::newRow("tables side by side") << repeated(nestedTables(2), 50) << fits << 2;
        // Self-closed tables open nothing inside themselves: 50 of them count one deep, not 50.
        QTest::newRow("self-closed tables")
            << repeated(QStringLiteral("<table/>"), 50) << fits << 1;
        // Tag names match without regard to case, so five capitalised tables are too deep.
        QTest::newRow("capitals") << repeated(QStringLiteral("<TABLE><Tr><tD>"), 5) << tooDeep << 5;
        QTest::newRow("cells without rows")
            << repeated(QStringLiteral("<td></tr>"), 5) << fits << 0;
        QTest::newRow("row groups")
            << QStringLiteral("<table><tr>") + repeated(QStringLiteral("<tbody><td>"), 5) << fits
            << 1;
        // An entity in a closing name does not close a table, yet the count stays at one for these
        // rows.
        QTest::newRow("entity in a closing name")
            << repeated(QStringLiteral("<table><td></t&#97;ble>"), 5) << fits << 1;
        QTest::newRow("tables reopened in their cells, four")
            << repeated(QStringLiteral("<table><td></table><td>"), 3) << fits << 1;
        QTest::newRow("tables reopened in their cells, five")
            << repeated(QStringLiteral("<table><td></table><td>"), 4) << fits << 1;
        QTest::newRow("body reopened in a cell")
            << repeated(QStringLiteral("<td></tbody><tbody>"), 6) << fits << 0;
        QTest::newRow("caption reopened in a cell")
            << repeated(QStringLiteral("<td></caption><caption>"), 6) << fits << 0;
        // Tables inside a comment are not counted: only the one after it is.
        QTest::newRow("comment") << QStringLiteral("<!--") + nestedTables(10) +
                                        QStringLiteral("-->") + nestedTables(1)
                                 << fits << 1;
        QTest::newRow("quoted bracket in an attribute")
            << QStringLiteral("<p title=\"<table>\" class='>'>") + nestedTables(2) << fits << 2;
        // An attribute quote left open to the end takes all the tables into its value, so none are
        // counted.
        QTest::newRow("open quote to the end")
            << QStringLiteral("<p title=\"") + nestedTables(10) << fits << 0;
        QTest::newRow("stray closings")
            << QStringLiteral("</td></tr></table>") + nestedTables(4) << fits << 4;
        QTest::newRow("cells never closed")
            << QStringLiteral("<table><tr>") + repeated(QStringLiteral("<td>Ячейка"), 200) +
                   QStringLiteral("</table>")
            << fits << 1;
        QTest::newRow("rows never closed")
            << QStringLiteral("<table>") + repeated(QStringLiteral("<tr><td>Ячейка"), 150) +
                   QStringLiteral("</table>")
            << fits << 1;

        QTest::newRow("2000 elements")
            << repeated(QStringLiteral("<b></b>"), maxMessageElements) << fits << 0;
        // One element past maxMessageElements is refused before the tables are counted.
        QTest::newRow("2001 elements")
            << repeated(QStringLiteral("<b></b>"), maxMessageElements + 1)
            << QStringLiteral("too many elements") << -1;
        // Two empty elements per round: maxMessageElements / 2 + 1 rounds give two elements past
        // the bound when it is even. Empty elements such as br and hr count too.
        QTest::newRow("empty elements count")
            << repeated(QStringLiteral("a<br>b<hr>"), maxMessageElements / 2 + 1)
            << QStringLiteral("too many elements") << -1;
        // "<img src=\"" is 10 characters and "\">" is 2, so this row is exactly
        // maxMessageHtmlLength long and the next row one longer.
        QTest::newRow("longest markup")
            << QStringLiteral("<img src=\"") +
                   QString(maxMessageHtmlLength - 12, QLatin1Char('a')) + QStringLiteral("\">")
            << fits << 0;
        QTest::newRow("markup one longer")
            << QStringLiteral("<img src=\"") +
                   QString(maxMessageHtmlLength - 11, QLatin1Char('a')) + QStringLiteral("\">")
            << "too long" << -1;

        // 5 rows of 12 cells named, 10 rows of 6 cells built.
        QTest::newRow("grid within the bound")
            << QStringLiteral("<table>") + repeated(QStringLiteral("<tr><td colspan=2>a</td>") +
                                                        repeated(QStringLiteral("<td>b</td>"), 4),
                                                    10)
            << fits << 1;
        // Qt pads every row to the widest: 200 x 201 cells. The count refuses that, but only after
        // one table is counted.
        QTest::newRow("grid of rows padded")
            << QStringLiteral("<table><tr>") + repeated(QStringLiteral("<td>"), 200) +
                   repeated(QStringLiteral("<tr><td>"), 200) + QStringLiteral("</table>")
            << "too many cells" << 1;
        // The span of 20000 is clamped in every spelling below (entities, capitals, a quoted
        // bracket before it), so each of these grids fits.
        QTest::newRow("grid of a wide span")
            << "<table><tr><td colspan=\"20000\">a<tr><td>b<tr><td>c</table>" << fits << 1;
        QTest::newRow("grid of a span in entities")
            << "<table><tr><TD COL&#83;PAN=&#x32;0000>a<tr><td>b<tr><td>c</table>" << fits << 1;
        QTest::newRow("grid of a quoted cell name")
            << "<table><tr><\"td\" colspan=20000>a<tr><td>b<tr><td>c</table>" << fits << 1;
        QTest::newRow("grid of a span past a quoted bracket")
            << "<table><tr><td title=\">\" colspan=20000>a<tr><td>b<tr><td>c</table>" << fits << 1;

        const QString word(maxMessageWordLength, QLatin1Char('a'));
        QTest::newRow("longest word")
            << QStringLiteral("<p>") + word + QStringLiteral(" ") + word + QStringLiteral("</p>")
            << fits << 0;
        // A word longer by one character is refused.
        QTest::newRow("word one longer")
            << QStringLiteral("<p>") + word + QStringLiteral("a</p>") << "word too long" << 0;
        // Markup and a no-break space do not end a word, so the word still grows past the bound.
        QTest::newRow("markup within a word")
            << QStringLiteral("<p>") + word + QStringLiteral("<b>a</b></p>") << "word too long"
            << 0;
        QTest::newRow("no-break space within a word")
            << QStringLiteral("<p>") + word + QStringLiteral("&nbsp;</p>") << "word too long" << 0;
        // A word in a table cell is measured like one outside.
        QTest::newRow("a word in a cell")
            << QStringLiteral("<table><tr><td>") + word + QStringLiteral("a</td></tr></table>")
            << "word too long" << 1;
        // Four words of 512 are the bound on their squares.
        QTest::newRow("breaking at its bound")
            << repeated(word + QStringLiteral(" "), 4) << fits << 0;
        QTest::newRow("breaking one more")
            << repeated(word + QStringLiteral(" "), 4) + QStringLiteral("b")
            << "line breaking too costly" << 0;
        // (maxMessageTextLength / 8 - 1) groups of eight plus eight letters give
        // maxMessageTextLength characters when it is a multiple of 8. Words of seven letters keep
        // clear of the word and breaking bounds.
        const QString text = repeated(QStringLiteral("aaaaaaa "), maxMessageTextLength / 8 - 1) +
                             QStringLiteral("aaaaaaaa");
        QTest::newRow("longest text") << text << fits << 0;
        QTest::newRow("text one longer") << text + QStringLiteral("b") << "text too long" << 0;
        // Text is counted over all cells together: the extra "b" in a second cell crosses the
        // bound.
        QTest::newRow("text of the cells") << QStringLiteral("<table><tr><td>") + text +
                                                  QStringLiteral("</td><td>b</td></tr></table>")
                                           << "text too long" << 1;
        QTest::newRow("64 pictures")
            << repeated(QStringLiteral("<img src=\":/img/Logo.png\">"), maxMessagePictures) << fits
            << 0;
        QTest::newRow("65 pictures") << repeated(QStringLiteral("<img src=\":/img/Logo.png\">"), 65)
                                     << QStringLiteral("too many pictures") << 0;
    }

    void measure()
    {
        QFETCH(QString, html);
        QFETCH(QString, check);
        QFETCH(int, tables);
        MessageHtmlMeasure measure;
        QString kept;
        const std::unique_ptr<MessageDocument> document =
            MessageDocument::fromHtml(html, QFont(), &measure, &kept);
        QCOMPARE(QString::fromLatin1(messageCheckName(measure.check)), check);
        // A document is built exactly when the check reports "fits", never for a refused message.
        QCOMPARE(document != nullptr, check == QLatin1String("fits"));
        if (tables < 0)
            return;
        QCOMPARE(measure.deepestTable, tables);
        // What Qt builds of the kept tree nests its tables no deeper than
        // counted (a kept table without rows is no table of Qt's).
        if (document)
            QVERIFY(tableDepth(document->rootFrame()) <= tables);
    }

    // Tag soup, random and of repeated patterns: the document Qt builds of a
    // kept tree nests its tables no deeper than counted, and so never deeper
    // than the bound.
    void keptTablesAsCounted()
    {
        const QStringList pieces = {QStringLiteral("<table>"),
                                    QStringLiteral("</table>"),
                                    QStringLiteral("<tr>"),
                                    QStringLiteral("</tr>"),
                                    QStringLiteral("<td>"),
                                    QStringLiteral("</td>"),
                                    QStringLiteral("<th>"),
                                    QStringLiteral("</th>"),
                                    QStringLiteral("<tbody>"),
                                    QStringLiteral("</tbody>"),
                                    QStringLiteral("<thead>"),
                                    QStringLiteral("<tfoot>"),
                                    QStringLiteral("<caption>"),
                                    QStringLiteral("<dl>"),
                                    QStringLiteral("<dt>"),
                                    QStringLiteral("<dd>"),
                                    QStringLiteral("</dl>"),
                                    QStringLiteral("<p>"),
                                    QStringLiteral("</p>"),
                                    QStringLiteral("<li>"),
                                    QStringLiteral("<ul>"),
                                    QStringLiteral("</ul>"),
                                    QStringLiteral("<div>"),
                                    QStringLiteral("</div>"),
                                    QStringLiteral("<b>"),
                                    QStringLiteral("</b>"),
                                    QStringLiteral("<br>"),
                                    QStringLiteral("<img src=x>"),
                                    QStringLiteral("< table>"),
                                    QStringLiteral("</ table>"),
                                    QStringLiteral("<table/>"),
                                    QStringLiteral("<td/>"),
                                    QStringLiteral("<tr />"),
                                    QStringLiteral("<body>"),
                                    QStringLiteral("<head>"),
                                    QStringLiteral("</head>"),
                                    QStringLiteral("<html>"),
                                    QStringLiteral("text"),
                                    QStringLiteral("<!-- <table> -->"),
                                    QStringLiteral("<t&#97;ble>"),
                                    QStringLiteral("<table x='>'>"),
                                    QStringLiteral("</td >"),
                                    QStringLiteral("<TABLE>"),
                                    QStringLiteral("<hr>"),
                                    QStringLiteral("<meta>"),
                                    QStringLiteral("<input>"),
                                    QStringLiteral("<span>"),
                                    QStringLiteral("</span>"),
                                    QStringLiteral("</tbody>"),
                                    QStringLiteral("</tr >"),
                                    QStringLiteral("<tr/>"),
                                    QStringLiteral("<table\"x>"),
                                    QStringLiteral("</caption>"),
                                    QStringLiteral("<th/>"),
                                    QStringLiteral("</thead>"),
                                    QStringLiteral("</tfoot>"),
                                    QStringLiteral("<center>")};
        QStringList messages;
        // A fixed seed draws the same 3000 messages on every run, so a failure can be replayed.
        QRandomGenerator random(20261216);
        for (int round = 0; round < 3000; ++round) {
            QString html;
            // Between 1 and 24 pieces per message.
            const int count = 1 + random.bounded(24);
            for (int i = 0; i < count; ++i)
                html += pieces.at(random.bounded(pieces.size()));
            messages << html;
        }
        // Patterns of two and three table tags, two to six times over.
        const QStringList tableTags = {
            QStringLiteral("<table>"),    QStringLiteral("</table>"), QStringLiteral("<tr>"),
            QStringLiteral("</tr>"),      QStringLiteral("<td>"),     QStringLiteral("</td>"),
            QStringLiteral("<tbody>"),    QStringLiteral("</tbody>"), QStringLiteral("<caption>"),
            QStringLiteral("</caption>"), QStringLiteral("<th>")};
        // For each repeat count, 11 x 11 pairs and 11 x 11 x 11 triples: 1452 patterns, 7260 over
        // the five counts.
        for (int times = 2; times <= 6; ++times)
            for (const QString &first : tableTags)
                for (const QString &second : tableTags) {
                    messages << repeated(first + QStringLiteral("<td>") + second, times);
                    for (const QString &third : tableTags)
                        messages << repeated(first + second + third, times);
                }
        // The pattern whose depth stays at one (see measure_data) is repeated up to 30 times.
        for (int n = 1; n <= 30; ++n)
            messages << repeated(QStringLiteral("<table><td></table><td>"), n);
        // Each piece in the innermost cell of tables at the bound and past it.
        for (const QString &piece : pieces)
            messages << nestedTables(4, piece) << nestedTables(5, piece)
                     << nestedTables(3, piece + nestedTables(1)) + piece;

        int passed = 0;
        int atTheBound = 0;
        int refused = 0;
        for (const QString &html : qAsConst(messages)) {
            MessageHtmlMeasure measure;
            QString kept;
            const std::unique_ptr<MessageDocument> document =
                MessageDocument::fromHtml(html, QFont(), &measure, &kept);
            // Only built documents are checked against the count; refused ones have nothing built.
            if (document) {
                const int qtTables = tableDepth(document->rootFrame());
                const QString report = QStringLiteral("%1 kept as %2: Qt %3, counted %4")
                                           .arg(html, kept)
                                           .arg(qtTables)
                                           .arg(measure.deepestTable);
                QVERIFY2(qtTables <= measure.deepestTable, qPrintable(report));
                QVERIFY2(qtTables <= maxMessageTableDepth, qPrintable(report));
                ++passed;
                atTheBound += qtTables == maxMessageTableDepth ? 1 : 0;
            } else if (measure.check == MessageHtmlCheck::TablesTooDeep) {
                ++refused;
            }
        }
        // The thresholds make sure the mix really produced many built documents, documents at the
        // bound and depth refusals, so the property is not checked on an empty set.
        QVERIFY(passed > 5000);
        QVERIFY(atTheBound > 50);
        QVERIFY(refused > 50);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << "<p>Первая  строка</p>\n<p>Вторая\n строка</p>"
                                    << "Первая строка\nВторая строка";
        // Known entities are decoded, numeric ones in decimal and hex. An unknown entity and a
        // lone ampersand stay as written, and &nbsp; stays U+00A0 rather than a blank.
        QTest::newRow("entities")
            << "<p>&laquo;A&raquo; &amp; B &lt;C&gt; &#1046;&#x416;&nbsp;&bogus; &</p>"
            << QStringLiteral("«A» & B <C> ЖЖ\u00a0&bogus; &");
        // Head, style and script contribute no text.
        QTest::newRow("head, style and script")
            << "<html><head><title>T</title><style>p { color: red; }</style></head>"
               "<body><script>alert(1)</script><p>Текст</p></body></html>"
            << "Текст";
        QTest::newRow("table cells")
            << nestedTables(2, QStringLiteral("<b>a</b></td><td>b")) << QStringLiteral("a b");
        QTest::newRow("comment") << "a<!-- <p>скрыто</p> -->b"
                                 << "ab";
        QTest::newRow("line breaks") << "a<br>b<br/>c"
                                     << "a\nb\nc";
        // The plain text is cut at maxMessagePlainTextLength characters.
        QTest::newRow("bounded") << QString(100000, QLatin1Char('x'))
                                 << QString(maxMessagePlainTextLength, QLatin1Char('x'));
    }

    void plainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(messagePlainText(html), text);
    }

    // Pictures and style sheets of every form name a FIFO, a device and a
    // regular file outside the bundle: none is ever opened.
    void localFilesNeverOpened_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("target");
        const QStringList markups = {
            QStringLiteral("<p>Текст<img src=\"%1\"></p>"),
            QStringLiteral("<p>Текст<img src=\"%2\"></p>"),
            QStringLiteral("<p><img src=\"%1\" width=\"20\" height=\"20\">Текст</p>"),
            QStringLiteral("<p>Текст</p><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">"),
            QStringLiteral("<style>@import url(\"%1\");</style><p>Текст</p>"),
            QStringLiteral("<p style=\"background-image: url(%1)\">Текст</p>"),
            QStringLiteral("<body background=\"%1\"><p>Текст</p></body>"),
            QStringLiteral("<table background=\"%1\"><tr><td>Текст</td></tr></table>")};
        // One name per markup, in the same order, so each row's tag says which form and which
        // target it tries.
        const QStringList names = {QStringLiteral("img"),
                                   QStringLiteral("img file url"),
                                   QStringLiteral("sized img"),
                                   QStringLiteral("link"),
                                   QStringLiteral("import"),
                                   QStringLiteral("background style"),
                                   QStringLiteral("body background"),
                                   QStringLiteral("table background")};
        // 8 forms x 3 targets = 24 rows. Only the "img file url" form uses the file address %2;
        // the others use the bare path %1.
        for (const QString &target :
             QStringList{QStringLiteral("fifo"), QStringLiteral("device"), QStringLiteral("file")})
            for (int i = 0; i < markups.size(); ++i)
                QTest::newRow(qPrintable(names.at(i) + QStringLiteral(" ") + target))
                    << markups.at(i) << target;
    }

    void localFilesNeverOpened()
    {
        QFETCH(QString, markup);
        QFETCH(QString, target);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Kept for the "device" target: a file that never ends, so reading it would add megabytes
        // to rchar.
        QString path = QStringLiteral("/dev/zero");
        if (target == QLatin1String("fifo")) {
            path = dir.filePath(QStringLiteral("pipe"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (target == QLatin1String("file")) {
            path = dir.filePath(QStringLiteral("picture.png"));
            // A real 20 x 20 PNG, so a loader that reached the file would succeed and be seen.
            QImage(20, 20, QImage::Format_RGB32).save(path);
        }
        // Fills %1 with the path and %2 with its file address; each form uses one of the two.
        const QString html = markup.arg(path, QUrl::fromLocalFile(path).toString());

        std::unique_ptr<FifoWatch> fifo;
        std::unique_ptr<FileWatch> file;
        // The watches start after the file is written, so the test's own save is not reported.
        if (target == QLatin1String("fifo"))
            fifo.reset(new FifoWatch(QFile::encodeName(path)));
        if (target == QLatin1String("file")) {
            file.reset(new FileWatch(QFile::encodeName(path)));
            QVERIFY(file->watching());
        }
        // Bytes read so far. Whatever the show reads is measured against this.
        const qint64 readBefore = bytesReadSoFar();
        QVERIFY(readBefore >= 0);
        QString shownText;
        QVERIFY(showAndInspect(html, [&](AnonForm *form) {
            // Painted too: a picture is loaded for drawing as well as for layout.
            browser(form)->viewport()->grab();
            shownText = browser(form)->toPlainText();
        }));
        // The words show, so the message was not refused outright.
        QVERIFY(shownText.contains(QStringLiteral("Текст")));
        if (fifo)
            QVERIFY(!fifo->opened());
        if (file)
            QVERIFY(!file->touched());
        // The device is endless: anything that opened it read megabytes.
        QVERIFY2(bytesReadSoFar() - readBefore < 16 * 1024 * 1024,
                 qPrintable(QString::number(bytesReadSoFar() - readBefore)));
    }

    // The bundle's own pictures and small data: pictures are shown; larger
    // ones, by bytes or by pixels, are not decoded.
    void pictures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("shown");
        // A 20 x 20 plain red picture: small in bytes and pixels, and shown.
        QTest::newRow("small data picture") << pngDataUrl(redPicture(20, 20, false)) << true;
        // Noisy 240 x 240 is over 100 KiB but within maxMessageImageBytes, which pictures()
        // checks.
        const QString noisy = pngDataUrl(redPicture(240, 240, true));
        QTest::newRow("noisy data picture within the bytes") << noisy << true;
        // Noisy 512 x 512 is past maxMessageImageBytes.
        const QString tooMany = pngDataUrl(redPicture(512, 512, true));
        QTest::newRow("data picture over the bytes") << tooMany << false;
        // Few bytes but too many pixels in width.
        QTest::newRow("data picture too wide") << pngDataUrl(redPicture(5000, 10, false)) << false;
        // 2100 x 2100 is small in bytes but too large in pixels.
        QTest::newRow("data picture too large")
            << pngDataUrl(redPicture(2100, 2100, false)) << false;
        // mid(22) drops the "data:image/png;base64," prefix, so the same PNG bytes arrive under a
        // text media type and are refused.
        QTest::newRow("data of another kind") << QStringLiteral("data:text/plain;base64,") +
                                                     pngDataUrl(redPicture(20, 20, false)).mid(22)
                                              << false;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        redPicture(20, 20, false).save(&buffer, "JPEG");
        QTest::newRow("JPEG picture") << dataUrl(QStringLiteral("image/jpeg"), jpeg) << true;
        // A picture is decoded only as the type its address names, so JPEG bytes named PNG show
        // nothing.
        QTest::newRow("JPEG picture named a PNG one")
            << dataUrl(QStringLiteral("image/png"), jpeg) << false;
        // One red pixel, shown 20 x 20.
        const QByteArray gif =
            QByteArray::fromBase64("R0lGODlhAQABAIAAAP8AAAAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==");
        // The appended text closes the src attribute within pictures()'s img tag and sets a size
        // of 20 x 20. The one pixel thus covers 400 pixels when shown.
        QTest::newRow("GIF picture") << dataUrl(QStringLiteral("image/gif"), gif) +
                                            QStringLiteral("\" width=\"20\" height=\"20")
                                     << true;
        QTest::newRow("GIF picture named a PNG one")
            << dataUrl(QStringLiteral("image/png"), gif) +
                   QStringLiteral("\" width=\"20\" height=\"20")
            << false;
        // PNG bytes named a GIF are refused as well.
        QTest::newRow("PNG picture named a GIF one")
            << pngDataUrl(redPicture(20, 20, false))
                   .replace(QStringLiteral("image/png"), QStringLiteral("image/gif"))
            << false;
    }

    void pictures()
    {
        QFETCH(QString, source);
        QFETCH(bool, shown);
        // Decodes the payload after the first comma, so each row's byte claims can be checked.
        const QByteArray payload =
            QByteArray::fromBase64(source.mid(source.indexOf(QLatin1Char(',')) + 1).toLatin1());
        // The rows mean what they say about the bytes.
        if (QLatin1String(QTest::currentDataTag()) ==
            QLatin1String("noisy data picture within the bytes"))
            QVERIFY(payload.size() > 100 * 1024 && payload.size() <= maxMessageImageBytes);
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("data picture over the bytes"))
            QVERIFY(payload.size() > maxMessageImageBytes);
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("data picture too large"))
            QVERIFY(payload.size() < maxMessageImageBytes);
        // -1 fails both branches if the steps never ran.
        int red = -1;
        QVERIFY(showAndInspect(QStringLiteral("<p><img src=\"%1\"></p>").arg(source),
                               [&](AnonForm *form) { red = shownRedPixels(browser(form)); }));
        // At least 400 red pixels means a picture of at least 20 x 20 was drawn; refused ones draw
        // none.
        if (shown)
            QVERIFY2(red >= 400, qPrintable(QString::number(red)));
        else
            QCOMPARE(red, 0);
    }

    // What reaches the decoder: only a picture of the type its address names,
    // each payload once, and a message's pictures within their bounds as a
    // whole, counted on the memory the decoder takes.
    void pictureDecodes_data()
    {
        QTest::addColumn<QString>("html");
        // One "WxH" per expected decode, in the order the decoder receives them.
        QTest::addColumn<QStringList>("decoded");
        // A 3000 x 3000 PNG behind an icon entry that says 16 x 16. Under each of the three
        // namings, nothing reaches libpng.
        const QByteArray icon = iconAround(pngBytes(solidPicture(3000, 0)));
        QTest::newRow("icon around a large picture, named a picture")
            << QStringLiteral("<img src=\"") + dataUrl(QStringLiteral("image/png"), icon) +
                   QStringLiteral("\">")
            << QStringList();
        QTest::newRow("icon around a large picture, named an icon")
            << QStringLiteral("<img src=\"") + dataUrl(QStringLiteral("image/x-icon"), icon) +
                   QStringLiteral("\">")
            << QStringList();
        QTest::newRow("icon around a large picture, of a picture's parameters")
            << QStringLiteral("<img src=\"") +
                   dataUrl(QStringLiteral("image/vnd.microsoft.icon;charset=x"), icon) +
                   QStringLiteral("\">")
            << QStringList();

        // Six addresses differing only in their fragment carry one payload, so it is decoded once.
        const QByteArray small = pngBytes(solidPicture(20, 0));
        QString sixAddresses;
        for (int i = 0; i < 6; ++i)
            sixAddresses += QStringLiteral("<img src=\"%1#%2\">")
                                .arg(dataUrl(QStringLiteral("image/png"), small))
                                .arg(i);
        QTest::newRow("one picture at six addresses")
            << sixAddresses << QStringList{QStringLiteral("20x20")};
        // Base64 and percent-encoding give the same bytes, so one decode serves both pictures.
        QTest::newRow("one picture in two encodings")
            << QStringLiteral("<img src=\"") + dataUrl(QStringLiteral("image/png"), small) +
                   QStringLiteral("\"><img src=\"data:image/png,") +
                   QString::fromLatin1(small.toPercentEncoding()) + QStringLiteral("\">")
            << QStringList{QStringLiteral("20x20")};
        // PNG bytes named a JPEG never reach the PNG decoder.
        QTest::newRow("a picture named a JPEG one")
            << QStringLiteral("<img src=\"") + dataUrl(QStringLiteral("image/jpeg"), small) +
                   QStringLiteral("\">")
            << QStringList();

        QString nine;
        // Nine different payloads. Only maxMessageImageDecodes of them, eight by the row's name,
        // are decoded.
        for (int n = 0; n < 9; ++n)
            nine += QStringLiteral("<img src=\"") +
                    dataUrl(QStringLiteral("image/png"), pngBytes(solidPicture(20, n))) +
                    QStringLiteral("\">");
        QStringList eight;
        for (int n = 0; n < maxMessageImageDecodes; ++n)
            eight << QStringLiteral("20x20");
        QTest::newRow("nine pictures") << nine << eight;

        QString threeLarge;
        for (int n = 0; n < 3; ++n)
            threeLarge += QStringLiteral("<img width=\"20\" height=\"20\" src=\"") +
                          dataUrl(QStringLiteral("image/png"), pngBytes(solidPicture(2048, n))) +
                          QStringLiteral("\">");
        // Three 2048 x 2048 pictures: the memory bound lets only two be decoded.
        QTest::newRow("three of the largest pictures")
            << threeLarge << QStringList{QStringLiteral("2048x2048"), QStringLiteral("2048x2048")};

        // 1449 x 1449 at 8 bytes a pixel is over half the memory bound, at 4 under.
        QString wide;
        // Two 1449 x 1449 pictures at 4 bytes a pixel, both decoded.
        QString narrow;
        for (int n = 0; n < 2; ++n) {
            wide += QStringLiteral("<img width=\"20\" height=\"20\" src=\"") +
                    dataUrl(QStringLiteral("image/png"),
                            pngBytes(solidPicture(1449, n, QImage::Format_RGBA64))) +
                    QStringLiteral("\">");
            narrow += QStringLiteral("<img width=\"20\" height=\"20\" src=\"") +
                      dataUrl(QStringLiteral("image/png"), pngBytes(solidPicture(1449, n))) +
                      QStringLiteral("\">");
        }
        QTest::newRow("two pictures of 16-bit channels")
            << wide << QStringList{QStringLiteral("1449x1449")};
        QTest::newRow("two pictures of 8-bit channels")
            << narrow << QStringList{QStringLiteral("1449x1449"), QStringLiteral("1449x1449")};
    }

    void pictureDecodes()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, decoded);
        if (QLatin1String(QTest::currentDataTag()) ==
            QLatin1String("two pictures of 16-bit channels")) {
            // The row means what it says: Qt writes and reads these at 16 bits.
            QByteArray bytes = pngBytes(solidPicture(1449, 0, QImage::Format_RGBA64));
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer, "png");
            QCOMPARE(reader.imageFormat(), QImage::Format_RGBA64);
            // 2 x 1449 x 1449 x 8 = 33,593,616 is over the bound; 2 x 1449 x 1449 x 4 = 16,796,808
            // is within it.
            QVERIFY(2 * 1449 * 1449 * 8 > maxMessageImagesMemory);
            QVERIFY(2 * 1449 * 1449 * 4 <= maxMessageImagesMemory);
        }
        // Cleared just before showing, so only this message's decodes are listed.
        sDecodedSizes.clear();
        // Grabbing paints the message, so pictures loaded only for drawing are decoded too.
        QVERIFY(showAndInspect(html + QStringLiteral("<p>Текст</p>"),
                               [](AnonForm *form) { browser(form)->viewport()->grab(); }));
        QCOMPARE(sDecodedSizes, decoded);
    }

    // The picture of the built-in update message is a data: picture: shown.
    void builtInUpdatePicture()
    {
        const QString html = QString::fromUtf8(QByteArray::fromBase64(
            configroad::builtInObject().value(QStringLiteral("verMsg")).toString().toLatin1()));
        // Takes the first PNG data address in the built-in message's markup.
        const QRegularExpressionMatch source =
            QRegularExpression(QStringLiteral("src=\"(data:image/png;base64,[^\"]+)\""))
                .match(html);
        QVERIFY(source.hasMatch());
        QSize shown;
        QVERIFY(showAndInspect(html, [&](AnonForm *form) {
            // Asks the browser's document for the resource at that address: the picture it
            // actually loaded for the message.
            const QVariant picture = browser(form)->document()->resource(
                QTextDocument::ImageResource, QUrl(source.captured(1)));
            shown = picture.value<QImage>().size();
        }));
        // A null image would give an invalid size, so a picture that was not loaded fails here.
        QCOMPARE(shown, QSize(72, 72));
    }

    void bundlePictures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("resource path") << ":/img/Logo.png";
        QTest::newRow("resource address") << "qrc:/img/Logo.png";
    }

    void bundlePictures()
    {
        QFETCH(QString, source);
        const QSize logo = QImage(QStringLiteral(":/img/Logo.png")).size();
        // The logo must be large enough that a document at least its size cannot come from a small
        // placeholder.
        QVERIFY(logo.width() > 40 && logo.height() > 20);
        QVERIFY(showAndInspect(QStringLiteral("<img src=\"%1\">").arg(source), [](AnonForm *) {}));
        // Laid out at its own size.
        const QSize document = reportedDocumentSize();
        // Shown at its own size: the document is at least as large as the logo.
        QVERIFY2(document.width() >= logo.width() && document.height() >= logo.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(document.width()).arg(document.height())));
    }

private:
    // Receives the system handlers' addresses for the whole run. cleanupTestCase unsets them
    // before this member is destroyed.
    SystemOpener mSystem;
};

// Creates the application object and runs every test slot of TestAnonForm, rows included.
QTEST_MAIN(TestAnonForm)
#include "test_anonform.moc"
