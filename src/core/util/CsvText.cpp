#include "CsvText.h"

namespace CsvText {

namespace {

bool needsQuotes(const QString &value)
{
    for (const QChar c : value)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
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

bool readAsFormula(const QString &value)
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
    return quotedIfNeeded(readAsFormula(value) ? u'\'' + value : value);
}

} // namespace CsvText
