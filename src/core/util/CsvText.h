#pragma once
// Field escaping shared by the comma-separated exports.

#include <QString>

namespace CsvText {

// Doubles every double quote and encloses the value in double quotes when it
// holds a comma, a double quote, a line feed or a carriage return; otherwise
// the value as is. A bare carriage return would end the row for spreadsheet
// and CSV readers, so it is quoted like a line feed.
QString quotedIfNeeded(const QString &value);

// Whether a spreadsheet would take the cell for a formula: it starts with a
// tab or a carriage return, or with "=", "+", "-" or "@" after any white
// space.
bool readAsFormula(const QString &value);

// Puts an apostrophe in front of a value a spreadsheet would read as a
// formula, so that it shows as text instead of running, then quotes it like
// quotedIfNeeded.
QString guarded(const QString &value);

} // namespace CsvText
