#pragma once

// Reading wire and file JSON without exceptions: the one family of readers for the game,
// the engine and the relay. Every read either takes a default or says "nothing" when the
// key is absent or holds the wrong kind of value; numbers convert explicitly.

#include "engine/core/color.h"
#include "engine/core/vec2.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kw {

using Json = nlohmann::json;

// Deepest nesting accepted from outside before parsing; nlohmann's parser is recursive.
inline constexpr int MAX_JSON_DEPTH = 64;

// True when no array or object in `text` nests deeper than `max_depth`. Brackets inside
// strings are skipped. Cheap: one pass, no allocation.
bool json_depth_within(std::string_view text, int max_depth = MAX_JSON_DEPTH);

// Parses `text`; nothing when it is not JSON or nests too deep.
std::optional<Json> parse_json(std::string_view text, int max_depth = MAX_JSON_DEPTH);
// As parse_json, and only a JSON object counts.
std::optional<Json> parse_json_object(std::string_view text, int max_depth = MAX_JSON_DEPTH);

// Serialises without throwing on invalid UTF-8 (bad sequences are replaced).
std::string dump_json(const Json& value);

// The member `key` of `obj`; nullptr when `obj` is not an object or has no such member.
const Json* find_member(const Json& obj, std::string_view key);

// Conversions of one value; nothing when it is of the wrong kind.
// Floats: any JSON number.
std::optional<double> as_number(const Json& value);
// Integers: a JSON integer, or a float truncated towards zero (when in range).
std::optional<int64_t> as_int(const Json& value);
// Bools: only a JSON bool (no truthiness).
std::optional<bool> as_bool(const Json& value);
// Strings: only a JSON string; the view points into `value`.
std::optional<std::string_view> as_string(const Json& value);
// An array of at least two numbers as (x, y).
std::optional<Vec2> as_vec2(const Json& value);
// An array of exactly three numbers as red, green, blue in 0..1 (opaque).
std::optional<Color> as_color(const Json& value);
// An array of at least out.size() numbers, its first ones written to `out`; false otherwise.
bool as_numbers(const Json& value, std::span<double> out);

// Members with a default, returned when the key is absent or holds the wrong kind of value;
// the conversions are those above.
int64_t read_int(const Json& obj, std::string_view key, int64_t fallback);
double read_float(const Json& obj, std::string_view key, double fallback);
bool read_bool(const Json& obj, std::string_view key, bool fallback);
std::string read_string(const Json& obj, std::string_view key, std::string_view fallback);
// The member when it is an object (or array); an empty one of that kind otherwise.
Json read_object(const Json& obj, std::string_view key);
Json read_array(const Json& obj, std::string_view key);
Vec2 read_vec2(const Json& obj, std::string_view key, Vec2 fallback);
Color read_color(const Json& obj, std::string_view key, Color fallback);

// Members where absence matters ("keep the current value"): nothing when the key is absent
// or holds the wrong kind of value.
std::optional<int64_t> optional_int(const Json& obj, std::string_view key);
std::optional<double> optional_float(const Json& obj, std::string_view key);
std::optional<bool> optional_bool(const Json& obj, std::string_view key);
std::optional<std::string> optional_string(const Json& obj, std::string_view key);
std::optional<std::string_view> optional_string_view(const Json& obj, std::string_view key);
std::optional<Color> optional_color(const Json& obj, std::string_view key);

// A string member where a wrong kind is an error rather than a default: `fallback` when the
// key is absent, nothing when it holds something other than a string.
std::optional<std::string> checked_string(const Json& obj, std::string_view key,
                                          std::string_view fallback);

inline bool has_key(const Json& obj, std::string_view key) {
    return obj.is_object() && obj.find(key) != obj.end();
}

} // namespace kw
