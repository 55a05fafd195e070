#pragma once

// UTF-8 helpers for every text that counts characters: text fields and layout, chat, the
// relay's room keys. Positions are byte offsets that always sit on a character boundary; a
// malformed byte counts as one character so that nothing loops.

#include <cstddef>
#include <string>
#include <string_view>

namespace kw::utf8 {

// Byte offset of the character after the one at `pos` (s.size() at the end).
size_t next_boundary(std::string_view s, size_t pos);
// Byte offset of the character before `pos` (0 at the start).
size_t prev_boundary(std::string_view s, size_t pos);
// Number of characters.
size_t length(std::string_view s);
// Byte offset after the first `chars` characters (s.size() when the text is shorter).
size_t offset_of(std::string_view s, size_t chars);
// True when the bytes from `pos` start a well-formed character (no overlong forms or surrogates).
bool valid_at(std::string_view s, size_t pos);

// Text fit for a single-line field: malformed sequences and control characters are dropped,
// line breaks and tabs become spaces.
std::string sanitize_line(std::string_view s);

// One character per code point of `s` replaced with `mask` (a password field's bullets).
std::string masked(std::string_view s, std::string_view mask);

} // namespace kw::utf8
