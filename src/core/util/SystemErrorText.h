#pragma once
// The operating system says what went wrong in English only, and that is
// the reason an English sentence carries. A sentence in another language
// takes its reason from that language's own table (the wording's).

#include <QString>

namespace SystemErrorText {

// The system's own untranslated text for `code`, whatever the locale.
QString english(int code);

} // namespace SystemErrorText
