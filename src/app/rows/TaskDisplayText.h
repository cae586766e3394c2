#pragma once
// How much of a task's own text (title, note, subtask) any surface shows.
// A title or note can be as long as a file allows (a paste gone wrong, a
// generated workspace): laid out whole it freezes the window for minutes or
// exhausts memory. Every presenter, row and live file shows it through this
// one rule; the workspace keeps the text whole and untouched.

#include <QString>

namespace TaskDisplayText {

// Characters (UTF-16 units) a title may show; a note may show more.
inline constexpr qsizetype titleLimit = 400;
inline constexpr qsizetype noteLimit = 20000;

// `text` as it may be shown: whole when it is within `limit`, else its start
// cut at a character boundary (never inside a grapheme cluster) and an
// ellipsis. Returns the same shared string when nothing is cut.
QString shown(const QString &text, qsizetype limit = titleLimit);

// Whether shown() cuts `text`: a surface that edits the text must not write
// the shortened form back.
inline bool isCut(const QString &text, qsizetype limit = titleLimit)
{
    return text.size() > limit;
}

} // namespace TaskDisplayText
