#pragma once

// Reading wire and file JSON without exceptions. Every read takes a default that is returned
// when the key is absent or holds the wrong kind of value; numbers convert explicitly.

#include "engine/core/color.h"
#include "engine/core/vec2.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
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

// Integers: a JSON integer, or a float truncated towards zero (when in range).
int64_t read_int(const Json& obj, std::string_view key, int64_t fallback);
// Floats: any JSON number.
double read_float(const Json& obj, std::string_view key, double fallback);
// Bools: only a JSON bool.
bool read_bool(const Json& obj, std::string_view key, bool fallback);
// Strings: only a JSON string.
std::string read_string(const Json& obj, std::string_view key, std::string_view fallback);
// The member when it is an object (or array); an empty one of that kind otherwise.
Json read_object(const Json& obj, std::string_view key);
Json read_array(const Json& obj, std::string_view key);
// An array of at least two numbers as (x, y).
Vec2 read_vec2(const Json& obj, std::string_view key, Vec2 fallback);
// An array of at least three numbers as red, green, blue in 0..1.
Color read_color(const Json& obj, std::string_view key, Color fallback);

// The same conversions on a value rather than a member.
std::optional<double> as_number(const Json& value);
std::optional<int64_t> as_int(const Json& value);
std::optional<Vec2> as_vec2(const Json& value);

inline bool has_key(const Json& obj, std::string_view key) {
    return obj.is_object() && obj.find(key) != obj.end();
}

} // namespace kw
