/*
 * Trimming and case mapping by byte value, independent of the locale. Bytes outside ASCII pass
 * through unchanged, so UTF-8 text stays intact.
 */
#include "engine/core/text.h"

namespace kw {

namespace {

constexpr std::string_view ASCII_SPACE = " \t\n\r\f\v";

std::string map_ascii_range(std::string_view s, char from, char to) {
    std::string out(s);
    for (char& c : out) {
        // The 26 letters from `from` on: 'Q' - 'A' + 'a' gives 'q'.
        if (c >= from && c <= static_cast<char>(from + 25))
            c = static_cast<char>(c - from + to);
    }
    return out;
}

} // namespace

std::string_view trim_ascii_space(std::string_view s) {
    const size_t first = s.find_first_not_of(ASCII_SPACE);
    if (first == std::string_view::npos)
        return {};
    // A view into the caller's characters, valid only as long as they are.
    return s.substr(first, s.find_last_not_of(ASCII_SPACE) - first + 1);
}

std::string ascii_lower(std::string_view s) {
    return map_ascii_range(s, 'A', 'a');
}

std::string ascii_upper(std::string_view s) {
    return map_ascii_range(s, 'a', 'A');
}

} // namespace kw
