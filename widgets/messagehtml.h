#pragma once

#include <QString>

// The HTML of a message comes from the downloaded configuration. Qt's text
// layout takes time exponential in the nesting of tables and recurses once
// per level, so a message is measured by a linear scan of its own before the
// view is given it. The bounds are far beyond what a real announcement uses.
constexpr int maxMessageTableDepth = 4;
constexpr int maxMessageElementDepth = 32;
constexpr int maxMessageElements = 4000;
// The whole text with its markup (a small data: picture fits), the text
// outside the markup, and one run of it without a blank: Qt's line breaking
// takes time quadratic in the length of a word.
constexpr int maxMessageHtmlLength = 1024 * 1024;
constexpr int maxMessageTextLength = 64 * 1024;
constexpr int maxMessageWordLength = 4096;
// What a message shown as plain text keeps at most.
constexpr int maxMessagePlainTextLength = 16 * 1024;

enum class MessageHtmlCheck {
    Fits,
    TooLong,
    WordTooLong,
    TooManyElements,
    ElementsTooDeep,
    TablesTooDeep,
};

struct MessageHtmlMeasure
{
    MessageHtmlCheck check = MessageHtmlCheck::Fits;
    // Counted up to the first bound passed.
    int textLength = 0;
    int longestWord = 0;
    int elements = 0;
    int deepestElement = 0;
    int deepestTable = 0;
};

// Measures html the way Qt's HTML reader nests it, erring on the deep side:
// every '<' starts a tag, "<br>", "<hr>", "<img>" and "<meta>" hold nothing,
// a tag closed by '/' holds nothing, a closing tag ends the nearest open one
// of its name (and all opened inside it) or nothing, a cell or row outside a
// table opens the table Qt adds for it.
MessageHtmlMeasure measureMessageHtml(const QString &html);

// The readable text of html without its tags, comments, styles and scripts,
// with the common entities replaced, blocks on lines of their own, and at
// most maxMessagePlainTextLength characters.
QString messagePlainText(const QString &html);
