#include "messagehtml.h"

#include <QVector>

namespace {

bool isVoidElement(const QString &name)
{
    return name == QLatin1String("br") || name == QLatin1String("hr") ||
           name == QLatin1String("img") || name == QLatin1String("meta");
}

bool isCell(const QString &name)
{
    return name == QLatin1String("td") || name == QLatin1String("th");
}

bool isRowGroup(const QString &name)
{
    return name == QLatin1String("thead") || name == QLatin1String("tbody") ||
           name == QLatin1String("tfoot");
}

bool isTable(const QString &name)
{
    return name == QLatin1String("table");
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

// The chain of open elements and what it has reached.
class OpenElements
{
public:
    explicit OpenElements(MessageHtmlMeasure &measure) : mMeasure(measure) {}

    bool contains(const QString &name) const
    {
        for (const QString &open : mOpen)
            if (open == name)
                return true;
        return false;
    }

    const QString *top() const { return mOpen.isEmpty() ? nullptr : &mOpen.last(); }

    void pop()
    {
        if (isTable(mOpen.last()))
            --mTables;
        mOpen.removeLast();
    }

    // Ends the nearest open element of name and every element inside it.
    void close(const QString &name)
    {
        for (int i = mOpen.size() - 1; i >= 0; --i) {
            if (mOpen.at(i) == name) {
                while (mOpen.size() > i)
                    pop();
                return;
            }
        }
    }

    // Counts one element; false once a bound is passed.
    bool count()
    {
        if (++mMeasure.elements > maxMessageElements) {
            mMeasure.check = MessageHtmlCheck::TooManyElements;
            return false;
        }
        return true;
    }

    bool push(const QString &name, bool table)
    {
        mOpen.append(name);
        if (table)
            ++mTables;
        mMeasure.deepestElement = qMax(mMeasure.deepestElement, mOpen.size());
        mMeasure.deepestTable = qMax(mMeasure.deepestTable, mTables);
        if (mTables > maxMessageTableDepth) {
            mMeasure.check = MessageHtmlCheck::TablesTooDeep;
            return false;
        }
        if (mOpen.size() > maxMessageElementDepth) {
            mMeasure.check = MessageHtmlCheck::ElementsTooDeep;
            return false;
        }
        return true;
    }

    // One opening tag; false once a bound is passed.
    bool open(const QString &name, bool unusual, bool empty)
    {
        if (!count())
            return false;
        // A name that Qt reads otherwise than it is written may be any element:
        // it counts as a table, the deepest thing it could be.
        if (unusual)
            return empty || push(name, true);

        // Cells and rows outside a table get a table (and a row) of their own.
        if (isCell(name) && !contains(QStringLiteral("tr"))) {
            if (!count() || !push(QStringLiteral("table"), true) || !count() ||
                !push(QStringLiteral("tr"), false))
                return false;
        }
        if (name == QLatin1String("tr") && !contains(QStringLiteral("table"))) {
            if (!count() || !push(QStringLiteral("table"), true))
                return false;
        }

        // Paragraphs and list items do not hold their own kind directly.
        if ((name == QLatin1String("p") || name == QLatin1String("li")) && top() && *top() == name)
            pop();

        // Table parts go where they belong: a cell into the nearest row, a
        // row or row group into the nearest table (or group).
        if (isCell(name)) {
            while (top() && *top() != QLatin1String("tr"))
                pop();
        } else if (name == QLatin1String("tr")) {
            while (top() && !isTable(*top()) && !isRowGroup(*top()))
                pop();
        } else if (isRowGroup(name) || name == QLatin1String("caption")) {
            while (top() && !isTable(*top()))
                pop();
        }

        if (empty || isVoidElement(name))
            return true;
        return push(name, isTable(name));
    }

private:
    MessageHtmlMeasure &mMeasure;
    QVector<QString> mOpen;
    int mTables = 0;
};

} // namespace

MessageHtmlMeasure measureMessageHtml(const QString &html)
{
    MessageHtmlMeasure measure;
    if (html.size() > maxMessageHtmlLength) {
        measure.check = MessageHtmlCheck::TooLong;
        return measure;
    }
    TagScanner scan(html);
    OpenElements elements(measure);
    int word = 0;
    while (!scan.atEnd()) {
        const QChar c = scan.current();
        scan.advance();
        if (c != QLatin1Char('<')) {
            // Only the blanks of HTML break a line; a no-break space does not.
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
                word = 0;
                continue;
            }
            measure.longestWord = qMax(measure.longestWord, ++word);
            if (++measure.textLength > maxMessageTextLength) {
                measure.check = MessageHtmlCheck::TooLong;
                return measure;
            }
            if (word > maxMessageWordLength) {
                measure.check = MessageHtmlCheck::WordTooLong;
                return measure;
            }
            continue;
        }
        scan.eatSpace();
        if (scan.has(QLatin1Char('!'))) {
            scan.skipDeclaration();
            continue;
        }
        bool unusual = false;
        if (scan.has(QLatin1Char('/'))) {
            scan.advance();
            const QString name = scan.word(&unusual).toLower().trimmed();
            scan.skipPast(QLatin1Char('>'));
            // A closing name that Qt might read otherwise ends nothing here:
            // whatever it would end stays counted.
            if (!unusual && !name.isEmpty())
                elements.close(name);
            continue;
        }
        const QString name = scan.word(&unusual).toLower();
        if (!scan.atEnd() && scan.current().isSpace())
            scan.skipAttributes();
        const bool empty = scan.finishOpeningTag();
        if (!elements.open(name, unusual, empty))
            return measure;
    }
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
