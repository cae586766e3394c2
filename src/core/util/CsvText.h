#pragma once
// Field escaping shared by the comma-separated exports.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace CsvText {

// Doubles every double quote and encloses the value in double quotes when it
// holds a comma, a semicolon, a tab, a double quote, a line feed or a
// carriage return; otherwise the value as is. A bare carriage return would
// end the row for spreadsheet and CSV readers, so it is quoted like a line
// feed; a semicolon or a tab is the separator where a spreadsheet reads the
// file with one (the Turkish default among them), and would split the cell
// there and read what follows as a cell of its own.
QString quotedIfNeeded(const QString &value);

// Whether a spreadsheet would take the cell for a formula: it starts with a
// tab or a carriage return, or with "=", "+", "-" or "@" after any white
// space.
bool readAsFormula(QStringView value);

// Puts an apostrophe in front of a value a spreadsheet would read as a
// formula, so that it shows as text instead of running, and in front of
// each part after a semicolon, a tab or a line break that would (a
// spreadsheet set to split at one of those reads that part as a cell of its
// own, quotes or not); then quotes it like quotedIfNeeded.
QString guarded(const QString &value);

// Several values in one cell, joined by `separator`, each guarded as a cell
// is: guarded() of the joined text, for a separator guarded() splits at.
QString guardedList(const QStringList &values, QChar separator);

} // namespace CsvText
