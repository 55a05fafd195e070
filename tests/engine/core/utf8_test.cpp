/*
 * Walks UTF-8 strings by character in both directions, over valid and malformed bytes, and checks
 * the helpers that clean or mask a line of text. Expected positions are byte offsets, while
 * lengths count characters.
 */
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

TEST(Utf8, BoundariesStepOverWholeCharactersAndMalformedBytesOneByOne) {
    const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a é € 😀 z
    std::vector<size_t> forward;
    for (size_t p = 0; p < s.size(); p = utf8::next_boundary(s, p))
        forward.push_back(p);
    EXPECT_EQ(forward, (std::vector<size_t>{0, 1, 3, 6, 10}));
    std::vector<size_t> back;
    for (size_t p = s.size(); p > 0;)
        back.push_back(p = utf8::prev_boundary(s, p));
    EXPECT_EQ(back, (std::vector<size_t>{10, 6, 3, 1, 0}));
    EXPECT_EQ(utf8::length(s), 5u);
    // Three characters take 1 + 2 + 3 bytes; an index past the end gives the size.
    EXPECT_EQ(utf8::offset_of(s, 3), 6u);
    EXPECT_EQ(utf8::offset_of(s, 99), s.size());

    // A stray continuation byte, a cut-off sequence and an overlong '/' are one character each
    // per byte, in both directions.
    const std::string bad = "\xC3\xA9\x80"
                            "\xE2\x82"
                            "\xC0\xAF";
    // One whole é, then five bytes that each count alone: 1 + 1 + 2 + 2 = 6.
    size_t n = 0;
    for (size_t p = 0; p < bad.size(); p = utf8::next_boundary(bad, p))
        ++n;
    size_t m = 0;
    for (size_t p = bad.size(); p > 0; p = utf8::prev_boundary(bad, p))
        ++m;
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(m, 6u);
}

TEST(Utf8, SanitizeKeepsOneCleanLine) {
    EXPECT_EQ(utf8::sanitize_line("a\tb\r\nc"), "a b  c");
    // The explicit length keeps the embedded NUL, where a plain literal would end. Only the escape
    // byte goes; its printable tail stays.
    EXPECT_EQ(utf8::sanitize_line(std::string("x\0y\x1b[31m\x7f", 9)), "xy[31m");
    EXPECT_EQ(utf8::sanitize_line("\xC2\x85gr\xC3\xBC\xC3\x9F\xFF\xED\xA0\x80"),
              "gr\xC3\xBC\xC3\x9F"); // C1, bad, surrogate
    // One mark per character, so the two-byte ä gives a single star.
    EXPECT_EQ(utf8::masked("p\xC3\xA4ss", "*"), "****");
}

} // namespace
} // namespace kw
