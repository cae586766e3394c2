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

QString guarded(const QString &value)
{
    if (!value.isEmpty()) {
        const QChar first = value.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@')
            return quotedIfNeeded(u'\'' + value);
    }
    return quotedIfNeeded(value);
}

} // namespace CsvText
