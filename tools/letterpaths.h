// The few capitals the pictures need, drawn as geometric outlines of our own.
#pragma once

#include <QPainterPath>
#include <QString>

class LetterPaths
{
public:
    // One capital of "KORVELIA" with its cap line at y = 0, its baseline at y = height and
    // its left edge at x = 0; stroke is the thickness of the stems. Any other character
    // gives an empty path.
    static QPainterPath letter(QChar c, qreal height, qreal stroke);

    // The word set from x = 0 on the same lines, letters apart by spacing × height (with a
    // little kerning of our own for the pairs that need it).
    static QPainterPath word(const QString &text, qreal height, qreal stroke, qreal spacing);
};
