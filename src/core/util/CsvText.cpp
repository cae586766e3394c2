#include "CsvText.h"

namespace CsvText {

namespace {

bool needsQuotes(const QString &value)
{
    for (const QChar c : value)
        if (c == u',' || c == u';' || c == u'\t' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

bool splitsWhereQuotesAreNotSeen(QChar c)
{
    return c == u';' || c == u'\t' || c == u'\n' || c == u'\r';
}

QString quoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    out += u'"';
    for (const QChar c : value) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

} // namespace

QString quotedIfNeeded(const QString &value)
{
    return needsQuotes(value) ? quoted(value) : value;
}

bool readAsFormula(QStringView value)
{
    // A tab or a carriage return in front is itself how formulas are
    // smuggled past a check of the first character; other white space is
    // skipped by spreadsheets before they look for a formula's sign.
    if (value.isEmpty() || value.front() == u'\t' || value.front() == u'\r')
        return !value.isEmpty();
    for (const QChar c : value) {
        if (c.isSpace())
            continue;
        return c == u'=' || c == u'+' || c == u'-' || c == u'@';
    }
    return false;
}

QString guarded(const QString &value)
{
    // A spreadsheet told to split at a semicolon or a tab does not take a
    // quote in the middle of what it reads as a cell for the start of a
    // quoted one: it splits inside this cell there, and at a line break it
    // starts a new row. Each such piece is guarded as a cell of its own
    // would be.
    QString out;
    out.reserve(value.size() + 4);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const bool pieceStarts = i == 0 || splitsWhereQuotesAreNotSeen(value.at(i - 1));
        if (pieceStarts && readAsFormula(QStringView(value).mid(i)))
            out += u'\'';
        out += value.at(i);
    }
    return quotedIfNeeded(out);
}

QString guardedList(const QStringList &values, QChar separator)
{
    return guarded(values.join(separator));
}

} // namespace CsvText
