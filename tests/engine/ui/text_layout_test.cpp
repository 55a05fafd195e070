#include "engine/ui/text_layout.h"

#include "engine/core/utf8.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Every character is 10 pixels wide in span 0 and 20 in span 1.
double fixed_width(size_t span, std::string_view s) {
    return static_cast<double>(utf8::length(s)) * (span == 1 ? 20.0 : 10.0);
}
double measure0(std::string_view s) {
    return fixed_width(0, s);
}

std::vector<std::string> line_texts(const std::vector<LaidLine>& lines) {
    std::vector<std::string> out;
    for (const LaidLine& l : lines) {
        std::string t;
        for (const LaidRun& r : l.runs)
            t += r.text;
        out.push_back(t);
    }
    return out;
}

using Lines = std::vector<std::string>;

TEST(ElideText, CutsAtWholeCharactersToFitTheWidth) {
    struct Case {
        std::string text;
        double width;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Champions", 100, "Champions"}, // fits exactly: untouched
        {"Champions", 89, "Champio~"},   // 7 letters + ellipsis = 80
        {"Champions", 80, "Champio~"},
        {"Champions", 79, "Champi~"},
        {"Big room", 50, "Big~"}, // the space before the ellipsis goes
        {"\xC3\x9C"
         "ber",
         25, "\xC3\x9C~"}, // never half a character
        {"Champions", 10, "~"},
        {"Champions", 9, ""}, // not even the ellipsis fits
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(elide_text(c.text, c.width, measure0, "~"), c.expected)
            << c.text << " @" << c.width;
}

TEST(WrapSpans, BreaksAtSpacesAndInsideAWordOnlyWhenItAloneIsTooWide) {
    struct Case {
        std::string text;
        double width;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"one two three", 0, {"one two three"}}, // no limit
        {"one two three", 70, {"one two", "three"}},
        {"one two three", 69, {"one", "two", "three"}},
        {"a abcdefghijkl b", 50, {"a", "abcde", "fghij", "kl b"}}, // only the long word is cut
        {"short   gap", 60, {"short", "gap"}},                     // spaces at the wrap vanish
        {"  indented", 200, {"  indented"}},                       // but not at a paragraph's start
        {"first\nsecond\n\nfourth", 200, {"first", "second", "", "fourth"}},
        {"x", 5, {"x"}}, // a glyph wider than the line still shows
    };
    for (const Case& c : cases) {
        const std::vector<LaidLine> lines = wrap_spans({c.text}, c.width, fixed_width);
        EXPECT_EQ(line_texts(lines), c.expected) << c.text << " @" << c.width;
        // Only a lone character may overflow its line.
        for (const LaidLine& l : lines) {
            if (l.runs.size() == 1 && utf8::length(l.runs[0].text) > 1) {
                EXPECT_LE(l.width, c.width > 0 ? c.width : 1e9) << c.text;
            }
        }
    }
    EXPECT_TRUE(wrap_spans({}, 100, fixed_width).empty());
}

TEST(WrapSpans, AWordAcrossSpansStaysWholeAndRunsKeepTheirSpanAndPlace) {
    // "[09:05] Bob: hello" as time, name (twice as wide), colon, message spans.
    const std::vector<std::string_view> spans = {"[09:05] ", "Bob", ": hello there"};
    const std::vector<LaidLine> lines = wrap_spans(spans, 150, fixed_width);
    // "Bob:" is one word made of two spans: it may not break between "Bob" and ":".
    ASSERT_EQ(line_texts(lines), (Lines{"[09:05] Bob:", "hello there"}));
    const std::vector<LaidRun>& first = lines[0].runs;
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].span, 0u);
    EXPECT_EQ(first[1].span, 1u);
    EXPECT_EQ(first[1].x, 80.0);
    EXPECT_EQ(first[1].width, 60.0);
    EXPECT_EQ(first[2].text, ":");
    EXPECT_EQ(first[2].x, 140.0);
    EXPECT_EQ(lines[0].width, 150.0);
    ASSERT_EQ(lines[1].runs.size(), 1u);
    EXPECT_EQ(lines[1].runs[0].x, 0.0);
    EXPECT_EQ(lines[1].runs[0].span, 2u);

    // A word across spans too wide for a line is cut where it stops fitting, measured in each
    // span's own widths: "Bo" 20 + "b" 20, then "by" 40.
    const std::vector<LaidLine> narrow = wrap_spans({"Bo", "bby"}, 45, fixed_width);
    EXPECT_EQ(line_texts(narrow), (Lines{"Bob", "by"}));
    EXPECT_EQ(narrow[0].runs.size(), 2u);
    EXPECT_EQ(narrow[0].width, 40.0);
}

} // namespace
} // namespace kw
