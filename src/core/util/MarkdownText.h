#pragma once
// Text from the workspace set into a Markdown document: whatever a title,
// tag or project name holds, the document keeps the structure it was
// written with (a cell stays one cell, an item stays one line) and the text
// reads the same once rendered.

#include <QString>

namespace MarkdownText {

enum class Place {
    listItem,    // inside one line of a list
    tableCell,   // inside one cell of a pipe table
};

// Every character Markdown (with the common table and strikethrough
// extensions) or inline HTML would take as markup is escaped with a
// backslash; each line break becomes a space. In a table cell the column
// separator is escaped too.
QString escaped(const QString &value, Place place);

} // namespace MarkdownText
