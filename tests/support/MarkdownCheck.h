#pragma once
// Reads exported Markdown back the way a renderer would, for tests that a
// text from the workspace or the settings cannot change a report's
// structure: a table cell stays one cell, a line stays one line, and no
// markup or HTML is left bare.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace PelkTest {

// The cells of a pipe-table line, split at the pipes no backslash escapes
// (the first and last are what lies outside the outer pipes).
inline QStringList markdownCells(const QString &line)
{
    QStringList out{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'\\' && i + 1 < line.size()) {
            out.last() += line.mid(i, 2);
            ++i;
        } else if (line[i] == u'|') {
            out << QString();
        } else {
            out.last() += line[i];
        }
    }
    return out;
}

// The cells of the only row of the table headed `header`, whose next line
// must be blank; empty when there is no such table or it has more rows.
inline QStringList onlyTableRow(const QStringList &lines, const QString &header)
{
    const qsizetype at = lines.indexOf(header);
    if (at < 0 || at + 3 >= lines.size() || !lines.at(at + 3).isEmpty())
        return {};
    return markdownCells(lines.at(at + 2));
}

// What stands before the amount that ends `text` (the currency of "€12.50");
// a null string when it does not end with one.
inline QString beforeAmount(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral("^(.*\\D)\\d+\\.\\d\\d$"));
    const QRegularExpressionMatch match = amount.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The text a renderer shows: each backslash escape taken off.
inline QString markdownRendered(const QString &text)
{
    static const QRegularExpression escape(QStringLiteral("\\\\([!-/:-@\\[-`{-~])"));
    return QString(text).replace(escape, QStringLiteral("\\1"));
}

// A value as it should read once set into one line: each line break a space.
inline QString onOneLine(const QString &value)
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}]"));
    return QString(value).replace(breaks, QStringLiteral(" "));
}

// The first character a renderer would take as markup or HTML that no
// backslash escapes; a null character when there is none.
inline QChar bareMarkup(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
            continue;
        }
        if (QStringLiteral("<>&*_`[]~!").contains(text[i]))
            return text[i];
    }
    return QChar();
}

} // namespace PelkTest
