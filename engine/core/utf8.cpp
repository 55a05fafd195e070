/*
 * Steps through UTF-8 text by character while tolerating malformed bytes. sequence_length() is the
 * one judge of what is well formed, and the other functions build on it: a byte that starts no
 * valid character counts as a character of its own, so walks in either direction advance and end.
 * Positions are byte offsets, counts are characters.
 */
#include "engine/core/utf8.h"

namespace kw::utf8 {

namespace {

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed character at `pos`, 0 when the bytes there are malformed.
size_t sequence_length(std::string_view s, size_t pos) {
    const auto c0 = static_cast<unsigned char>(s[pos]);
    if (c0 < 0x80)
        return 1;
    size_t len = 0;
    unsigned cp = 0;
    // C0 and C1 could only start overlong forms, and leads above F4 only values past 10FFFF, so
    // both fall through to 0.
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        len = 2;
        cp = c0 & 0x1F;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        len = 3;
        cp = c0 & 0x0F;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        len = 4;
        cp = c0 & 0x07;
    } else {
        return 0;
    }
    if (pos + len > s.size())
        return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto c = static_cast<unsigned char>(s[pos + i]);
        if (!is_continuation(c))
            return 0;
        // Each continuation byte adds six bits: E2 82 AC becomes 0x2, 0x82, then 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects three-byte forms of values that fit in two bytes, and the surrogates, which are not
    // characters.
    if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
        return 0;
    if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
        return 0;
    return len;
}

// Checks nothing itself: `len` must be the nonzero result of sequence_length() at the same
// position.
unsigned decode(std::string_view s, size_t pos, size_t len) {
    const auto c0 = static_cast<unsigned char>(s[pos]);
    if (len == 1)
        return c0;
    unsigned cp = c0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t i = 1; i < len; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
    return cp;
}

} // namespace

size_t next_boundary(std::string_view s, size_t pos) {
    if (pos >= s.size())
        return s.size();
    const size_t len = sequence_length(s, pos);
    // Moving at least one byte keeps loops over malformed text from standing still.
    return pos + (len == 0 ? 1 : len);
}

size_t prev_boundary(std::string_view s, size_t pos) {
    if (pos == 0)
        return 0;
    if (pos > s.size())
        pos = s.size();
    // Walk back over continuation bytes to a lead byte; it counts only when its character ends
    // exactly at `pos`, otherwise the last byte is a malformed character of its own.
    size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && is_continuation(static_cast<unsigned char>(s[start])))
        --start;
    // For 'a' E2 82 and pos 3 the walk stops at E2, whose character is cut short, so the result is
    // 2.
    return sequence_length(s, start) == pos - start ? start : pos - 1;
}

size_t length(std::string_view s) {
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); pos = next_boundary(s, pos))
        ++n;
    return n;
}

size_t offset_of(std::string_view s, size_t chars) {
    size_t pos = 0;
    for (size_t i = 0; i < chars && pos < s.size(); ++i)
        pos = next_boundary(s, pos);
    // Asking for more characters than there are gives the size of the text.
    return pos;
}

bool valid_at(std::string_view s, size_t pos) {
    return pos < s.size() && sequence_length(s, pos) > 0;
}

std::string sanitize_line(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) {
        const size_t len = sequence_length(s, pos);
        // Malformed bytes are dropped one at a time, so a valid character right after them
        // survives.
        if (len == 0) {
            ++pos;
            continue;
        }
        const unsigned cp = decode(s, pos, len);
        // Each of these becomes its own space, so CR LF gives two. The remaining control
        // characters, up to 9F, are dropped.
        if (cp == '\n' || cp == '\r' || cp == '\t') {
            out += ' ';
        } else if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F)) {
            out.append(s.substr(pos, len));
        }
        pos += len;
    }
    return out;
}

std::string masked(std::string_view s, std::string_view mask) {
    std::string out;
    // One mask per character, not per byte: a two-byte letter shows a single mask.
    for (size_t i = length(s); i > 0; --i)
        out.append(mask);
    return out;
}

} // namespace kw::utf8
