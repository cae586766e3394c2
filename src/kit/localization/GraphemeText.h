#pragma once
// Lengths in user-perceived characters (grapheme clusters) for template
// matching, with a fast path for plain ASCII, which is nearly every English text.

#include <QStringView>

namespace GraphemeText {

// UTF-16 length of the first `n` characters, or -1 when the text has fewer.
qsizetype prefixLength(QStringView text, int n);
// UTF-16 length of the last `n` characters, or -1 when the text has fewer.
qsizetype suffixLength(QStringView text, int n);
// The number of characters.
int count(QStringView text);
// True when the text has at least `n` characters.
bool hasAtLeast(QStringView text, int n);

} // namespace GraphemeText
