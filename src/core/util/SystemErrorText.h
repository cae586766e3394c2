#pragma once
// The operating system says what went wrong in English only. The Turkish
// app says it in Turkish for the failures a user meets at a file (a full
// disk, no permission, a file system gone read-only or away) and in the
// system's own words for the rest.

#include <QString>

namespace SystemErrorText {

// The system's own untranslated text for `code`, whatever the locale.
QString english(int code);
// The same in Turkish, lower case as strerror's follows a colon; the
// system's English for a code this table does not know.
QString turkish(int code);

} // namespace SystemErrorText
