#pragma once
// JSON text taken as bytes rather than through the parser: checked before it
// is copied into other JSON, mended where only its strings are bad, and made
// inert for a terminal.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Json {

// The text after a UTF-8 byte-order mark, which some editors (many on
// Windows) put first and JSON does not allow; the text itself without one.
std::string_view withoutByteOrderMark(std::string_view text);

// Where a byte of text lies, as an editor counts: lines from 1, split at
// "\n"; columns from 1, in characters (each UTF-8 lead byte or stray byte
// one).
struct TextPlace {
    size_t line = 1;
    size_t column = 1;
    bool operator==(const TextPlace &) const = default;
};
TextPlace placeOf(std::string_view text, size_t offset);

// Where the first thing that is not JSON lies in `text`: the stray comma
// before a closing bracket, the first byte no JSON value or punctuation may
// start with, the end of a text cut short. Strings are only checked for
// their escapes and end (bad UTF-8 and raw control characters are mended
// elsewhere). Nothing when the syntax holds (the text may still be refused
// for its depth or a number out of range).
std::optional<TextPlace> firstSyntaxError(std::string_view text);

// Whether JSON text can be copied as it is into other JSON text: valid
// UTF-8, no raw control character inside a string and no unpaired surrogate
// escape. The rest of the syntax is not checked here.
bool isSoundText(std::string_view text);

// The text with each bad sequence in a string replaced by U+FFFD: an invalid
// UTF-8 sequence (an encoded surrogate included), a raw control character,
// an unpaired surrogate escape ("\ud800"). Nothing when there is none.
// `at` (when given) receives the offsets in the result where a replacement
// starts.
std::optional<std::string> mendedText(std::string_view text, std::vector<size_t> *at = nullptr);

// Code points that a terminal obeys or that reorder what it shows, though
// JSON allows them raw: DEL, the C1 controls and the bidirectional controls
// (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069).
bool isTerminalControl(char32_t c);

// Appends JSON text with every isTerminalControl code point in it written
// as a \uXXXX escape. Such a code point can only stand in a string of valid
// text, where the escape means the same.
void appendForTerminal(std::string &out, std::string_view text);

} // namespace Json
