#pragma once
// JSON text taken as bytes rather than through the parser: checked before it
// is copied into other JSON, mended where only its strings are bad, and made
// inert for a terminal.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Json {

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
