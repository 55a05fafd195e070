/*
 * Pins down how JSON text is parsed and how values are read out of it. Parsing refuses malformed
 * or too deeply nested text, and the object variant also refuses valid JSON of another type. The
 * readers come in three styles: read_* returns a fallback for a missing or wrongly typed value,
 * optional_* returns nothing for either, and checked_string accepts a missing key but fails on a
 * wrong type. The last tests cover writing JSON back out and hex colours.
 */
#include "engine/core/json_read.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

// Builds depth opening brackets followed by as many closing ones: nested(2, '[', ']') gives
// "[[]]".
std::string nested(int depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonRead, ParseObjectRejectsWhatIsNotAnObject) {
    // "[1,2]", "42", "\"text\"" and "null" are valid JSON and fail only for not being objects; the
    // array is accepted by parse_json below.
    const char* bad[] = {"",   "{",        "{\"a\":}", "{\"a\":1,}",         "nul",     "[1,2]",
                         "42", "\"text\"", "null",     "{\"a\":1} trailing", "{'a':1}", "\xff\xfe"};
    for (const char* text : bad)
        EXPECT_FALSE(parse_json_object(text)) << text;
    EXPECT_TRUE(parse_json("[1,2]"));
    EXPECT_TRUE(parse_json_object(" {\"a\": [1, {\"b\": null}]} "));
}

TEST(JsonRead, DepthLimitCountsOnlyRealBrackets) {
    EXPECT_TRUE(parse_json(nested(MAX_JSON_DEPTH, '[', ']')));
    EXPECT_FALSE(parse_json(nested(MAX_JSON_DEPTH + 1, '[', ']')));
    // The enclosing object takes one level itself, so arrays that fit the limit on their own are
    // one level too deep here.
    EXPECT_FALSE(parse_json("{\"a\":" + nested(MAX_JSON_DEPTH, '[', ']') + "}"));
    // Deep enough to overflow a recursive parser's stack if it were let through.
    EXPECT_FALSE(parse_json_object("{\"a\":" + nested(200000, '[', ']') + "}"));
    // Brackets inside strings, also after an escaped quote, are text.
    const std::string in_string = "{\"s\":\"\\\"" + nested(100, '[', ']') + "\"}";
    EXPECT_TRUE(parse_json_object(in_string));
}

TEST(JsonRead, ReadersFallBackOnMissingKeysAndWrongTypes) {
    const Json obj = *parse_json_object(
        R"({"i": 7, "f": 2.75, "neg": -2.9, "big": 1e300, "s": "x", "b": true, "n": null,
            "arr": [1, 2], "obj": {"k": 1}, "v": [3, 4.5, 9], "short": [1], "mixed": [1, "2"],
            "u": 18446744073709551615})");
    EXPECT_EQ(read_int(obj, "i", -1), 7);
    EXPECT_EQ(read_int(obj, "f", -1), 2); // floats truncate towards zero
    EXPECT_EQ(read_int(obj, "neg", -1), -2);
    EXPECT_EQ(read_int(obj, "big", -1), -1); // out of range
    EXPECT_EQ(read_int(obj, "u", -1), -1);
    // A boolean is not a number here: true gives the fallback, not 1.
    for (const char* k : {"s", "b", "n", "arr", "obj", "missing"})
        EXPECT_EQ(read_int(obj, k, -1), -1) << k;

    EXPECT_DOUBLE_EQ(read_float(obj, "i", 0), 7.0);
    EXPECT_DOUBLE_EQ(read_float(obj, "s", 0.5), 0.5);
    EXPECT_DOUBLE_EQ(read_float(obj, "b", 0.5), 0.5);
    EXPECT_TRUE(read_bool(obj, "b", false));
    EXPECT_FALSE(read_bool(obj, "i", false)); // no truthiness
    EXPECT_EQ(read_string(obj, "s", "d"), "x");
    EXPECT_EQ(read_string(obj, "i", "d"), "d");
    EXPECT_EQ(read_string(obj, "n", "d"), "d");

    EXPECT_EQ(read_object(obj, "obj").size(), 1u);
    // A value of the wrong type yields an empty container of the requested kind, so callers can
    // iterate over the result without checking it.
    EXPECT_TRUE(read_object(obj, "arr").is_object());
    EXPECT_TRUE(read_object(obj, "arr").empty());
    EXPECT_TRUE(read_array(obj, "obj").is_array());
    EXPECT_EQ(read_array(obj, "arr").size(), 2u);

    // A vector needs at least two numbers and ignores the rest: [3, 4.5, 9] reads as (3, 4.5),
    // while [1] and [1, "2"] give the fallback.
    EXPECT_EQ(read_vec2(obj, "v", {}), Vec2(3, 4.5));
    for (const char* k : {"short", "mixed", "s", "obj"})
        EXPECT_EQ(read_vec2(obj, k, {-1, -1}), Vec2(-1, -1)) << k;
    // Components are not clamped to 0-1, so 9 survives as blue. The two-element "arr" is too short
    // for a colour and gives the fallback.
    EXPECT_EQ(read_color(obj, "v", Color::black()), Color(3, 4.5f, 9));
    EXPECT_EQ(read_color(obj, "arr", Color::black()), Color::black());
}

TEST(JsonRead, OptionalReadersTellAbsentAndWrongFromAValue) {
    const Json obj = *parse_json_object(
        R"({"i": 7, "f": 2.5, "s": "x", "b": false, "n": null, "rgb": [0.5, 1, 0],
            "rgba": [0.5, 1, 0, 1], "rg": [0.5, 1], "mixed": [0.5, "1", 0]})");
    EXPECT_EQ(optional_int(obj, "i"), 7);
    EXPECT_EQ(optional_int(obj, "f"), 2);
    EXPECT_EQ(optional_float(obj, "i"), 7.0);
    // The result holds a value, and that value is false; an absent key would give an empty result,
    // which does not compare equal to false.
    EXPECT_EQ(optional_bool(obj, "b"), false);
    EXPECT_EQ(optional_string(obj, "s"), "x");
    EXPECT_EQ(optional_string_view(obj, "s"), "x");
    // An explicit null counts as no value, just like a missing key.
    for (const char* k : {"n", "missing", "rgb"}) {
        EXPECT_FALSE(optional_int(obj, k)) << k;
        EXPECT_FALSE(optional_float(obj, k)) << k;
        EXPECT_FALSE(optional_bool(obj, k)) << k;
        EXPECT_FALSE(optional_string(obj, k)) << k;
    }
    EXPECT_FALSE(optional_bool(obj, "i")); // no truthiness
    EXPECT_FALSE(optional_string(obj, "i"));

    // A colour is exactly three numbers, wherever it is read.
    EXPECT_EQ(optional_color(obj, "rgb"), Color(0.5f, 1, 0));
    EXPECT_EQ(read_color(obj, "rgb", Color::black()), Color(0.5f, 1, 0));
    for (const char* k : {"rgba", "rg", "mixed", "s", "missing"}) {
        EXPECT_FALSE(optional_color(obj, k)) << k;
        EXPECT_EQ(read_color(obj, k, Color::black()), Color::black()) << k;
    }

    // Absent takes the fallback; present but not a string is an error.
    EXPECT_EQ(checked_string(obj, "missing", "d"), "d");
    EXPECT_EQ(checked_string(obj, "s", "d"), "x");
    EXPECT_FALSE(checked_string(obj, "i", "d"));
    // Null is present but not a string, so it fails here, although read_string gives the fallback
    // for it.
    EXPECT_FALSE(checked_string(obj, "n", "d"));

    double three[3];
    // Takes as many leading numbers as the array has room for: from [0.5, 1, 0, 1] the third is 0
    // and the fourth is ignored. Too few elements, or one that is not a number, make it fail.
    EXPECT_TRUE(as_numbers(obj["rgba"], three));
    EXPECT_EQ(three[2], 0.0);
    EXPECT_FALSE(as_numbers(obj["rg"], three));
    EXPECT_FALSE(as_numbers(obj["mixed"], three));
}

// Looking up a key in an array, number, string or null behaves like a missing key.
TEST(JsonRead, ReadersOnNonObjectsReturnTheFallback) {
    for (const char* text : {"[1,2]", "5", "\"s\"", "null"}) {
        const Json v = *parse_json(text);
        EXPECT_EQ(read_int(v, "a", 3), 3) << text;
        EXPECT_EQ(read_string(v, "a", "d"), "d") << text;
        EXPECT_FALSE(has_key(v, "a")) << text;
    }
}

TEST(JsonRead, DumpReplacesInvalidUtf8InsteadOfThrowing) {
    Json obj = Json::object();
    // The byte 0xff occurs nowhere in valid UTF-8.
    obj["name"] = std::string("ok\xff");
    const std::string text = dump_json(obj);
    EXPECT_NE(text.find("ok"), std::string::npos);
    // The output must parse again, so replacing the bad byte has to leave well-formed text.
    EXPECT_TRUE(parse_json_object(text));
}

TEST(ColorFromHex, AcceptsOnlyHashAndSixOrEightHexDigits) {
    struct Case {
        const char* text;
        std::optional<Color> expected;
    };
    // Both digit cases are accepted, and 80 in hex is 128, hence 128 / 255. In the eight-digit
    // form alpha comes last. "#ff 000" has the right length, so each character must be checked as
    // well.
    const Case cases[] = {
        {"#ff8000", Color(1, 128 / 255.0f, 0)},
        {"#FF8000", Color(1, 128 / 255.0f, 0)},
        {"#00000080", Color(0, 0, 0, 128 / 255.0f)},
        {"ff8000", std::nullopt},
        {"#ff800", std::nullopt},
        {"#ff80000", std::nullopt},
        {"#gg0000", std::nullopt},
        {"#ff 000", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = Color::from_hex(c.text);
        // Once both sides agree on having a value, expected can be dereferenced whenever got is
        // set.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(*got, *c.expected) << c.text;
        }
    }
    // An opaque colour is written with six lowercase digits and no alpha.
    EXPECT_EQ(Color::from_hex("#1a2b3c")->to_hex(), "#1a2b3c");
}

} // namespace
} // namespace kw
