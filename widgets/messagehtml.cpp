#include "widgets/messagehtml.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVector>

namespace {

bool isCell(const QString &name)
{
    return name == QLatin1String("td") || name == QLatin1String("th");
}

// Walks the text the way Qt's HTML reader does: tags, their names and attributes.
class TagScanner
{
public:
    explicit TagScanner(const QString &text) : mText(text), mLength(text.size()) {}

    bool atEnd() const { return mPos >= mLength; }
    int pos() const { return mPos; }
    QChar current() const { return mText.at(mPos); }
    void advance() { ++mPos; }

    bool has(QLatin1Char c, int offset = 0) const
    {
        return mPos + offset < mLength && mText.at(mPos + offset) == c;
    }

    void eatSpace()
    {
        while (mPos < mLength && mText.at(mPos).isSpace())
            ++mPos;
    }

    // A quoted string, or everything up to a space, '>', "/>", '<' or '='.
    // unusual tells a word that Qt would read differently from how it is
    // written: quoted, or holding an entity.
    QString word(bool *unusual)
    {
        *unusual = false;
        const int start = mPos;
        if (has(QLatin1Char('"')) || has(QLatin1Char('\''))) {
            *unusual = true;
            const QChar quote = mText.at(mPos++);
            while (mPos < mLength && mText.at(mPos++) != quote) {
            }
            return mText.mid(start, mPos - start);
        }
        while (mPos < mLength) {
            const QChar c = mText.at(mPos);
            if (c == QLatin1Char('>') || (c == QLatin1Char('/') && has(QLatin1Char('>'), 1)) ||
                c == QLatin1Char('<') || c == QLatin1Char('=') || c.isSpace())
                break;
            if (c == QLatin1Char('&'))
                *unusual = true;
            ++mPos;
        }
        return mText.mid(start, mPos - start);
    }

    // Past a comment ("<!--" to "-->") or another declaration (to '>');
    // pos is at the '!'.
    void skipDeclaration()
    {
        ++mPos;
        if (has(QLatin1Char('-')) && has(QLatin1Char('-'), 1)) {
            const int end = mText.indexOf(QLatin1String("-->"), mPos + 2);
            mPos = end >= 0 ? end + 3 : mLength;
            return;
        }
        skipPast(QLatin1Char('>'));
    }

    void skipPast(QLatin1Char c)
    {
        while (mPos < mLength && mText.at(mPos++) != c) {
        }
    }

    // The attributes after an opening tag's name; pos is at the space after it.
    void skipAttributes()
    {
        bool unusual = false;
        while (mPos < mLength) {
            eatSpace();
            if (has(QLatin1Char('>')) || has(QLatin1Char('/')))
                return;
            if (word(&unusual).isEmpty())
                return;
            eatSpace();
            if (has(QLatin1Char('='))) {
                ++mPos;
                eatSpace();
                word(&unusual);
            }
        }
    }

    // Past the '>' that ends an opening tag; true when a '/' came before it.
    bool finishOpeningTag()
    {
        bool closed = false;
        while (mPos < mLength && mText.at(mPos) != QLatin1Char('>')) {
            if (mText.at(mPos) == QLatin1Char('/'))
                closed = true;
            ++mPos;
        }
        ++mPos;
        return closed;
    }

private:
    const QString &mText;
    const int mLength;
    int mPos = 0;
};

bool isDigitOf(QChar c, bool hex)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') ||
           (hex && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')));
}

// A word of a tag as Qt's reader takes it: without its quotes, and with its
// numeric entities replaced (no named entity stands for a letter or a digit
// of ASCII). An entity without its ';' is replaced too, erring on the side of
// the larger number.
QString tagWord(const QString &raw)
{
    QString word = raw;
    if (word.size() >= 1 && (word.at(0) == QLatin1Char('"') || word.at(0) == QLatin1Char('\''))) {
        const QChar quote = word.at(0);
        word.remove(0, 1);
        if (word.endsWith(quote))
            word.chop(1);
    }
    if (!word.contains(QLatin1String("&#")))
        return word;
    QString decoded;
    for (int i = 0; i < word.size(); ++i) {
        if (word.at(i) != QLatin1Char('&') || i + 1 >= word.size() ||
            word.at(i + 1) != QLatin1Char('#')) {
            decoded += word.at(i);
            continue;
        }
        int j = i + 2;
        const bool hex = j < word.size() && word.at(j).toLower() == QLatin1Char('x');
        if (hex)
            ++j;
        const int digitsStart = j;
        while (j < word.size() && j - digitsStart < 8 &&
               isDigitOf(word.at(j), hex))
            ++j;
        bool ok = false;
        const uint code = word.mid(digitsStart, j - digitsStart).toUInt(&ok, hex ? 16 : 10);
        if (!ok || code == 0 || code > 0xFFFF) {
            decoded += word.at(i);
            continue;
        }
        decoded += QChar(ushort(code));
        i = j < word.size() && word.at(j) == QLatin1Char(';') ? j : j - 1;
    }
    return decoded;
}

// The columns a tag named td or th takes: its colspan as Qt bounds it, the
// largest when it gives several.
int cellColumns(TagScanner &scan)
{
    int columns = 1;
    bool unusual = false;
    while (!scan.atEnd()) {
        scan.eatSpace();
        if (scan.atEnd() || scan.has(QLatin1Char('>')) || scan.has(QLatin1Char('/')))
            break;
        const QString key = tagWord(scan.word(&unusual)).toLower();
        if (key.isEmpty())
            break;
        scan.eatSpace();
        if (!scan.has(QLatin1Char('=')))
            continue;
        scan.advance();
        scan.eatSpace();
        const QString value = tagWord(scan.word(&unusual));
        bool ok = false;
        const int span = value.toInt(&ok);
        if (ok && key == QLatin1String("colspan"))
            columns = qMax(columns, qBound(1, span, maxQtColumnSpan));
    }
    return columns;
}

// Counts one opening tag (pos just past its name) into rows and columns.
void countTag(TagScanner &scan, const QString &name, qint64 *rows, qint64 *columns)
{
    const bool cell = isCell(name);
    if (cell || name == QLatin1String("tr"))
        ++*rows;
    if (cell)
        *columns += cellColumns(scan);
}

} // namespace

const char *messageCheckName(MessageHtmlCheck check)
{
    switch (check) {
    case MessageHtmlCheck::Fits:
        break;
    case MessageHtmlCheck::TooLong:
        return "too long";
    case MessageHtmlCheck::TooManyTags:
        return "too many tags";
    case MessageHtmlCheck::TableGridTooLarge:
        return "table grid too large";
    case MessageHtmlCheck::TablesTooDeep:
        return "tables nested too deep";
    case MessageHtmlCheck::TooManyBlocks:
        return "too many blocks";
    case MessageHtmlCheck::TextTooLong:
        return "text too long";
    case MessageHtmlCheck::WordTooLong:
        return "word too long";
    case MessageHtmlCheck::BreakingTooCostly:
        return "line breaking too costly";
    case MessageHtmlCheck::TooManyPictures:
        return "too many pictures";
    }
    return "fits";
}

MessageHtmlMeasure measureMessageHtml(const QString &html)
{
    MessageHtmlMeasure measure;
    if (html.size() > maxMessageHtmlLength) {
        measure.check = MessageHtmlCheck::TooLong;
        return measure;
    }
    qint64 rows = 0;
    qint64 columns = 0;
    TagScanner scan(html);
    while (!scan.atEnd()) {
        const QChar c = scan.current();
        scan.advance();
        if (c != QLatin1Char('<'))
            continue;
        scan.eatSpace();
        if (scan.has(QLatin1Char('/')) || scan.has(QLatin1Char('!')))
            continue;
        if (++measure.tags > maxMessageTags) {
            measure.check = MessageHtmlCheck::TooManyTags;
            return measure;
        }
        bool unusual = false;
        countTag(scan, tagWord(scan.word(&unusual)).toLower(), &rows, &columns);
    }
    measure.gridCells = rows * columns;
    if (measure.gridCells > maxMessageGridCells)
        measure.check = MessageHtmlCheck::TableGridTooLarge;
    return measure;
}

namespace {

// How deep the tables under frame nest, walked without recursion.
int deepestTable(QTextFrame *root)
{
    int deepest = 0;
    QVector<QPair<QTextFrame *, int>> pending{{root, 0}};
    while (!pending.isEmpty()) {
        const auto next = pending.takeLast();
        for (QTextFrame *child : next.first->childFrames()) {
            const int depth = next.second + (qobject_cast<QTextTable *>(child) ? 1 : 0);
            deepest = qMax(deepest, depth);
            pending.append({child, depth});
        }
    }
    return deepest;
}

// Only these end a run that the line breaking cannot cut elsewhere.
bool endsRun(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Adds block's characters, runs and pictures; false once a bound is passed.
bool measureBlock(const QTextBlock &block, MessageHtmlMeasure &measure)
{
    const QString text = block.text();
    measure.textLength += text.size();
    if (measure.textLength > maxMessageTextLength) {
        measure.check = MessageHtmlCheck::TextTooLong;
        return false;
    }
    qint64 run = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !endsRun(text.at(i))) {
            ++run;
            continue;
        }
        measure.longestWord = qMax(measure.longestWord, int(run));
        measure.breakWork += run * run;
        run = 0;
    }
    if (measure.longestWord > maxMessageWordLength) {
        measure.check = MessageHtmlCheck::WordTooLong;
        return false;
    }
    if (measure.breakWork > maxMessageBreakWork) {
        measure.check = MessageHtmlCheck::BreakingTooCostly;
        return false;
    }
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            measure.pictures += it.fragment().length();
    if (measure.pictures > maxMessagePictures) {
        measure.check = MessageHtmlCheck::TooManyPictures;
        return false;
    }
    return true;
}

} // namespace

MessageHtmlMeasure measureMessageDocument(const QTextDocument &document)
{
    MessageHtmlMeasure measure;
    measure.deepestTable = deepestTable(document.rootFrame());
    if (measure.deepestTable > maxMessageTableDepth) {
        measure.check = MessageHtmlCheck::TablesTooDeep;
        return measure;
    }
    measure.blocks = document.blockCount();
    if (measure.blocks > maxMessageBlocks) {
        measure.check = MessageHtmlCheck::TooManyBlocks;
        return measure;
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (!measureBlock(block, measure))
            return measure;
    return measure;
}

namespace {

bool isBlockElement(const QString &name)
{
    static const char *const blocks[] = {
        "p",  "br",    "div", "tr",         "li",     "h1",      "h2",     "h3",
        "h4", "h5",    "h6",  "hr",         "ul",     "ol",      "dl",     "dt",
        "dd", "table", "pre", "blockquote", "center", "address", "caption"};
    for (const char *block : blocks)
        if (name == QLatin1String(block))
            return true;
    return false;
}

// Elements whose content is no text to read.
bool isHiddenElement(const QString &name)
{
    return name == QLatin1String("style") || name == QLatin1String("script") ||
           name == QLatin1String("title");
}

QString entityText(const QString &entity)
{
    if (entity.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? entity.mid(2).toUInt(&ok, 16)
                              : entity.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString();
        return QString::fromUcs4(&code, 1);
    }
    static const struct
    {
        const char *name;
        ushort code;
    } named[] = {{"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},
                 {"apos", '\''},    {"nbsp", 0x00A0},  {"laquo", 0x00AB}, {"raquo", 0x00BB},
                 {"mdash", 0x2014}, {"ndash", 0x2013}, {"copy", 0x00A9},  {"hellip", 0x2026}};
    for (const auto &known : named)
        if (entity == QLatin1String(known.name))
            return QString(QChar(known.code));
    return QString();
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

} // namespace

QString messagePlainText(const QString &html)
{
    PlainTextWriter writer;
    TagScanner scan(html);
    QString hiddenUntil; // the closing tag that ends hidden content
    QString run;
    const auto flush = [&] {
        if (hiddenUntil.isEmpty())
            writer.addText(run);
        run.clear();
    };
    while (!scan.atEnd() && !writer.full()) {
        const QChar c = scan.current();
        scan.advance();
        if (c == QLatin1Char('&') && hiddenUntil.isEmpty()) {
            // An entity is at most a few characters up to ';'.
            const int start = scan.pos();
            int end = start;
            while (end < html.size() && end - start < 10 && html.at(end) != QLatin1Char(';') &&
                   (html.at(end).isLetterOrNumber() || html.at(end) == QLatin1Char('#')))
                ++end;
            const QString decoded = end < html.size() && html.at(end) == QLatin1Char(';')
                                        ? entityText(html.mid(start, end - start))
                                        : QString();
            if (decoded.isEmpty()) {
                run += c;
            } else {
                run += decoded;
                while (scan.pos() <= end)
                    scan.advance();
            }
            continue;
        }
        if (c != QLatin1Char('<')) {
            run += c;
            if (run.size() >= 4096)
                flush();
            continue;
        }
        flush();
        scan.eatSpace();
        if (scan.has(QLatin1Char('!'))) {
            scan.skipDeclaration();
            continue;
        }
        bool unusual = false;
        const bool closing = scan.has(QLatin1Char('/'));
        if (closing)
            scan.advance();
        const QString name = scan.word(&unusual).toLower().trimmed();
        if (closing) {
            scan.skipPast(QLatin1Char('>'));
            if (name == hiddenUntil)
                hiddenUntil.clear();
        } else {
            if (!scan.atEnd() && scan.current().isSpace())
                scan.skipAttributes();
            const bool empty = scan.finishOpeningTag();
            if (hiddenUntil.isEmpty() && !empty && isHiddenElement(name))
                hiddenUntil = name;
        }
        if (isBlockElement(name))
            writer.breakLine();
        else if (isCell(name))
            writer.addText(QStringLiteral(" "));
    }
    flush();
    return writer.text();
}
