// Writes the configuration document built into the client (resources/config2.json) from the
// provider's build settings (cmake/ProviderSettings.cmake), so that every host, address and
// contact in it comes from one place.
//
// To regenerate it after a change of a provider setting or of this file, from the top of the
// source tree:
//     cmake -S . -B build && cmake --build build --target korvel_configgen
//     build/tools/korvel_configgen resources/config2.json
// and commit the rewritten file together with the change: test_configgen fails whenever the
// committed document differs from what the generator writes.
//
// The document: a UTF-8 byte-order mark, lines ended by CR LF and indented with tabs, the root's
// keys in a fixed order (from "defApp" on each key's line begins with a tab and ", "), the two
// Remote Desktop templates as base64, and the update page as base64 broken by raw CR LF pairs
// so that no line of the file is longer than 4,096 bytes. The three icons of the update page are
// drawn here; the output is the same on every run.

#include "korvel_config.h"
#include "straightrgba.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QUrl>
#include <QVector>
#include <optional>

namespace {

constexpr int maxLineBytes = 4096;
const QByteArray crlf("\r\n");
const QByteArray bom("\xEF\xBB\xBF");
const QColor accent(0xef, 0x7f, 0x1a);
const QColor accentLight(0xf7, 0x9e, 0x4c);
const QColor dark(0x45, 0x43, 0x41);

// The orange of the bundle's pictures, lighter at the top of the box.
QBrush orange(qreal top, qreal bottom)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, accentLight);
    g.setColorAt(1, accent);
    return g;
}

// ---------------------------------------------------------------------------------------------
// The two Remote Desktop templates.

struct TemplateLine
{
    const char *key;
    std::optional<QByteArray> app;
    std::optional<QByteArray> rdp;
};

QVector<TemplateLine> templateLines()
{
    const QByteArray address = QByteArray(korvel_config::host1c) + ":9991";
    const std::optional<QByteArray> none;
    return {
        {"allow desktop composition:i:", "0", "0"},
        {"allow font smoothing:i:", "1", "0"},
        {"alternate shell:s:", "||1c", ""},
        {"audiocapturemode:i:", "1", "0"},
        {"audiomode:i:", "0", "0"},
        {"authentication level:i:", "2", "2"},
        {"autoreconnection enabled:i:", "1", "1"},
        {"bandwidthautodetect:i:", "1", "1"},
        {"bitmapcachepersistenable:i:", "1", "1"},
        {"compression:i:", "1", "1"},
        {"connection type:i:", "7", "2"},
        {"desktopheight:i:", none, "768"},
        {"desktopwidth:i:", none, "1366"},
        {"devicestoredirect:s:", "*", "*"},
        {"disable cursor setting:i:", "0", "0"},
        {"disable full window drag:i:", "1", "1"},
        {"disable menu anims:i:", "1", "1"},
        {"disable themes:i:", "0", "0"},
        {"disable wallpaper:i:", "0", "1"},
        {"displayconnectionbar:i:", "1", "1"},
        {"drivestoredirect:s:", "*", "*"},
        {"enableworkspacereconnect:i:", "0", "0"},
        {"full address:s:", address, address},
        {"gatewaybrokeringtype:i:", "0", none},
        {"gatewaycredentialssource:i:", "0", "4"},
        {"gatewayhostname:s:", "", ""},
        {"gatewayprofileusagemethod:i:", "1", "0"},
        {"gatewayusagemethod:i:", "0", "4"},
        {"kdcproxyname:s:", "", ""},
        {"keyboardhook:i:", "2", "2"},
        {"loadbalanceinfo:s:", "tsv://MS Terminal Services Plugin.1.1C", none},
        {"negotiate security layer:i:", "1", "1"},
        {"networkautodetect:i:", "1", "1"},
        {"prompt for credentials on client:i:", "1", none},
        {"prompt for credentials:i:", "0", "0"},
        {"promptcredentialonce:i:", "0", "1"},
        {"rdgiskdcproxy:i:", "0", "0"},
        {"redirectclipboard:i:", "1", "1"},
        {"redirectcomports:i:", "0", "1"},
        {"redirectdirectx:i:", none, "1"},
        {"redirectdrives:i:", "1", none},
        {"redirectposdevices:i:", "0", "0"},
        {"redirectprinters:i:", "1", "1"},
        {"redirectsmartcards:i:", "1", "1"},
        {"remoteapplicationcmdline:s:", "", none},
        {"remoteapplicationicon:s:", "", none},
        {"remoteapplicationmode:i:", "1", "0"},
        {"remoteapplicationname:s:", "1c", none},
        {"remoteapplicationprogram:s:", "||1c", none},
        {"screen mode id:i:", "2", "2"},
        {"server port:i:", "9991", none},
        {"session bpp:i:", "32", "16"},
        {"shell working directory:s:", "", ""},
        {"span monitors:i:", "1", none},
        {"use multimon:i:", "1", "0"},
        {"use redirection server name:i:", "1", "0"},
        {"username:s:", "", none},
        {"videoplaybackmode:i:", "1", "1"},
        {"winposstr:s:", "0,3,0,0,800,600", "0,3,-1150,6,-350,606"},
        {"workspace id:s:", address, none},
    };
}

// One template as a settings text: a line per key that it has, each ended by CR LF.
QByteArray templateText(std::optional<QByteArray> TemplateLine::*column)
{
    QByteArray text;
    for (const TemplateLine &line : templateLines()) {
        if (line.*column)
            text += line.key + *(line.*column) + crlf;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// The icons of the update page, drawn in a box of 48 units onto images of iconSize pixels and
// shown at 24 pixels, so that they stay sharp on screens of high density.

constexpr int iconSize = 72;

QByteArray pngDataUri(const QImage &image)
{
    const QImage out = toStraightRgba(image);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    out.save(&buffer, "PNG");
    return "data:image/png;base64," + buffer.data().toBase64();
}

QImage drawIcon(void (*draw)(QPainter &))
{
    QImage image(iconSize, iconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(iconSize / 48.0, iconSize / 48.0);
    draw(p);
    return image;
}

// An orange disc with a white arrow pointing down onto a bar.
void downloadIcon(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(orange(2, 46));
    p.drawEllipse(QRectF(2, 2, 44, 44));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(24, 11), QPointF(24, 29));
    p.drawPolyline(QVector<QPointF>{{15, 21}, {24, 30}, {33, 21}});
    p.drawLine(QPointF(14, 36), QPointF(34, 36));
}

// A page with a folded corner and lines of text.
void instructionIcon(QPainter &p)
{
    QPainterPath page;
    page.moveTo(9, 3);
    page.lineTo(30, 3);
    page.lineTo(40, 13);
    page.lineTo(40, 45);
    page.lineTo(9, 45);
    page.closeSubpath();
    QLinearGradient paper(9, 3, 40, 45);
    paper.setColorAt(0, Qt::white);
    paper.setColorAt(1, QColor(0xe4, 0xe2, 0xdf));
    p.setPen(QPen(dark, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paper);
    p.drawPath(page);
    p.setBrush(orange(3, 13));
    p.drawPolygon(QVector<QPointF>{{30, 3}, {30, 13}, {40, 13}});
    p.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
    for (int y = 21; y <= 37; y += 8)
        p.drawLine(QPointF(15, y), QPointF(34, y));
}

// A life buoy: a ring of alternating orange and white quarters.
void supportIcon(QPainter &p)
{
    const QRectF outer(3, 3, 42, 42);
    QPainterPath ring;
    ring.addEllipse(outer);
    ring.addEllipse(outer.adjusted(11, 11, -11, -11));
    p.setPen(Qt::NoPen);
    for (int quarter = 0; quarter < 4; ++quarter) {
        QPainterPath wedge;
        wedge.moveTo(outer.center());
        wedge.arcTo(outer, 45 + 90 * quarter, 90);
        wedge.closeSubpath();
        p.setBrush(quarter % 2 ? QBrush(Qt::white) : orange(3, 45));
        p.drawPath(ring.intersected(wedge));
    }
    p.setPen(QPen(dark, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(outer.adjusted(1, 1, -1, -1));
    p.drawEllipse(outer.adjusted(11, 11, -11, -11));
}

// ---------------------------------------------------------------------------------------------
// The update page.

QString siteUrl()
{
    return QString::fromUtf8(korvel_config::siteUrl);
}

QString sitePage(const char *path)
{
    return QUrl(siteUrl()).resolved(QUrl(QString::fromLatin1(path))).toString();
}

QString link(const QString &target, const QString &text)
{
    return QStringLiteral("<a href=\"%1\"><span style=\"color:#0057ae;\">%2</span></a>")
        .arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

QString pageRow(void (*icon)(QPainter &), const QString &caption, const QString &body)
{
    return QStringLiteral("<tr>\n<td style=\"vertical-align:middle; padding:4px;\">"
                          "<img src=\"%1\" width=\"24\" height=\"24\" /></td>\n"
                          "<td style=\"vertical-align:middle; padding:4px;\">"
                          "<p style=\"margin:0px;\">%2<br />%3</p></td>\n</tr>\n")
        .arg(QString::fromLatin1(pngDataUri(drawIcon(icon))), caption.toHtmlEscaped(), body);
}

QByteArray updatePage()
{
    const QString phone = QString::fromUtf8(korvel_config::supportPhone).toHtmlEscaped();
    const QString email = QString::fromUtf8(korvel_config::supportEmail);
    QString page = QStringLiteral(
        "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" "
        "/>\n"
        "</head>\n<body style=\"font-family:'Tahoma'; font-size:9pt; font-weight:400;\">\n"
        "<p align=\"center\" style=\"margin-top:8px; margin-bottom:12px; color:#ff8a00; "
        "font-family:'Tahoma'; font-size:12pt; font-weight:600;\">"
        "<span style=\"color:#000000;\">Требуется обновление программы</span></p>\n"
        "<table align=\"center\" border=\"0\" cellspacing=\"2\" cellpadding=\"0\">\n");
    page += pageRow(downloadIcon, QStringLiteral("Ссылка на скачивание новой версии:"),
                    link(siteUrl(), siteUrl()));
    page += pageRow(instructionIcon, QStringLiteral("Инструкция по обновлению программы:"),
                    link(siteUrl(), siteUrl()));
    page += pageRow(supportIcon, QStringLiteral("Техническая поддержка"),
                    QStringLiteral("тел. %1<br />%2")
                        .arg(phone, link(QStringLiteral("mailto:") + email, email)));
    page += QStringLiteral("</table>\n</body>\n</html>\n");
    return page.toUtf8();
}

// ---------------------------------------------------------------------------------------------
// The document.

QByteArray jsonString(const QString &text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += '\\' + QString(c).toUtf8();
        else if (c.unicode() < 0x20)
            out += QByteArray("\\u00") + QByteArray::number(c.unicode(), 16).rightJustified(2, '0');
        else
            out += QString(c).toUtf8();
    }
    return out + '"';
}

QByteArray jsonString(const char *utf8)
{
    return jsonString(QString::fromUtf8(utf8));
}

QByteArray stringList(const QStringList &values, const QByteArray &indent)
{
    QByteArray out;
    for (int i = 0; i < values.size(); ++i)
        out += indent + jsonString(values.at(i)) + (i + 1 < values.size() ? "," : "") + crlf;
    return out;
}

QStringList linkTitles()
{
    return {QStringLiteral("Информация об услуге"),
            QStringLiteral("Перейти к калькулятору стоимости услуг"),
            QStringLiteral("Скачать программу для удаленной поддержки")};
}

// The body of one shown group, from its "connType" to its closing "]".
QByteArray groupBody(const char *kind, const QString &name, const QStringList &urls)
{
    const QByteArray in = "\t\t\t";
    return in + "\"connType\": " + jsonString(kind) + "," + crlf + in +
           "\"name\": " + jsonString(name) + "," + crlf + in + "\"items\": [" + crlf +
           stringList(linkTitles(), in + '\t') + in + "]," + crlf + in + "\"urls\": [" + crlf +
           stringList(urls, in + '\t') + in + "]" + crlf;
}

QByteArray groups()
{
    const QString supportTool = QString::fromUtf8(korvel_config::supportToolUrl);
    return "\t\"groups\": [{" + crlf +
           groupBody("1c", QStringLiteral("Инструменты Аренда 1C"),
                     {sitePage("/index.php/services/1c_rent.html"),
                      sitePage("/index.php/prices/1c_rent_calc.html"), supportTool}) +
           "\t\t}, {" + crlf +
           groupBody("server", QStringLiteral("Инструменты Аренда сервера"),
                     {sitePage("/index.php/services/platform_as_a_service.html"),
                      sitePage("/index.php/prices/platform_as_a_service_calc.html"), supportTool}) +
           "\t\t}, {" + crlf + "\t\t\t\"connType\": \"prof\"," + crlf + "\t\t\t\"name\": \"\"," +
           crlf + "\t\t\t\"items\": []," + crlf + "\t\t\t\"urls\": []" + crlf + "\t\t}]" + crlf;
}

// The key's line of a base64 field, with a raw CR LF wherever the line reaches maxLineBytes.
QByteArray brokenField(const QByteArray &key, const QByteArray &base64)
{
    QByteArray out = "\t, \"" + key + "\": \"";
    int lineBytes = out.size();
    for (const char c : base64) {
        if (lineBytes + 1 + crlf.size() > maxLineBytes) {
            out += crlf;
            lineBytes = 0;
        }
        out += c;
        ++lineBytes;
    }
    if (lineBytes + 1 + crlf.size() > maxLineBytes)
        out += crlf;
    return out + "\"" + crlf;
}

QByteArray field(const QByteArray &key, const QByteArray &jsonValue)
{
    return "\t, \"" + key + "\": " + jsonValue + crlf;
}

QByteArray document()
{
    return bom + "{" + crlf + "\t\"urlSite\": " + jsonString(korvel_config::siteUrl) + "," + crlf +
           "\t\"urlPersona\": " + jsonString(korvel_config::personaUrl) + "," + crlf + groups() +
           field("defApp", '"' + templateText(&TemplateLine::app).toBase64() + '"') +
           field("defRdp", '"' + templateText(&TemplateLine::rdp).toBase64() + '"') +
           field("anon", "\"\"") + brokenField("verMsg", updatePage().toBase64()) +
           field("ver", jsonString(korvel_config::appVersion)) + "}";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        qWarning("usage: korvel_configgen <output file>");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document()) < 0 || !file.commit()) {
        qWarning("cannot write %s", qPrintable(path));
        return 1;
    }
    return 0;
}
