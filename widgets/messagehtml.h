#pragma once

#include <QString>

class QTextDocument;

// The HTML of a message comes from the downloaded configuration. A message is
// measured twice before any layout: its markup by a cheap scan, so that Qt's
// own parse stays short, and then the document Qt built from it, for what the
// layout will cost. The bounds are far beyond what a real announcement uses.

// The markup: its whole length (a small data: picture fits) and its opening
// tags (Qt's parse takes time quadratic in their nesting).
constexpr int maxMessageHtmlLength = 1024 * 1024;
constexpr int maxMessageTags = 2000;
// Qt gives every row of a table as many cells as its widest row, so a few
// tags can ask for a grid of millions. Bounded on the rows and cells the tags
// can name (rows x the columns of every cell, spans included) before parsing.
constexpr int maxMessageGridCells = 64 * 1024;
// The widest span Qt itself gives a cell.
constexpr int maxQtColumnSpan = 20480;

// The document: tables in tables (layout time grows about twice per level),
// blocks (a table's every cell is one), characters, and one run of them
// without a blank, and the sum of the squares of those runs' lengths: in a
// narrow column every run is broken into lines of one character, and each
// line looks again through the rest of its run. Pictures: every one is
// painted from its own copy of the decoded picture.
constexpr int maxMessageTableDepth = 4;
constexpr int maxMessageBlocks = 4000;
constexpr int maxMessageTextLength = 16 * 1024;
constexpr int maxMessageWordLength = 512;
constexpr qint64 maxMessageBreakWork = 1024 * 1024;
constexpr int maxMessagePictures = 64;
// What a message shown as plain text keeps at most.
constexpr int maxMessagePlainTextLength = 16 * 1024;

enum class MessageHtmlCheck {
    Fits,
    TooLong,
    TooManyTags,
    TableGridTooLarge,
    TablesTooDeep,
    TooManyBlocks,
    TextTooLong,
    WordTooLong,
    BreakingTooCostly,
    TooManyPictures,
};

struct MessageHtmlMeasure
{
    MessageHtmlCheck check = MessageHtmlCheck::Fits;
    // Counted up to the first bound passed.
    int tags = 0;
    qint64 gridCells = 0;
    int deepestTable = 0;
    int blocks = 0;
    int textLength = 0;
    int longestWord = 0;
    qint64 breakWork = 0;
    int pictures = 0;
};

// The debug name of a check, "fits" for Fits.
const char *messageCheckName(MessageHtmlCheck check);

// The cheap bound on the markup, before Qt parses it: its length, its opening
// tags (every '<' that does not start a closing tag) and the table grid they
// can ask for (every tag named "tr", "td" or "th" as Qt reads the name, with
// its entities, may start a row; every "td" or "th" takes its "colspan").
MessageHtmlMeasure measureMessageHtml(const QString &html);

// What the layout of a parsed, not yet laid out document will cost, walked
// over the frames and blocks Qt built: the nesting of its tables, its blocks,
// their characters and runs without a blank (only blanks, tabs and line
// breaks end one), and its pictures.
MessageHtmlMeasure measureMessageDocument(const QTextDocument &document);

// The readable text of html without its tags, comments, styles and scripts,
// with the common entities replaced, blocks on lines of their own, and at
// most maxMessagePlainTextLength characters.
QString messagePlainText(const QString &html);
