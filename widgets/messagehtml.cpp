#include "widgets/messagehtml.h"

#include "widgets/urlopener.h"

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <algorithm>
#include <cstring>
#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>

// The allowlist. Elements: p, br, span, div, b, i, u, font, a, img, table,
// tr, td, th, ul, ol, li, h1-h6, hr, center, and body for its style.
// Everything else is unwrapped (its text stays), but for script, style, head
// and title, which go with their content. A cell is kept only in a row, a row
// only in a table, a list item only in a list; anything else in a table or a
// row is unwrapped. Attributes: those of each element below, with values
// checked and numbers clamped; "style" only with the declarations of
// keptDeclaration(). Never class, id, background or url(.

namespace {

struct ElementRule
{
    const char *name;
    // Its attributes besides style, separated by blanks.
    const char *attributes;
    bool block;
};

const ElementRule elementRules[] = {
    {"p", "align", true},
    {"br", "", true},
    {"span", "", false},
    {"div", "align", true},
    {"b", "", false},
    {"i", "", false},
    {"u", "", false},
    {"font", "color size face", false},
    {"a", "href name", false},
    {"img", "src width height align border", false},
    {"table", "align border cellspacing cellpadding width height bgcolor", true},
    {"tr", "align valign bgcolor", true},
    {"td", "align valign width height colspan rowspan bgcolor", true},
    {"th", "align valign width height colspan rowspan bgcolor", true},
    {"ul", "type", true},
    {"ol", "type", true},
    {"li", "", true},
    {"h1", "align", true},
    {"h2", "align", true},
    {"h3", "align", true},
    {"h4", "align", true},
    {"h5", "align", true},
    {"h6", "align", true},
    {"hr", "width", true},
    {"center", "", true},
    {"body", "", true},
};

const ElementRule *ruleOf(const QString &name)
{
    for (const ElementRule &rule : elementRules)
        if (name == QLatin1String(rule.name))
            return &rule;
    return nullptr;
}

bool isVoid(const QString &name)
{
    return name == QLatin1String("br") || name == QLatin1String("hr") ||
           name == QLatin1String("img");
}

// Elements that go with everything inside them.
bool isHidden(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style") ||
           name == QLatin1String("head") || name == QLatin1String("title");
}

bool isCell(const QString &name)
{
    return name == QLatin1String("td") || name == QLatin1String("th");
}

bool isList(const QString &name)
{
    return name == QLatin1String("ul") || name == QLatin1String("ol");
}

// Whether an element may stand in the kept element parent.
bool fitsIn(const QString &name, const QString &parent)
{
    if (parent == QLatin1String("table"))
        return name == QLatin1String("tr");
    if (parent == QLatin1String("tr"))
        return isCell(name);
    if (isCell(name))
        return false;
    if (name == QLatin1String("tr"))
        return false;
    if (name == QLatin1String("li"))
        return isList(parent);
    if (name == QLatin1String("body"))
        return parent.isEmpty();
    return true;
}

// Only these end a run that the line breaking cannot cut elsewhere.
bool endsRun(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (!endsRun(c))
            return false;
    return true;
}

QString escaped(const QString &text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (attribute && c == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

QString utf8(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

QString attributeValue(const xmlAttr *attribute)
{
    QString value;
    for (const xmlNode *child = attribute->children; child; child = child->next)
        if (child->type == XML_TEXT_NODE)
            value += utf8(child->content);
    return value;
}

bool isAsciiWord(const QString &text, int maxLength, const char *extra)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || (u < 128 && std::strchr(extra, char(u)));
        if (!plain)
            return false;
    }
    return true;
}

bool isOneOf(const QString &value, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isHex(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

// "#rgb", "#rrggbb" or a colour's name.
bool isColour(const QString &value)
{
    if (value.startsWith(QLatin1Char('#')))
        return (value.size() == 4 || value.size() == 7) && isHex(value.mid(1));
    return isAsciiWord(value, 20, "") && !value.at(0).isDigit();
}

// A whole number of at most 6 digits, with an optional unit; -1 otherwise.
int numberWithUnit(const QString &value, const char *unit)
{
    QString digits = value;
    if (digits.endsWith(QLatin1String(unit), Qt::CaseInsensitive))
        digits.chop(int(std::strlen(unit)));
    if (digits.isEmpty() || digits.size() > 6)
        return -1;
    for (const QChar c : digits)
        if (c.unicode() < '0' || c.unicode() > '9')
            return -1;
    return digits.toInt();
}

// A width or height: pixels clamped to the extent, or a percentage.
QString keptExtent(const QString &value, bool percentAllowed)
{
    if (percentAllowed && value.endsWith(QLatin1Char('%'))) {
        const int percent = numberWithUnit(value, "%");
        return percent < 0 ? QString() : QString::number(qMin(percent, 100)) + QLatin1Char('%');
    }
    const int pixels = numberWithUnit(value, "px");
    return pixels < 0 ? QString() : QString::number(qMin(pixels, maxMessageExtent));
}

QString keptNumber(const QString &value, int low, int high)
{
    const int number = numberWithUnit(value, "");
    return number < 0 ? QString() : QString::number(qBound(low, number, high));
}

// Family names of letters, digits, blanks and hyphens, quoted or not.
bool isFamilyList(const QString &value)
{
    if (value.size() > 64)
        return false;
    const QStringList families = value.split(QLatin1Char(','));
    if (families.size() > 4)
        return false;
    for (QString family : families) {
        family = family.trimmed();
        if (family.size() >= 2 &&
            (family.startsWith(QLatin1Char('\'')) || family.startsWith(QLatin1Char('"')))) {
            if (!family.endsWith(family.at(0)))
                return false;
            family = family.mid(1, family.size() - 2);
        }
        if (!isAsciiWord(family, 64, " -_"))
            return false;
    }
    return true;
}

// A length of pixels (or a bare 0), clamped to the spacing's range.
QString keptSpacing(const QString &value)
{
    if (value == QLatin1String("0"))
        return QStringLiteral("0px");
    const int pixels = numberWithUnit(value, "px");
    if (pixels < 0 || !value.endsWith(QLatin1String("px"), Qt::CaseInsensitive))
        return QString();
    return QString::number(qMin(pixels, maxMessageSpacing)) + QLatin1String("px");
}

// One to four lengths of a margin or padding.
QString keptSpacings(const QString &value, int most)
{
    const QStringList parts = value.simplified().split(QLatin1Char(' '));
    if (parts.size() > most)
        return QString();
    QStringList kept;
    for (const QString &part : parts) {
        const QString spacing = keptSpacing(part);
        if (spacing.isEmpty())
            return QString();
        kept << spacing;
    }
    return kept.join(QLatin1Char(' '));
}

// A font size in pixels or points, clamped; decimals are cut.
QString keptFontSize(const QString &value)
{
    if (isOneOf(value, {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large"}))
        return value.toLower();
    for (const auto &unit :
         {std::make_pair("px", maxMessageFontPixels), std::make_pair("pt", maxMessageFontPoints)}) {
        if (!value.endsWith(QLatin1String(unit.first), Qt::CaseInsensitive))
            continue;
        QString number = value.left(value.size() - 2);
        const int dot = number.indexOf(QLatin1Char('.'));
        if (dot >= 0 && isAsciiWord(number.mid(dot + 1), 3, ""))
            number.truncate(dot);
        const int size = numberWithUnit(number, "");
        if (size < 0)
            return QString();
        return QString::number(qBound(1, size, unit.second)) + QLatin1String(unit.first);
    }
    return QString();
}

// What a font is asked for by: the fonts of the tree are counted by these.
struct FontKey
{
    QString family;
    QString size;
    QString weight = QStringLiteral("400");
    // Italic and oblique are fonts of their own.
    QString slant = QStringLiteral("normal");
    // A superscript or subscript is drawn at a smaller size of the font
    // (qtextengine.cpp, QTextEngine::fontEngine).
    bool scaled = false;

    QString text() const
    {
        return family + QLatin1Char('|') + size + QLatin1Char('|') + weight + QLatin1Char('|') +
               slant + (scaled ? QLatin1String("|s") : QLatin1String("|"));
    }
};

QString weightOf(const QString &value)
{
    if (isOneOf(value, {"normal"}))
        return QStringLiteral("400");
    if (isOneOf(value, {"bold"}))
        return QStringLiteral("700");
    const int weight = numberWithUnit(value, "");
    if (weight >= 100 && weight <= 900 && weight % 100 == 0)
        return QString::number(weight);
    return QString();
}

// The declaration "name:value" as kept, or empty; font takes what it asks.
QString keptDeclaration(const QString &name, const QString &value, FontKey *font)
{
    QString kept;
    if (name == QLatin1String("color") || name == QLatin1String("background-color")) {
        if (isColour(value))
            kept = value;
    } else if (name == QLatin1String("font-family")) {
        if (isFamilyList(value))
            font->family = kept = value;
    } else if (name == QLatin1String("font-size")) {
        kept = keptFontSize(value);
        if (!kept.isEmpty())
            font->size = kept;
    } else if (name == QLatin1String("font-weight")) {
        const QString weight = weightOf(value);
        if (!weight.isEmpty()) {
            kept = value.toLower();
            font->weight = weight;
        }
    } else if (name == QLatin1String("font-style")) {
        if (isOneOf(value, {"normal", "italic", "oblique"})) {
            font->slant = kept = value.toLower();
        }
    } else if (name == QLatin1String("text-align")) {
        if (isOneOf(value, {"left", "right", "center", "justify"}))
            kept = value.toLower();
    } else if (name == QLatin1String("text-decoration")) {
        const QStringList words = value.simplified().split(QLatin1Char(' '));
        bool known = words.size() <= 3;
        for (const QString &word : words)
            known = known && isOneOf(word, {"none", "underline", "overline", "line-through"});
        if (known)
            kept = words.join(QLatin1Char(' ')).toLower();
    } else if (name == QLatin1String("vertical-align")) {
        if (isOneOf(value, {"baseline", "sub", "super", "middle", "top", "bottom"})) {
            kept = value.toLower();
            font->scaled = kept == QLatin1String("sub") || kept == QLatin1String("super");
        }
    } else if (name == QLatin1String("margin") || name == QLatin1String("padding")) {
        kept = keptSpacings(value, 4);
    } else if (name.startsWith(QLatin1String("margin-")) ||
               name.startsWith(QLatin1String("padding-"))) {
        const QString side = name.section(QLatin1Char('-'), 1);
        if (isOneOf(side, {"top", "bottom", "left", "right"}))
            kept = keptSpacings(value, 1);
    } else if (name == QLatin1String("text-indent")) {
        kept = keptSpacings(value, 1);
    }
    return kept.isEmpty() ? QString() : name + QLatin1Char(':') + kept + QLatin1Char(';');
}

// The kept declarations of a style attribute, separated by blanks.
QString keptStyle(const QString &style, FontKey *font)
{
    QStringList kept;
    const QStringList declarations = style.split(QLatin1Char(';'));
    for (const QString &declaration : declarations) {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0 || kept.size() >= 24)
            continue;
        const QString name = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        if (value.isEmpty() || value.size() > 80)
            continue;
        const QString one = keptDeclaration(name, value, font);
        if (!one.isEmpty())
            kept << one;
    }
    return kept.join(QLatin1Char(' '));
}

// A web or mail address, or a place inside the message.
QString keptHref(const QString &value)
{
    const QString href = value.trimmed();
    if (href.startsWith(QLatin1Char('#')))
        return isAsciiWord(href.mid(1), 64, "-_.:") ? href : QString();
    if (href.size() > 2048)
        return QString();
    return isOpenableUrl(QUrl(href, QUrl::StrictMode)) ? href : QString();
}

// A data: picture of a decodable type, or one of the program's own pictures
// (":/img/name"; "qrc:/img/name" is written so).
QString keptSource(const QString &value)
{
    const QString source = value.trimmed();
    if (source.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)) {
        const QString type = source.mid(11, source.indexOf(QLatin1Char(',')) - 11)
                                 .section(QLatin1Char(';'), 0, 0)
                                 .toLower();
        return isOneOf(type, {"png", "jpeg", "jpg", "gif"}) ? source : QString();
    }
    QString path = source;
    if (path.startsWith(QLatin1String("qrc:/img/"), Qt::CaseInsensitive))
        path = path.mid(3);
    if (!path.startsWith(QLatin1String(":/img/")))
        return QString();
    const QString name = path.mid(6);
    return isAsciiWord(name, 128, "._-") && !name.contains(QLatin1String("..")) ? path : QString();
}

// The attribute of a kept element as written (with its leading blank), or
// empty; font takes what it asks.
QString keptAttribute(const QString &element, const QString &name, const QString &value,
                      FontKey *font)
{
    QString kept;
    if (name == QLatin1String("style")) {
        kept = keptStyle(value, font);
    } else if (name == QLatin1String("align")) {
        if (element == QLatin1String("img"))
            kept = isOneOf(value, {"left", "right", "middle", "top", "bottom"}) ? value.toLower()
                                                                                : QString();
        else
            kept = isOneOf(value, {"left", "right", "center", "justify"}) ? value.toLower()
                                                                          : QString();
    } else if (name == QLatin1String("valign")) {
        kept =
            isOneOf(value, {"top", "middle", "bottom", "baseline"}) ? value.toLower() : QString();
    } else if (name == QLatin1String("width") || name == QLatin1String("height")) {
        kept = keptExtent(value.trimmed(), element != QLatin1String("img"));
    } else if (name == QLatin1String("colspan") || name == QLatin1String("rowspan")) {
        kept = keptNumber(value.trimmed(), 1, maxMessageSpan);
    } else if (name == QLatin1String("border") || name == QLatin1String("cellspacing") ||
               name == QLatin1String("cellpadding")) {
        kept = keptNumber(value.trimmed(), 0, maxMessageBorder);
    } else if (name == QLatin1String("color") || name == QLatin1String("bgcolor")) {
        kept = isColour(value.trimmed()) ? value.trimmed() : QString();
    } else if (name == QLatin1String("size")) {
        // Qt reads "+n" and "-n" from 3: written as the size they give.
        QString size = value.trimmed();
        int base = 0;
        if (size.startsWith(QLatin1Char('+')) || size.startsWith(QLatin1Char('-'))) {
            base = 3;
            const int step = numberWithUnit(size.mid(1), "");
            size = step < 0
                       ? QString()
                       : QString::number(base + (size.at(0) == QLatin1Char('-') ? -step : step));
        }
        bool ok = false;
        const int n = size.toInt(&ok);
        if (ok && (base > 0 || numberWithUnit(size, "") >= 0)) {
            kept = QString::number(qBound(1, n, 7));
            font->size = QLatin1String("font") + kept;
        }
    } else if (name == QLatin1String("face")) {
        if (isFamilyList(value.trimmed()))
            font->family = kept = value.trimmed();
    } else if (name == QLatin1String("href")) {
        kept = keptHref(value);
    } else if (name == QLatin1String("name")) {
        kept = isAsciiWord(value, 64, "-_.:") ? value : QString();
    } else if (name == QLatin1String("src")) {
        kept = keptSource(value);
    } else if (name == QLatin1String("type")) {
        if (element == QLatin1String("ul"))
            kept = isOneOf(value, {"disc", "circle", "square"}) ? value.toLower() : QString();
        else if (value.size() == 1 && QStringLiteral("1aAiI").contains(value))
            kept = value;
    }
    if (kept.isEmpty())
        return QString();
    return QLatin1Char(' ') + name + QLatin1String("=\"") + escaped(kept, true) + QLatin1Char('"');
}

bool hasAttribute(const ElementRule &rule, const QString &name)
{
    if (name == QLatin1String("style"))
        return true;
    const QStringList names = QString::fromLatin1(rule.attributes).split(QLatin1Char(' '));
    return names.contains(name);
}

// The elements the parser keeps open at most. It looks for each end tag,
// and for each <body>, through all the open elements (HTMLparser.c,
// htmlParseEndTag and htmlParseStartTag): 40,000 open spans and as many
// stray end tags took 3.6 s. Past this the parse stops, and the message is
// refused (its text is shown up to there).
constexpr int maxParsedDepth = 256;

// Where the last parse of this thread stopped, in its bytes.
thread_local qint64 tStoppedAt = 0;

void startElement(void *context, const xmlChar *name, const xmlChar **attributes)
{
    const auto parser = static_cast<htmlParserCtxtPtr>(context);
    if (parser->nameNr > maxParsedDepth) {
        // The parser is at the start tag's end.
        if (parser->input) {
            const xmlChar *at = parser->input->cur;
            if (at[0] == '/' && at[1] == '>')
                at += 2;
            else if (at[0] == '>')
                ++at;
            tStoppedAt = at - parser->input->base;
        }
        xmlStopParser(parser);
        return;
    }
    xmlSAX2StartElement(context, name, attributes);
}

struct ParsedDocument
{
    explicit ParsedDocument(const QString &html) : ParsedDocument(parserBytes(html), 0) {}

    // The parser takes a zero byte for the end of a tag or of the document;
    // the attribute count takes it for any other character.
    static QByteArray parserBytes(const QString &html)
    {
        QByteArray bytes = html.toUtf8();
        if (bytes.contains('\0'))
            bytes.replace('\0', QByteArray("\xef\xbf\xbd"));
        return bytes;
    }

    // Parses bytes from offset on.
    ParsedDocument(const QByteArray &bytes, int offset)
    {
        static const bool initialised = [] {
            xmlInitParser();
            return true;
        }();
        Q_UNUSED(initialised)
        htmlParserCtxtPtr parser = htmlNewParserCtxt();
        if (!parser)
            return;
        parser->sax->startElement = startElement;
        tStoppedAt = 0;
        // XML_PARSE_HUGE: the parser's own depth bound would drop the rest
        // of the document silently; the bound above refuses it instead.
        doc = htmlCtxtReadMemory(parser, bytes.constData() + offset, bytes.size() - offset, nullptr,
                                 "UTF-8",
                                 HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                     HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
        // Errors after a stop are not reported, so the stop is the last.
        tooDeep = parser->errNo == XML_ERR_USER_STOP;
        if (tooDeep)
            stoppedAt = offset + int(tStoppedAt);
        htmlFreeParserCtxt(parser);
    }
    ~ParsedDocument()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
    ParsedDocument(const ParsedDocument &) = delete;
    ParsedDocument &operator=(const ParsedDocument &) = delete;

    htmlDocPtr doc = nullptr;
    bool tooDeep = false;
    // Where the parse stopped (past the start tag too deep) in the bytes.
    int stoppedAt = 0;
};

// The only lexical step before the parser: no tag holds more attributes than
// the bound. It follows libxml2's reading of a start tag (HTMLparser.c,
// htmlParseStartTag, htmlParseAttribute, htmlParseAttValue): a name, blanks,
// '=' and a value, quoted only right after the '=', a bogus attribute up to
// the next blank, and a name cut every 100 characters. Where a tag starts
// depends on comments, end tags, scripts and text, so every '<' before a
// name's first character is taken as one: all the readings are followed at
// once, as one set of states, each with the most attributes any reading in
// it has counted (a reading's future depends on its state alone).
bool attributesWithinBound(const QString &html)
{
    enum State { TagName, Between, Name, AfterName, AfterEquals, Unquoted, Double, Single, Bogus };
    constexpr int states = Bogus + 1;
    constexpr int nameCut = 100; // HTML_PARSER_BUFFER_SIZE
    const auto blank = [](ushort u) { return u == ' ' || u == '\t' || u == '\n' || u == '\r'; };
    const auto isNameStart = [](ushort u) {
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u == '.';
    };
    const auto isNameChar = [&](ushort u) {
        return isNameStart(u) || (u >= '0' && u <= '9') || u == '-';
    };
    // -1: no reading is in the state; otherwise its most attributes.
    int count[states];
    int nameLength[states];
    std::fill(count, count + states, -1);
    std::fill(nameLength, nameLength + states, 0);
    int next[states];
    int nextLength[states];
    const int size = html.size();
    for (int i = 0; i < size; ++i) {
        const ushort u = html.at(i).unicode();
        std::fill(next, next + states, -1);
        std::fill(nextLength, nextLength + states, 0);
        const auto go = [&](State state, int attributes, int length) {
            if (attributes > next[state])
                next[state] = attributes;
            nextLength[state] = qMax(nextLength[state], length);
        };
        for (int s = 0; s < states; ++s) {
            const int n = count[s];
            if (n < 0)
                continue;
            State state = State(s);
            // A name ends: the tag's goes on to its attributes, an
            // attribute's to its '='.
            if (state == TagName && !isNameChar(u))
                state = Between;
            if (state == Name && !isNameChar(u))
                state = AfterName;
            if (state == AfterName && !blank(u) && u != '=')
                state = Between;
            switch (state) {
            case TagName:
            case Name:
                if (nameLength[s] + 1 >= nameCut)
                    go(Name, n + 1, 0);
                else
                    go(state, n, nameLength[s] + 1);
                break;
            case Between:
                if (isNameStart(u))
                    go(Name, n + 1, 1);
                else if (blank(u))
                    go(Between, n, 0);
                else if (u != '>')
                    go(Bogus, n, 0);
                break;
            case AfterName:
                go(u == '=' ? AfterEquals : AfterName, n, 0);
                break;
            case AfterEquals:
                if (u == '"')
                    go(Double, n, 0);
                else if (u == '\'')
                    go(Single, n, 0);
                else if (blank(u))
                    go(AfterEquals, n, 0);
                else if (u != '>')
                    go(Unquoted, n, 0);
                break;
            case Unquoted:
            case Bogus:
                if (blank(u))
                    go(Between, n, 0);
                else if (u != '>')
                    go(state, n, 0);
                break;
            case Double:
            case Single:
                go(u == (state == Double ? '"' : '\'') ? Between : state, n, 0);
                break;
            }
        }
        if (u == '<' && i + 1 < size && isNameStart(html.at(i + 1).unicode()))
            go(TagName, 0, 0);
        for (int s = 0; s < states; ++s) {
            if (next[s] > maxMessageTagAttributes)
                return false;
            count[s] = next[s];
            nameLength[s] = nextLength[s];
        }
    }
    return true;
}

// Writes the kept tree while it walks the parsed one, without recursion,
// and counts the bounds on what it writes.
class TreeWriter
{
public:
    explicit TreeWriter(const MessagePictureSize &pictureSize) : mPictureSize(pictureSize)
    {
        mFonts.insert(FontKey().text());
        mMeasure.fonts = 1;
    }

    MessageHtmlMeasure measure() const { return mMeasure; }
    QString html() const { return mHtml; }

    bool write(xmlNode *first)
    {
        mOpen.append(Open{first, QString(), QString(), FontKey(), false, false});
        while (!mOpen.isEmpty() && fits()) {
            Open &open = mOpen.last();
            xmlNode *node = open.next;
            if (!node) {
                close();
                continue;
            }
            open.next = node->next;
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
                text(utf8(node->content), open);
            else if (node->type == XML_ELEMENT_NODE)
                element(node);
        }
        if (fits())
            endRun();
        return fits();
    }

private:
    struct Open
    {
        xmlNode *next;   // the next child to write
        QString name;    // the kept element's, empty when unwrapped
        QString context; // the nearest kept element's
        FontKey font;
        bool table;
        bool inBody; // inside the parsed tree's body, kept or not
    };

    bool fits() const { return mMeasure.check == MessageHtmlCheck::Fits; }
    void fail(MessageHtmlCheck check) { mMeasure.check = check; }

    void close()
    {
        const Open open = mOpen.takeLast();
        if (open.name.isEmpty())
            return;
        mHtml += QLatin1String("</") + open.name + QLatin1Char('>');
        --mDepth;
        if (ruleOf(open.name)->block)
            endRun();
        if (open.table)
            closeTable();
    }

    void text(const QString &text, const Open &open)
    {
        // Blanks around the body (between its head and it, after it) are the
        // document's layout, not the message's.
        if ((open.context == QLatin1String("table") || open.context == QLatin1String("tr") ||
             !open.inBody) &&
            isBlank(text))
            return;
        for (const QChar c : text) {
            if (endsRun(c)) {
                if (!mBlank)
                    ++mMeasure.textLength;
                mBlank = true;
                endRun();
                if (!fits())
                    return;
                continue;
            }
            mBlank = false;
            ++mMeasure.textLength;
            if (++mRun > maxMessageWordLength) {
                mMeasure.longestWord = int(mRun);
                return fail(MessageHtmlCheck::WordTooLong);
            }
        }
        if (mMeasure.textLength > maxMessageTextLength)
            return fail(MessageHtmlCheck::TextTooLong);
        mHtml += escaped(text, false);
    }

    void endRun()
    {
        mMeasure.longestWord = qMax(mMeasure.longestWord, int(mRun));
        mMeasure.breakWork += mRun * mRun;
        mRun = 0;
        if (mMeasure.breakWork > maxMessageBreakWork)
            fail(MessageHtmlCheck::BreakingTooCostly);
    }

    void element(xmlNode *node)
    {
        const QString name = utf8(node->name).toLower();
        if (isHidden(name))
            return;
        const Open &parent = mOpen.last();
        const ElementRule *rule = ruleOf(name);
        if (name == QLatin1String("img") && ++mMeasure.pictures > maxMessagePictures)
            return fail(MessageHtmlCheck::TooManyPictures);
        if (!rule || !fitsIn(name, parent.context)) {
            unwrap(node, parent);
            return;
        }
        FontKey font = parent.font;
        fontOfElement(name, &font);
        QString attributes;
        QString source;
        QString width;
        QString height;
        for (const xmlAttr *attribute = node->properties; attribute; attribute = attribute->next) {
            const QString key = utf8(attribute->name).toLower();
            if (!hasAttribute(*rule, key))
                continue;
            // A picture's address is written by picture(), escaped there once.
            if (name == QLatin1String("img") && key == QLatin1String("src")) {
                source = keptSource(attributeValue(attribute));
                continue;
            }
            const QString kept = keptAttribute(name, key, attributeValue(attribute), &font);
            if (kept.isEmpty())
                continue;
            const QString value = kept.mid(key.size() + 3).chopped(1);
            if (name == QLatin1String("img") && key == QLatin1String("width"))
                width = value;
            else if (name == QLatin1String("img") && key == QLatin1String("height"))
                height = value;
            else
                attributes += kept;
        }
        if (name == QLatin1String("img")) {
            attributes = picture(source, width, height) + attributes;
            if (!fits() || attributes.isEmpty() || !attributes.startsWith(QLatin1String(" src")))
                return;
        }
        if (name == QLatin1String("body") && attributes.isEmpty()) {
            unwrap(node, parent);
            return;
        }
        if (++mMeasure.elements > maxMessageElements)
            return fail(MessageHtmlCheck::TooManyElements);
        if (++mDepth > maxMessageDepth)
            return fail(MessageHtmlCheck::TooDeep);
        mMeasure.depth = qMax(mMeasure.depth, mDepth);
        countFont(font);
        if (!fits())
            return;
        if (rule->block)
            endRun();
        const bool table = name == QLatin1String("table");
        if (table && !openTable())
            return;
        if (name == QLatin1String("tr"))
            openRow();
        if (isCell(name))
            openCell(node);
        if (!fits())
            return;
        mHtml += QLatin1Char('<') + name + attributes;
        if (isVoid(name)) {
            mHtml += QLatin1String(" />");
            --mDepth;
            if (name == QLatin1String("img"))
                ++mRun, ++mMeasure.textLength;
            else
                endRun();
            return;
        }
        mHtml += QLatin1Char('>');
        mOpen.append(Open{node->children, name, name, font, table,
                          parent.inBody || name == QLatin1String("body")});
    }

    void unwrap(xmlNode *node, const Open &parent)
    {
        mOpen.append(Open{node->children, QString(), parent.context, parent.font, false,
                          parent.inBody || utf8(node->name).toLower() == QLatin1String("body")});
    }

    static void fontOfElement(const QString &name, FontKey *font)
    {
        if (name == QLatin1String("b") || name == QLatin1String("th"))
            font->weight = QStringLiteral("700");
        else if (name == QLatin1String("i"))
            font->slant = QStringLiteral("italic");
        else if (name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1).isDigit()) {
            font->size = name;
            font->weight = QStringLiteral("700");
        }
    }

    void countFont(const FontKey &font)
    {
        mFonts.insert(font.text());
        mMeasure.fonts = mFonts.size();
        if (mMeasure.fonts > maxMessageFonts)
            fail(MessageHtmlCheck::TooManyFonts);
    }

    // The source, width and height of a picture that is shown, as written:
    // the size it is drawn at, from the decoded picture where the markup
    // leaves it out, so that no layout asks the picture again. Empty for a
    // picture that is not shown.
    QString picture(const QString &source, QString width, QString height)
    {
        if (source.isEmpty())
            return QString();
        const QSize size = mPictureSize(source);
        if (!size.isValid() || size.isEmpty())
            return QString();
        if (width.isEmpty() && height.isEmpty()) {
            width = QString::number(qMin(size.width(), maxMessageExtent));
            height = QString::number(qMin(size.height(), maxMessageExtent));
        } else if (width.isEmpty()) {
            width = QString::number(qMin(qint64(maxMessageExtent),
                                         qint64(size.width()) * height.toInt() / size.height()));
        } else if (height.isEmpty()) {
            height = QString::number(qMin(qint64(maxMessageExtent),
                                          qint64(size.height()) * width.toInt() / size.width()));
        }
        mMeasure.drawnPixels += qint64(width.toInt()) * height.toInt();
        if (mMeasure.drawnPixels > maxMessageDrawnPixels) {
            fail(MessageHtmlCheck::PicturesTooLarge);
            return QString();
        }
        return QLatin1String(" src=\"") + escaped(source, true) + QLatin1String("\" width=\"") +
               width + QLatin1String("\" height=\"") + height + QLatin1Char('"');
    }

    // A table's rows and columns: Qt gives every row as many cells as its
    // widest, and a cell's rows reach down as far as its span.
    struct Table
    {
        qint64 rows = 0;
        qint64 reach = 0;
        qint64 columns = 0;
        qint64 widest = 0;
    };

    bool openTable()
    {
        mTables.append(Table());
        mMeasure.deepestTable = qMax(mMeasure.deepestTable, mTables.size());
        if (mTables.size() > maxMessageTableDepth) {
            fail(MessageHtmlCheck::TablesTooDeep);
            return false;
        }
        return true;
    }

    void openRow()
    {
        Table &table = mTables.last();
        ++table.rows;
        table.reach = qMax(table.reach, table.rows);
        table.columns = 0;
    }

    void openCell(xmlNode *node)
    {
        Table &table = mTables.last();
        qint64 columns = 1;
        qint64 rows = 1;
        for (const xmlAttr *attribute = node->properties; attribute; attribute = attribute->next) {
            const QString key = utf8(attribute->name).toLower();
            const QString span = keptNumber(attributeValue(attribute).trimmed(), 1, maxMessageSpan);
            if (key == QLatin1String("colspan") && !span.isEmpty())
                columns = span.toInt();
            if (key == QLatin1String("rowspan") && !span.isEmpty())
                rows = span.toInt();
        }
        table.columns += columns;
        table.widest = qMax(table.widest, table.columns);
        table.reach = qMax(table.reach, table.rows + rows - 1);
        if (mMeasure.cells + table.widest * table.reach > maxMessageCells) {
            mMeasure.cells += table.widest * table.reach;
            fail(MessageHtmlCheck::TooManyCells);
        }
    }

    void closeTable()
    {
        const Table table = mTables.takeLast();
        mMeasure.cells += table.widest * table.reach;
        if (mMeasure.cells > maxMessageCells)
            fail(MessageHtmlCheck::TooManyCells);
    }

    const MessagePictureSize &mPictureSize;
    MessageHtmlMeasure mMeasure;
    QString mHtml;
    QVector<Open> mOpen;
    QVector<Table> mTables;
    QSet<QString> mFonts;
    int mDepth = 0;
    qint64 mRun = 0;
    bool mBlank = false;
};

} // namespace

const char *messageCheckName(MessageHtmlCheck check)
{
    switch (check) {
    case MessageHtmlCheck::Fits:
        break;
    case MessageHtmlCheck::TooLong:
        return "too long";
    case MessageHtmlCheck::TooManyAttributes:
        return "too many attributes";
    case MessageHtmlCheck::TooDeep:
        return "nested too deep";
    case MessageHtmlCheck::TooManyElements:
        return "too many elements";
    case MessageHtmlCheck::TablesTooDeep:
        return "tables nested too deep";
    case MessageHtmlCheck::TooManyCells:
        return "too many cells";
    case MessageHtmlCheck::TextTooLong:
        return "text too long";
    case MessageHtmlCheck::WordTooLong:
        return "word too long";
    case MessageHtmlCheck::BreakingTooCostly:
        return "line breaking too costly";
    case MessageHtmlCheck::TooManyPictures:
        return "too many pictures";
    case MessageHtmlCheck::PicturesTooLarge:
        return "pictures too large";
    case MessageHtmlCheck::TooManyFonts:
        return "too many fonts";
    }
    return "fits";
}

namespace {

SanitizedMessage keptOnce(const QString &html, const MessagePictureSize &pictureSize)
{
    SanitizedMessage message;
    if (html.size() > maxMessageHtmlLength) {
        message.measure.check = MessageHtmlCheck::TooLong;
        return message;
    }
    if (!attributesWithinBound(html)) {
        message.measure.check = MessageHtmlCheck::TooManyAttributes;
        return message;
    }
    const ParsedDocument parsed(html);
    if (!parsed.doc)
        return message;
    TreeWriter writer(pictureSize);
    // Inside a body the parser implies no paragraph around bare text. A
    // parse stopped too deep is refused, by the first bound its tree passes.
    const bool fits = writer.write(parsed.doc->children);
    if (fits && parsed.tooDeep) {
        message.measure = writer.measure();
        message.measure.check = MessageHtmlCheck::TooDeep;
        message.measure.depth = qMax(message.measure.depth, maxParsedDepth + 1);
        return message;
    }
    if (fits)
        message.html = writer.html().startsWith(QLatin1String("<body"))
                           ? writer.html()
                           : QLatin1String("<body>") + writer.html() + QLatin1String("</body>");
    message.measure = writer.measure();
    return message;
}

} // namespace

SanitizedMessage sanitizeMessageHtml(const QString &html, const MessagePictureSize &pictureSize)
{
    // The parser closes some elements where others open (a paragraph before
    // a table): a tree kept from tag soup can read back otherwise. The kept
    // markup is read again, a few times at most, until it reads back as
    // itself.
    SanitizedMessage message = keptOnce(html, pictureSize);
    for (int round = 0; round < 3 && message.measure.check == MessageHtmlCheck::Fits; ++round) {
        SanitizedMessage again = keptOnce(message.html, pictureSize);
        if (again.html == message.html)
            break;
        message = again;
    }
    return message;
}

namespace {

// Elements that end a line of the plain text, as libxml2 names them.
bool endsLine(const QString &name)
{
    static const char *const blocks[] = {
        "p",  "br",    "div", "tr",         "li",     "h1",      "h2",      "h3",
        "h4", "h5",    "h6",  "hr",         "ul",     "ol",      "dl",      "dt",
        "dd", "table", "pre", "blockquote", "center", "address", "caption", "body"};
    for (const char *block : blocks)
        if (name == QLatin1String(block))
            return true;
    return false;
}

// Collects text: runs of blanks become one space, blocks start new lines.
class PlainTextWriter
{
public:
    bool full() const { return mText.size() >= maxMessagePlainTextLength; }

    void addText(const QString &text)
    {
        for (const QChar c : text) {
            if (full())
                return;
            if (c.isSpace() && c != QChar(0x00A0)) {
                mPendingSpace = !mText.isEmpty() && !mText.endsWith(QLatin1Char('\n'));
                continue;
            }
            if (mPendingSpace)
                mText += QLatin1Char(' ');
            mPendingSpace = false;
            mText += c;
        }
    }

    void breakLine()
    {
        mPendingSpace = false;
        if (!mText.isEmpty() && !mText.endsWith(QLatin1Char('\n')) && !full())
            mText += QLatin1Char('\n');
    }

    QString text() const
    {
        QString text = mText.left(maxMessagePlainTextLength);
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    }

private:
    QString mText;
    bool mPendingSpace = false;
};

// The text of the parsed tree, walked without recursion: each entry is the
// next node of one level and the element that level belongs to.
void writePlainText(xmlNode *first, PlainTextWriter *writer)
{
    QVector<QPair<xmlNode *, QString>> pending{{first, QString()}};
    while (!pending.isEmpty() && !writer->full()) {
        xmlNode *node = pending.last().first;
        if (!node) {
            const QString name = pending.takeLast().second;
            if (endsLine(name))
                writer->breakLine();
            else if (isCell(name))
                writer->addText(QStringLiteral(" "));
            continue;
        }
        pending.last().first = node->next;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            writer->addText(utf8(node->content));
        } else if (node->type == XML_ELEMENT_NODE) {
            const QString name = utf8(node->name).toLower();
            if (isHidden(name))
                continue;
            if (endsLine(name))
                writer->breakLine();
            pending.append({node->children, name});
        }
    }
}

} // namespace

QString messagePlainText(const QString &html)
{
    // A tag of too many attributes would keep the parser busy: such a
    // message has no text to show. A longer one shows the text of its start.
    const QString start = html.left(maxMessageHtmlLength);
    if (!attributesWithinBound(start))
        return QString();
    PlainTextWriter writer;
    // A parse that stops too deep goes on from there, with the open
    // elements closed, so that the text of a deep message is read to its end.
    const QByteArray bytes = ParsedDocument::parserBytes(start);
    for (int offset = 0; offset < bytes.size() && !writer.full();) {
        const ParsedDocument parsed(bytes, offset);
        if (!parsed.doc)
            break;
        writePlainText(parsed.doc->children, &writer);
        if (!parsed.tooDeep || parsed.stoppedAt <= offset)
            break;
        offset = parsed.stoppedAt;
    }
    return writer.text();
}
