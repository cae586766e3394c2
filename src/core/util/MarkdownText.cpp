#include "MarkdownText.h"

namespace MarkdownText {

namespace {

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Emphasis, code, links and images, inline HTML and entities, strikethrough
// and the backslash itself. A line break never reaches the text, so what
// only counts at the start of a line (headings, list markers, quotes)
// cannot start one.
bool isMarkup(char16_t c)
{
    switch (c) {
    case u'\\': case u'`': case u'*': case u'_': case u'[': case u']':
    case u'<': case u'>': case u'&': case u'~': case u'!':
        return true;
    default:
        return false;
    }
}

} // namespace

QString escaped(const QString &value, Place place)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (isLineBreak(c)) {
            if (c == u'\r' && i + 1 < value.size() && value.at(i + 1) == u'\n')
                ++i;
            out += u' ';
            continue;
        }
        if (isMarkup(c) || (c == u'|' && place == Place::tableCell))
            out += u'\\';
        out += QChar(c);
    }
    return out;
}

} // namespace MarkdownText
