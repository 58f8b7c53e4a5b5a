#pragma once

#include <QSize>
#include <QString>
#include <functional>

// The HTML of a message comes from the downloaded configuration. It never
// reaches Qt's rich text as it came: libxml2's HTML parser reads it, and the
// parsed tree is written again from an allowlist as well-formed markup, with
// every element closed and every attribute quoted. Whatever Qt then builds
// is that tree, so the bounds below are counted on it while it is written.

// The markup: its whole length (a few data: pictures fit). libxml2's parse of
// the worst markup of this length (a million bytes of "<p>") stays within
// half a second.
constexpr int maxMessageHtmlLength = 1024 * 1024;
// The attributes of one tag, counted as the '=' outside quoted values before
// the parser sees them: libxml2 compares each attribute of a tag with every
// earlier one.
constexpr int maxMessageTagAttributes = 32;

// The kept tree: how deep its elements nest, how many there are, how deep
// tables nest in tables (layout time grows about twice per level), and the
// cells of every table as Qt lays it out (each row as wide as the widest).
constexpr int maxMessageDepth = 40;
constexpr int maxMessageElements = 2000;
constexpr int maxMessageTableDepth = 4;
constexpr int maxMessageCells = 4096;
// Its text as Qt shows it (blank runs as one), the longest run without a
// blank, and the sum of the squares of those runs' lengths: in a narrow
// column every run is broken into lines of one character, and each line
// looks again through the rest of its run. The text costs most of the worst
// message's layout (in tables a pixel wide, a line for every character):
// 8,192 characters are still many times any announcement.
constexpr int maxMessageTextLength = 8 * 1024;
constexpr int maxMessageWordLength = 512;
constexpr qint64 maxMessageBreakWork = 1024 * 1024;
// Pictures: every <img>, and the pixels they are drawn at together.
constexpr int maxMessagePictures = 64;
constexpr qint64 maxMessageDrawnPixels = 2 * 2048 * 2048;
// The distinct fonts (family x size x weight x slant) the tree asks for: each
// is a font engine of its own, and each glyph that the family lacks tries
// the fallback families at that size.
constexpr int maxMessageFonts = 32;
// What a message shown as plain text keeps at most.
constexpr int maxMessagePlainTextLength = 16 * 1024;

// The ranges that kept values are clamped to: font sizes up to four times
// the dialog's 12 pixels, margins, paddings and indents, the width and
// height of tables, cells and pictures, cell spans, borders and cell spacing.
constexpr int maxMessageFontPixels = 48;
constexpr int maxMessageFontPoints = 36;
constexpr int maxMessageSpacing = 40;
constexpr int maxMessageExtent = 2048;
constexpr int maxMessageSpan = 32;
constexpr int maxMessageBorder = 16;

enum class MessageHtmlCheck {
    Fits,
    TooLong,
    TooManyAttributes,
    TooDeep,
    TooManyElements,
    TablesTooDeep,
    TooManyCells,
    TextTooLong,
    WordTooLong,
    BreakingTooCostly,
    TooManyPictures,
    PicturesTooLarge,
    TooManyFonts,
};

struct MessageHtmlMeasure
{
    MessageHtmlCheck check = MessageHtmlCheck::Fits;
    // Counted on the kept tree up to the first bound passed.
    int depth = 0;
    int elements = 0;
    int deepestTable = 0;
    qint64 cells = 0;
    int textLength = 0;
    int longestWord = 0;
    qint64 breakWork = 0;
    int pictures = 0;
    qint64 drawnPixels = 0;
    int fonts = 0;
};

// The debug name of a check, "fits" for Fits.
const char *messageCheckName(MessageHtmlCheck check);

// The size a picture's address gives once decoded, or an invalid size for a
// picture that is not shown (its <img> is dropped). Called once for every
// kept <img> address, in the order of the markup.
using MessagePictureSize = std::function<QSize(const QString &source)>;

struct SanitizedMessage
{
    MessageHtmlMeasure measure;
    // The kept tree as markup; empty unless measure.check is Fits.
    QString html;
};

// Parses html and writes the kept tree of the allowlist (messagehtml.cpp):
// the elements and attributes a provider's message uses, inline styles of
// bounded values only, links to web and mail addresses, pictures of data:
// addresses and the program's own ":/img/" ones, each <img> with the width
// and height it is drawn at.
SanitizedMessage sanitizeMessageHtml(const QString &html, const MessagePictureSize &pictureSize);

// The readable text of html's parsed tree without styles and scripts, blocks
// on lines of their own, and at most maxMessagePlainTextLength characters.
QString messagePlainText(const QString &html);
