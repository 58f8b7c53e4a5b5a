// The message sanitizer: what it keeps of an allowlisted message, written
// back canonically; hostile messages of every known road past the earlier
// gates, each now refused or kept harmless; and the bounds on the kept tree.
#include "resources/initresources.h"
#include "widgets/messagedocument.h"
#include "widgets/messagehtml.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <memory>

namespace {

// Concatenates block times times, so zero or a negative count gives an empty string. For example,
// repeated("<span>", 3) gives three unclosed spans. The rows use it for deep nesting and for long
// runs of elements and attributes.
QString repeated(const QString &block, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += block;
    return text;
}

// The QBuffer writes straight into bytes, so the array holds the whole PNG file once save returns.
// If save fails, the array comes back empty.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// mediaType is pasted in unescaped, before the ";base64," part. A caller can therefore put
// parameters or entities into the address itself, as pictureAddressEscapedOnce does with
// "image/png;x=a&amp;b".
QString dataUrl(const char *mediaType, const QByteArray &bytes)
{
    return QStringLiteral("data:") + QLatin1String(mediaType) + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

// A 1-bit picture of side x side: a few hundred bytes for millions of pixels.
QString monoPicture(int side)
{
    // fill(0) gives every pixel the same index, so the PNG is one flat colour. That is what keeps
    // the data address short at any side.
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0);
    return dataUrl("image/png", pngBytes(image));
}

// A progressive JPEG's start: a frame of 16 x 16, then scans of one byte of
// coded data each. It need not decode: its scans are counted first.
QByteArray jpegOfScans(int scans)
{
    // The bytes are built by hand rather than by a writer so that the number of scans is exact.
    // There is a 2-byte start, a 13-byte frame header, scans copies of one 11-byte scan segment,
    // and a 2-byte end.
    QByteArray bytes("\xff\xd8", 2);
    bytes += QByteArray("\xff\xc2\x00\x0b\x08\x00\x10\x00\x10\x01\x01\x11\x00", 13);
    // Each pass appends an identical 11-byte segment. jpegScans expects jpegScanCount to report
    // exactly this many for small counts.
    for (int i = 0; i < scans; ++i)
        bytes += QByteArray("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\x2a", 11);
    bytes += QByteArray("\xff\xd9", 2);
    return bytes;
}

// A progressive JPEG of Qt's writer whose scans are all repeated 400 times:
// thousands of scans that the decoder still reads to a picture.
QByteArray progressiveJpegOfManyScans()
{
    // A solid 64 x 64 picture is written once by Qt's own writer with progressive scans on. Its
    // scan section is then cut out and replayed, so the result stays decodable.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    // firstScan is the offset of the first "\xff\xda". left(firstScan) keeps the headers before
    // it, and mid takes everything from there up to the last "\xff\xd9". That trailer is left out
    // here and appended once at the end.
    const int firstScan = bytes.indexOf("\xff\xda");
    const QByteArray scans = bytes.mid(firstScan, bytes.lastIndexOf("\xff\xd9") - firstScan);
    QByteArray many = bytes.left(firstScan);
    // 400 copies of a section that already holds several scans. hostile_data checks that the
    // result still decodes and that jpegScanCount, with a limit of 100000, counts over 2000 scans.
    for (int i = 0; i < 400; ++i)
        many += scans;
    return many + QByteArray("\xff\xd9", 2);
}

// Produces one span per size from first to first + count - 1, each followed by a space. For
// example, spanSizes(8, 3, "a") gives spans of 8px, 9px and 10px holding "a".
QString spanSizes(int first, int count, const QString &text)
{
    QString html;
    for (int n = first; n < first + count; ++n)
        html += QStringLiteral("<span style=\"font-size:%1px\">%2</span> ").arg(n).arg(text);
    return html;
}

// Spans of the given font sizes, each also in every one of the styles.
QString spanFonts(int first, int count, const QStringList &styles)
{
    // The outer loop runs over sizes and the inner one over styles, so each size yields
    // styles.size() spans. 16 sizes with two styles give 32 size-and-style pairs. An empty style
    // leaves a trailing "; " inside the attribute.
    QString html;
    for (int n = first; n < first + count; ++n)
        for (const QString &style : styles)
            html +=
                QStringLiteral("<span style=\"font-size:%1px; %2\">a</span> ").arg(n).arg(style);
    return html;
}

// Attributes a0 to a<count - 1>, each with the value written.
QString attributes(int count, const QString &value)
{
    // For example, attributes(2, "=1") gives " a0=1 a1=1". An empty value gives bare names such as
    // " a0 a1".
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" a%1").arg(i) + value;
    return text;
}

// Walks every fragment of every block and stops at the first whose foreground is exactly Qt::red.
// It reads the built document's formats, not the kept text, so colour applied from a dropped style
// sheet would still be caught.
bool showsRed(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().foreground().color() == QColor(Qt::red))
                return true;
    return false;
}

// Holds the three outputs of one MessageDocument::fromHtml call. measure and kept are filled
// through pointers. document is null when the message is refused, which hostile checks against the
// check name.
struct Sanitized
{
    MessageHtmlMeasure measure;
    QString kept;
    std::unique_ptr<MessageDocument> document;
};

// The addresses of result's own fields are passed, and the struct is returned by value, which
// moves the unique_ptr out with it.
Sanitized sanitized(const QString &html)
{
    Sanitized result;
    result.document = MessageDocument::fromHtml(html, QFont(), &result.measure, &result.kept);
    return result;
}

} // namespace

class TestMessageHtml : public QObject
{
    Q_OBJECT

private slots:
    // The rows read ":/img/Logo.png" from the resources, so these must be registered before the
    // data functions run. The comparison requires initResources to report 1.
    void initTestCase() { QCOMPARE(initResources(), 1); }

    // Markup within the allowlist keeps its meaning; anything else goes, and
    // numbers are clamped. The kept markup reads back as itself.
    void kept_data()
    {
        // html is the input. kept is the expected output without the body wrapper; kept() adds the
        // wrapper unless the expected text already starts with <body.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("kept");
        QTest::newRow("paragraph")
            << QStringLiteral("<p>Текст</p>") << QStringLiteral("<p>Текст</p>");
        QTest::newRow("classes, ids and handlers")
            << QStringLiteral("<p class=\"x\" id=\"y\" onclick=\"z()\">a</p>")
            << QStringLiteral("<p>a</p>");
        QTest::newRow("escaped text") << QStringLiteral("<p>a &amp; b &lt; c &gt; \"d\"</p>")
                                      << QStringLiteral("<p>a &amp; b &lt; c &gt; \"d\"</p>");
        QTest::newRow("script and style with their content")
            << QStringLiteral("<p><script>alert(1)</script><style>p{}</style>a</p>")
            << QStringLiteral("<p>a</p>");
        QTest::newRow("unknown elements unwrapped")
            << QStringLiteral("<p><blink><marquee>a</marquee></blink></p>")
            << QStringLiteral("<p>a</p>");
        QTest::newRow("web link")
            << QStringLiteral("<p><a href=\"https://korvelia.example/\">a</a></p>")
            << QStringLiteral("<p><a href=\"https://korvelia.example/\">a</a></p>");
        QTest::newRow("mail and place links")
            << QStringLiteral("<p><a href=\"mailto:a@korvelia.example\">a</a><a name=\"end\" "
                              "href=\"#end\">b</a></p>")
            << QStringLiteral("<p><a href=\"mailto:a@korvelia.example\">a</a><a name=\"end\" "
                              "href=\"#end\">b</a></p>");
        // The attach parameter costs the link its whole href, but the anchor element and its text
        // stay.
        QTest::newRow("mail link naming a file to attach")
            << QStringLiteral(
                   "<p><a href=\"mailto:a@korvelia.example?attach=/etc/passwd\">a</a></p>")
            << QStringLiteral("<p><a>a</a></p>");
        QTest::newRow("other links")
            << QStringLiteral("<p><a href=\"javascript:alert(1)\">a</a><a href=\"file:///etc/"
                              "passwd\">b</a><a href=\"smb://host/x\">c</a></p>")
            << QStringLiteral("<p><a>a</a><a>b</a><a>c</a></p>");
        // size "+1" is written back as "4", and "99" is clamped to "7". The face containing ";"
        // and the colour containing "url(" are dropped entirely, not repaired.
        QTest::newRow("font")
            << QStringLiteral("<p><font size=\"+1\" face=\"Verdana\" color=\"#c00000\">a</font>"
                              "<font size=\"99\" face=\"x;y\" color=\"url(x)\">b</font></p>")
            << QStringLiteral("<p><font size=\"4\" face=\"Verdana\" color=\"#c00000\">a</font>"
                              "<font size=\"7\">b</font></p>");
        // Each number is pulled into its range: width 99999 to 2048, border 100 to 16, cellpadding
        // 77 to 16, colspan 99 to 32, and rowspan 0 up to 1. The percentage height is kept as
        // written.
        QTest::newRow("clamped numbers")
            << QStringLiteral("<table width=\"99999\" border=\"100\" cellpadding=\"77\"><tr><td "
                              "colspan=\"99\" rowspan=\"0\" height=\"50%\">a</td></tr></table>")
            << QStringLiteral("<table width=\"2048\" border=\"16\" cellpadding=\"16\"><tr><td "
                              "colspan=\"32\" rowspan=\"1\" height=\"50%\">a</td></tr></table>");
        // font-size 200px becomes 48px and padding 999px becomes 40px. The negative margin, the
        // background with url(), and position are dropped. The kept properties are written back
        // with a trailing ";".
        QTest::newRow("inline style")
            << QStringLiteral("<p style=\"font-size:200px; margin-left:-5px; padding:999px; "
                              "color:red; background:url(x); position:absolute; "
                              "font-family:'Tahoma'; font-weight:600\">a</p>")
            << QStringLiteral("<p style=\"font-size:48px; padding:40px; color:red; "
                              "font-family:'Tahoma'; font-weight:600;\">a</p>");
        // Background pictures are dropped whether given by attribute or by style. A body left with
        // no attributes is not written back at all.
        QTest::newRow("background everywhere")
            << QStringLiteral("<body background=\"x.png\"><table background=\"x.png\"><tr><td "
                              "style=\"background-image:url(x.png)\">a</td></tr></table></body>")
            << QStringLiteral("<table><tr><td>a</td></tr></table>");
        // head, title and link vanish. body survives only because it carries a style, which is
        // normalised to "font-size:9pt;".
        QTest::newRow("body style")
            << QStringLiteral("<html><head><title>T</title><link rel=\"stylesheet\" href=\"x\">"
                              "</head><body style=\"font-size:9pt\"><p>a</p></body></html>")
            << QStringLiteral("<body style=\"font-size:9pt;\"><p>a</p></body>");
        // Blanks inside the body are kept verbatim, while those before and after it, and the meta
        // element, go.
        QTest::newRow("blanks around the body")
            << QStringLiteral("<html>\n<head>\n<meta charset=\"utf-8\" />\n</head>\n<body "
                              "style=\"font-size:9pt\">\n<b>a</b> <i>b</i>\n</body>\n</html>\n")
            << QStringLiteral("<body style=\"font-size:9pt;\">\n<b>a</b> <i>b</i>\n</body>");
        // Cells, rows and list items outside their proper parents are unwrapped to their text. The
        // li inside ul stays.
        QTest::newRow("cells, rows and items out of place")
            << QStringLiteral("<div><td>a</td><tr>b</tr><li>c</li></div><ul><li>d</li></ul>")
            << QStringLiteral("<div>abc</div><ul><li>d</li></ul>");
        // Inside a table, a p before the first row and a b between a row and its cell are
        // unwrapped to their text.
        QTest::newRow("elements in a table out of place")
            << QStringLiteral("<table><p>a</p><tr><b>b</b><td>c</td></tr></table>")
            << QStringLiteral("<table>a<tr>b<td>c</td></tr></table>");
        // Every picture not from this program's resources or a data address goes. That includes
        // ":/img/../", which climbs out of the picture folder, and the whole p still keeps its
        // text.
        QTest::newRow("pictures of other places")
            << QStringLiteral("<p>a<img src=\"file:///etc/passwd\"><img src=\"/dev/zero\">"
                              "<img src=\"http://korvelia.example/x.png\"><img src=\":/img/../"
                              "config2.json\"></p>")
            << QStringLiteral("<p>a</p>");
        // The logo's real size is read from the resource, so the expected markup follows the
        // picture rather than a fixed number.
        const QSize logo = QImage(QStringLiteral(":/img/Logo.png")).size();
        // The qrc: form is rewritten to the ":" form, the picture's own width and height are
        // added, and the element is self-closed.
        QTest::newRow("own picture, sized from the picture")
            << QStringLiteral("<p><img src=\"qrc:/img/Logo.png\"></p>")
            << QStringLiteral("<p><img src=\":/img/Logo.png\" width=\"%1\" height=\"%2\" /></p>")
                   .arg(logo.width())
                   .arg(logo.height());
        // With only a width, the height is scaled by the same factor. Twice the logo's width gives
        // twice its height.
        QTest::newRow("own picture, height from the width")
            << QStringLiteral("<p><img src=\":/img/Logo.png\" width=\"%1\"></p>")
                   .arg(logo.width() * 2)
            << QStringLiteral("<p><img src=\":/img/Logo.png\" width=\"%1\" height=\"%2\" /></p>")
                   .arg(logo.width() * 2)
                   .arg(logo.height() * 2);
        // The hr is moved out of the p to follow it, both void elements are closed with " />", and
        // the unquoted 50% gains quotes.
        QTest::newRow("void elements closed")
            << QStringLiteral("<p>a<br>b<hr width=50%></p>")
            << QStringLiteral("<p>a<br />b</p><hr width=\"50%\" />");
    }

    // Each row must fit. Its output must equal the expected body, and sanitizing that output again
    // must give it back unchanged, so the written form is a fixed point.
    void kept()
    {
        QFETCH(QString, html);
        QFETCH(QString, kept);
        const Sanitized first = sanitized(html);
        QCOMPARE(QString::fromLatin1(messageCheckName(first.measure.check)),
                 QStringLiteral("fits"));
        const QString body = kept.startsWith(QLatin1String("<body"))
                                 ? kept
                                 : QStringLiteral("<body>") + kept + QStringLiteral("</body>");
        QCOMPARE(first.kept, body);
        // The second pass reads the kept markup as new input. Any escaping or attribute order that
        // did not round-trip would show up here.
        QCOMPARE(sanitized(first.kept).kept, body);
    }

    // A picture's address is escaped once, so that its markup reads back as
    // itself and the picture is decoded from the address it came with.
    void pictureAddressEscapedOnce()
    {
        // A 4 x 4 red picture. The media type carries a literal "&amp;", so the address as written
        // in the markup holds an entity.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString source = dataUrl("image/png;x=a&amp;b", pngBytes(image));
        const Sanitized first =
            sanitized(QStringLiteral("<p><img src=\"") + source + QStringLiteral("\"></p>"));
        // After one pass the entity is still "&amp;" once. It was neither left as a bare "&" nor
        // escaped again to "&amp;amp;".
        QVERIFY2(first.kept.contains(QLatin1String("<img src=\"data:image/png;x=a&amp;b;base64,")),
                 qPrintable(first.kept.left(200)));
        QCOMPARE(sanitized(first.kept).kept, first.kept);
    }

    // Every known road past the earlier gates: refused, or kept harmless.
    void hostile_data()
    {
        // check is the expected name from messageCheckName. never lists texts that must not
        // appear, case-insensitively, in the kept markup, and holds is one text that must. Both
        // are empty for refused rows.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("check");
        // Texts the kept markup must not hold, and one it must.
        QTest::addColumn<QStringList>("never");
        QTest::addColumn<QString>("holds");

        // A descendant selector makes styling depend on the ancestor chain. 1995 open spans are
        // refused as nested too deep, while 30 spans below fit.
        const QString sheetNest = QStringLiteral("<style>q span{color:red}</style>");
        QTest::newRow("descendant selector over 1995 nested spans")
            << sheetNest + repeated(QStringLiteral("<span>"), 1995) + QStringLiteral("Глубоко")
            << QStringLiteral("nested too deep") << QStringList() << QString();
        // The style element and its colour are stripped. Because holds has no "#ff0000", hostile
        // also requires that no fragment of the document is red.
        QTest::newRow("descendant selector over 30 nested spans")
            << QStringLiteral("<style>span span{color:red}</style>") +
                   repeated(QStringLiteral("<span>"), 30) + QStringLiteral("Глубоко")
            << QStringLiteral("fits") << QStringList{QStringLiteral("style"), QStringLiteral("red")}
            << QStringLiteral("Глубоко");
        // Each data address built from this is a few hundred bytes, yet it decodes to 2048 x 2048
        // pixels. It is reused by every picture row below.
        const QString large = monoPicture(2048);
        // The same heavy picture is named once in a sheet and would paint under 400 spans. The
        // sheet goes and the spans stay.
        QTest::newRow("background picture by style sheet")
            << QStringLiteral("<style>span{background-image:url(") + large +
                   QStringLiteral(")}</style>") + repeated(QStringLiteral("<span>x</span>"), 400)
            << QStringLiteral("fits")
            << QStringList{QStringLiteral("style"), QStringLiteral("url("), QStringLiteral("data:")}
            << QStringLiteral("<span>x</span>");
        QTest::newRow("background picture by attribute")
            << QStringLiteral("<table background=\"") + large +
                   QStringLiteral("\"><tr><td background=\"") + large +
                   QStringLiteral("\">x</td></tr></table>")
            << QStringLiteral("fits")
            << QStringList{QStringLiteral("background"), QStringLiteral("data:")}
            << QStringLiteral("<td>x</td>");
        // The background-image declaration is removed but the colour is kept. This is the only row
        // whose holds contains "#ff0000", so here the document must show red.
        QTest::newRow("background picture by inline style")
            << repeated(QStringLiteral("<span style=\"background-image: url(") + large +
                            QStringLiteral("); color:#ff0000\">x</span>"),
                        400)
            << QStringLiteral("fits")
            << QStringList{QStringLiteral("background"), QStringLiteral("url("),
                           QStringLiteral("data:")}
            << QStringLiteral("<span style=\"color:#ff0000;\">x</span>");
        // Sixty-four undimensioned pictures of 2048 x 2048 are refused. The two in the next row
        // fit and get their decoded size written in.
        QTest::newRow("64 pictures of 2048 x 2048 without sizes")
            << repeated(QStringLiteral("<img src=\"") + large + QStringLiteral("\">"), 64)
            << QStringLiteral("pictures too large") << QStringList() << QString();
        QTest::newRow("2 pictures of 2048 x 2048 without sizes")
            << repeated(QStringLiteral("<img src=\"") + large + QStringLiteral("\">"), 2)
            << QStringLiteral("fits") << QStringList()
            << QStringLiteral("\" width=\"2048\" height=\"2048\" />");
        // The bytes are checked to decode and to exceed 2000 scans before the row relies on them.
        // Otherwise a change in the JPEG writer could make the row pass for the wrong reason.
        const QByteArray manyScans = progressiveJpegOfManyScans();
        QVERIFY(!QImage::fromData(manyScans, "jpeg").isNull());
        QVERIFY(jpegScanCount(manyScans, 100000) > 2000);
        // The message fits, but the picture with too many scans is dropped, leaving only its text.
        QTest::newRow("progressive JPEG of thousands of scans")
            << QStringLiteral("<p>x<img src=\"") + dataUrl("image/jpeg", manyScans) +
                   QStringLiteral("\"></p>")
            << QStringLiteral("fits") << QStringList{QStringLiteral("<img")}
            << QStringLiteral("<p>x</p>");
        const QString han = QStringLiteral("\u9F98\u9F8D\u9F96\u9F97\u9F95\u9F93\u9F92");
        // Sizes run from 1500px to 2499px and all clamp to 48px, so they collapse to one font and
        // the message fits. Neither the first nor the last original size may appear.
        QTest::newRow("1000 font sizes over Han characters")
            << spanSizes(1500, 1000, han) << QStringLiteral("fits")
            << QStringList{QStringLiteral("1500px"), QStringLiteral("2499px")}
            << QStringLiteral("<span style=\"font-size:48px;\">") + han + QStringLiteral("</span>");
        // Sizes 8px to 47px are all below the 48px clamp, so forty distinct sizes stay distinct
        // and are refused. Thirty-one sizes, 8px to 38px, fit.
        QTest::newRow("40 font sizes")
            << spanSizes(8, 40, QStringLiteral("a")) << QStringLiteral("too many fonts")
            << QStringList() << QString();
        QTest::newRow("31 font sizes")
            << spanSizes(8, 31, QStringLiteral("a")) << QStringLiteral("fits") << QStringList()
            << QStringLiteral("<span style=\"font-size:38px;\">a</span>");
        // Sixteen sizes times two styles make 32 pairs, more than the 31 sizes that fit, and the
        // row is refused. So each style variant is counted as a separate font.
        QTest::newRow("16 font sizes, italic and oblique")
            << spanFonts(
                   8, 16,
                   {QStringLiteral("font-style:italic"), QStringLiteral("font-style:oblique")})
            << QStringLiteral("too many fonts") << QStringList() << QString();
        // Superscript counts as a variant as italic does, even though the plain spans carry no
        // style at all.
        QTest::newRow("16 font sizes, plain and superscript")
            << spanFonts(8, 16, {QString(), QStringLiteral("vertical-align:super")})
            << QStringLiteral("too many fonts") << QStringList() << QString();
        // 20000 valued attributes on one element are refused before any tree is kept.
        QTest::newRow("too many attributes")
            << QStringLiteral("<p") + attributes(20000, QStringLiteral("=1")) +
                   QStringLiteral(">x</p>")
            << QStringLiteral("too many attributes") << QStringList() << QString();
        // Forty bare attribute names are enough to be refused, so names without values count too.
        QTest::newRow("attributes without values")
            << QStringLiteral("<p") + attributes(40, QString()) + QStringLiteral(">x</p>")
            << QStringLiteral("too many attributes") << QStringList() << QString();
        // A quote where the parser reads none, then values holding '>'.
        const QString hidden = QStringLiteral("<p") + attributes(40, QStringLiteral("=\">\"")) +
                               QStringLiteral(">x</p>");
        // The comment holds a quote the parser ignores. A scan that tracked that quote would take
        // the following 40 attributes as text inside a value and miss them.
        QTest::newRow("attributes after a quote in a comment")
            << QStringLiteral("<!-- x=\" -->") + hidden << QStringLiteral("too many attributes")
            << QStringList() << QString();
        // Here the ignored quote sits inside an end tag.
        QTest::newRow("attributes after a quote in an end tag")
            << QStringLiteral("</b x=\">") + hidden << QStringLiteral("too many attributes")
            << QStringList() << QString();
        // Here the ignored quote sits in text after a lone "<", which the parser does not treat as
        // a tag.
        QTest::newRow("attributes after a quote in text")
            << QStringLiteral("1 < 2 x=\"") + hidden << QStringLiteral("too many attributes")
            << QStringList() << QString();
        // Here the ignored quote sits inside script content, which is read up to "</script>".
        QTest::newRow("attributes after a quote in a script")
            << QStringLiteral("<script>a<b x=\"</script>") + hidden
            << QStringLiteral("too many attributes") << QStringList() << QString();
        // Each stray end tag is looked for through every open element.
        QTest::newRow("stray end tags over 300 open unknown elements")
            << repeated(QStringLiteral("<blink>"), 300) + QStringLiteral("x") +
                   repeated(QStringLiteral("</i>"), 10)
            << QStringLiteral("nested too deep") << QStringList() << QString();
        // The quote inside the unquoted value x" opens no string, so the 40 attributes that follow
        // are still counted and the row is refused.
        QTest::newRow("attributes hidden behind a stray quote")
            << QStringLiteral("<p a=x\"") + repeated(QStringLiteral(" a=1"), 40) +
                   QStringLiteral(">x</p>")
            << QStringLiteral("too many attributes") << QStringList() << QString();
        // Forty "a=1" pairs inside one quoted value are a single attribute, so the message fits
        // and the unknown title goes.
        QTest::newRow("quoted equals signs")
            << QStringLiteral("<p title=\"") + repeated(QStringLiteral("a=1 "), 40) +
                   QStringLiteral("\">x</p>")
            << QStringLiteral("fits") << QStringList{QStringLiteral("title")}
            << QStringLiteral("<p>x</p>");
    }

    // For every hostile row: the check name, whether a document exists, the forbidden and required
    // texts, and whether red shows.
    void hostile()
    {
        QFETCH(QString, html);
        QFETCH(QString, check);
        QFETCH(QStringList, never);
        QFETCH(QString, holds);
        const Sanitized result = sanitized(html);
        QCOMPARE(QString::fromLatin1(messageCheckName(result.measure.check)), check);
        // A document must exist exactly when the check is "fits". A refused message must never
        // produce a partial document.
        QCOMPARE(result.document != nullptr, check == QLatin1String("fits"));
        if (!result.document) {
            // A refused message keeps no markup at all.
            QVERIFY(result.kept.isEmpty());
            return;
        }
        // The search ignores case, so a kept "STYLE" or "Data:" would fail the row as well.
        for (const QString &text : never)
            QVERIFY2(!result.kept.contains(text, Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(result.kept.contains(holds), qPrintable(result.kept.left(400)));
        // Text is red only where the kept markup itself asks for it.
        QCOMPARE(showsRed(*result.document), holds.contains(QLatin1String("#ff0000")));
    }

    // Each picture is in the document as the pixmap it is drawn from, once
    // for all its addresses.
    void picturesAsPixmaps()
    {
        // One data address is used twice with different fragments, "#1" and "#2", so the two img
        // elements name different URLs for the same bytes.
        const QString source = monoPicture(64);
        const Sanitized result =
            sanitized(QStringLiteral("<p><img src=\"%1#1\"><img src=\"%1#2\"></p>").arg(source));
        QVERIFY(result.document);
        // Resources are looked up by the full URL, including the fragment, as written in each img.
        const QVariant first = result.document->resource(QTextDocument::ImageResource,
                                                         QUrl(source + QStringLiteral("#1")));
        const QVariant second = result.document->resource(QTextDocument::ImageResource,
                                                          QUrl(source + QStringLiteral("#2")));
        // The resource is stored as a QPixmap, not a QImage, so drawing needs no conversion.
        QCOMPARE(first.userType(), int(QMetaType::QPixmap));
        QCOMPARE(first.value<QPixmap>().size(), QSize(64, 64));
        // An equal cacheKey means both addresses share one pixmap rather than two decoded copies.
        QCOMPARE(first.value<QPixmap>().cacheKey(), second.value<QPixmap>().cacheKey());
    }

    // Counts scans in Qt-written and hand-built JPEGs, checking the cap and truncated input.
    void jpegScans()
    {
        // Qt's default JPEG writer produces a baseline file, which jpegScanCount must report as a
        // single scan.
        QByteArray baseline;
        QBuffer buffer(&baseline);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(&buffer, "JPEG"));
        QCOMPARE(jpegScanCount(baseline), 1);
        QCOMPARE(jpegScanCount(jpegOfScans(10)), 10);
        // Counting stops at maxMessageJpegScans + 1, which is enough to show the bound was passed
        // without reading all 13000 scans.
        QCOMPARE(jpegScanCount(jpegOfScans(13000)), maxMessageJpegScans + 1);
        // The 2-byte start and 13-byte frame header end at 15. Two 11-byte scans end at 37. Only 3
        // bytes of the third scan lie within 40, too few for it to be counted, so the result is 2.
        QCOMPARE(jpegScanCount(jpegOfScans(13000).left(40)), 2);
    }

    // The plain text of the parsed tree for a refused message: blocks end
    // lines, cells are apart, hidden content goes.
    void plainText_data()
    {
        // text is what messagePlainText must give for html. An empty text means nothing is shown.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // The heading, each table row, the list item and each side of the br end lines. The cells
        // of one row are joined by a space, as in "b c".
        QTest::newRow("blocks and cells")
            << QStringLiteral("<h1>A</h1><table><tr><td>b</td><td>c</td></tr><tr><td>d</td></tr>"
                              "</table><ul><li>e</li></ul>f<br>g")
            << QStringLiteral("A\nb c\nd\ne\nf\ng");
        // Too many attributes leave no text at all, not even the x inside.
        QTest::newRow("too many attributes")
            << QStringLiteral("<p") + repeated(QStringLiteral(" a=1"), 100) +
                   QStringLiteral(">x</p>")
            << QString();
        // Far deeper than the sanitizer's own bound, the innermost text is still recovered.
        QTest::newRow("nested past the parser's own depth")
            << repeated(QStringLiteral("<span>"), 100000) + QStringLiteral("Глубоко")
            << QStringLiteral("Глубоко");
        // A thousand stray end tags after a thousand open b elements still reach the text after
        // them, which comes out on its own line.
        QTest::newRow("stray end tags past the parsed depth")
            << QStringLiteral("Начало") + repeated(QStringLiteral("<b>"), 1000) +
                   repeated(QStringLiteral("</i>"), 1000) + QStringLiteral("Глубоко")
            << QStringLiteral("Начало\nГлубоко");
        // The markup is longer than maxMessageHtmlLength. Only the text before the bound, "a", is
        // kept; the second paragraph lies past it.
        QTest::newRow("longer than the markup bound")
            << QStringLiteral("<p>a</p>") + QString(maxMessageHtmlLength, QLatin1Char(' ')) +
                   QStringLiteral("<p>b</p>")
            << QStringLiteral("a");
    }

    void plainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        // messagePlainText works on the raw markup alone, without a MessageDocument.
        QCOMPARE(messagePlainText(html), text);
    }
};

// A GUI application object is needed because the rows build pixmaps, fonts and text documents.
QTEST_MAIN(TestMessageHtml)
#include "test_messagehtml.moc"
