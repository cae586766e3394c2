#include "localization/GraphemeText.h"

#include <QTextBoundaryFinder>

namespace GraphemeText {

namespace {

// Printable ASCII never combines with its neighbours, so each such unit
// before a boundary is one character on its own.
inline bool isSimple(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() < 0x7f;
}

// True when the n + 1 units at one end of the text (as many as it has) are
// simple, so that the first or last n characters are n units.
bool simpleEnd(QStringView text, int n, bool atEnd)
{
    for (qsizetype i = 0; i <= n && i < text.size(); ++i)
        if (!isSimple(text[atEnd ? text.size() - 1 - i : i]))
            return false;
    return true;
}

} // namespace

qsizetype prefixLength(QStringView text, int n)
{
    if (n <= 0)
        return 0;
    if (text.size() < n)
        return -1;
    if (simpleEnd(text, n, false))
        return n;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    for (int i = 0; i < n; ++i)
        if (finder.toNextBoundary() < 0)
            return -1;
    return finder.position();
}

qsizetype suffixLength(QStringView text, int n)
{
    if (n <= 0)
        return 0;
    if (text.size() < n)
        return -1;
    if (simpleEnd(text, n, true))
        return n;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    finder.toEnd();
    for (int i = 0; i < n; ++i)
        if (finder.toPreviousBoundary() < 0)
            return -1;
    return text.size() - finder.position();
}

int count(QStringView text)
{
    bool simple = true;
    for (QChar c : text)
        if (!isSimple(c)) {
            simple = false;
            break;
        }
    if (simple)
        return int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    int characters = 0;
    while (finder.toNextBoundary() >= 0)
        ++characters;
    return characters;
}

bool hasAtLeast(QStringView text, int n)
{
    return n <= 0 || prefixLength(text, n) >= 0;
}

} // namespace GraphemeText
