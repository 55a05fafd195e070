/*
 * Reads JSON text and values so that bad input comes back as an empty optional, false, nullptr or
 * the caller's default. Text passes a nesting check and then the parser. Members are read in
 * layers: find_member() locates the key, an as_ function converts the value, member_as() joins the
 * two, and the read_ functions add a default. A change to one conversion therefore reaches every
 * reader built on it. Pointers and views handed out lead into the Json passed in, which must
 * outlive them.
 */
#include "engine/core/json_read.h"

#include <cmath>
#include <limits>

namespace kw {

// Only counts brackets; whether they match and close is left to the parser. With max_depth 2,
// [[1]] passes and [[[ fails at its third bracket.
bool json_depth_within(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"')
            in_string = true;
        else if (c == '[' || c == '{') {
            if (++depth > max_depth)
                return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

std::optional<Json> parse_json(std::string_view text, int max_depth) {
    if (!json_depth_within(text, max_depth))
        return std::nullopt;
    // The last argument turns exceptions off: a syntax error gives a discarded value instead.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parse_json_object(std::string_view text, int max_depth) {
    auto value = parse_json(text, max_depth);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

std::string dump_json(const Json& value) {
    // -1 gives compact output on one line, and false leaves non-ASCII characters unescaped. The
    // default error handler would throw on invalid UTF-8.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Json* find_member(const Json& obj, std::string_view key) {
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    // A key that holds null is found too; the conversions then refuse it as the wrong kind.
    return it == obj.end() ? nullptr : &*it;
}

std::optional<double> as_number(const Json& value) {
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

std::optional<int64_t> as_int(const Json& value) {
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Casting a double outside the range of int64_t is undefined, so such values, infinities
        // and NaN are refused first. The bound sits a little below 2^63, about 9.223e18. Within
        // it, 2.9 becomes 2 and -2.9 becomes -2.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
            return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<bool> as_bool(const Json& value) {
    if (!value.is_boolean())
        return std::nullopt;
    return value.get<bool>();
}

std::optional<std::string_view> as_string(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    // get_ref refers to the string stored inside the value; a copy made here would die on return
    // and leave the view dangling.
    return std::string_view(value.get_ref<const std::string&>());
}

// Extra elements are ignored: [1, 2, 3] read into two slots gives 1 and 2. After a failure part
// way, `out` keeps what was already written, so use it only when this returns true.
bool as_numbers(const Json& value, std::span<double> out) {
    if (!value.is_array() || value.size() < out.size())
        return false;
    for (size_t i = 0; i < out.size(); ++i) {
        auto v = as_number(value[i]);
        if (!v)
            return false;
        out[i] = *v;
    }
    return true;
}

std::optional<Vec2> as_vec2(const Json& value) {
    double xy[2];
    if (!as_numbers(value, xy))
        return std::nullopt;
    return Vec2{xy[0], xy[1]};
}

std::optional<Color> as_color(const Json& value) {
    double rgb[3];
    // as_numbers() accepts longer arrays, so the exact size is tested here: [1, 0, 0, 0.5] is
    // refused rather than losing its last number.
    if (value.size() != 3 || !as_numbers(value, rgb))
        return std::nullopt;
    return Color{static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]),
                 1.0f};
}

namespace {

// A member through one of the conversions above; nothing when absent or of the wrong kind.
template <typename Convert>
auto member_as(const Json& obj, std::string_view key, Convert convert) -> decltype(convert(obj)) {
    const Json* m = find_member(obj, key);
    if (!m)
        return std::nullopt;
    // A failed conversion and a missing key look the same to the caller; checked_string() tells
    // them apart.
    return convert(*m);
}

} // namespace

// {"n": 2.7} gives 2, while {"n": "2"} gives the fallback, since strings are not parsed as
// numbers.
int64_t read_int(const Json& obj, std::string_view key, int64_t fallback) {
    return optional_int(obj, key).value_or(fallback);
}

double read_float(const Json& obj, std::string_view key, double fallback) {
    return optional_float(obj, key).value_or(fallback);
}

bool read_bool(const Json& obj, std::string_view key, bool fallback) {
    return optional_bool(obj, key).value_or(fallback);
}

std::string read_string(const Json& obj, std::string_view key, std::string_view fallback) {
    // Copies the view, so the result depends on neither `obj` nor `fallback` afterwards.
    return std::string(optional_string_view(obj, key).value_or(fallback));
}

// Copies the whole subtree, so changes to the result do not reach `obj`. To read without a copy,
// use find_member().
Json read_object(const Json& obj, std::string_view key) {
    const Json* m = find_member(obj, key);
    return m && m->is_object() ? *m : Json::object();
}

Json read_array(const Json& obj, std::string_view key) {
    const Json* m = find_member(obj, key);
    return m && m->is_array() ? *m : Json::array();
}

Vec2 read_vec2(const Json& obj, std::string_view key, Vec2 fallback) {
    return member_as(obj, key, as_vec2).value_or(fallback);
}

Color read_color(const Json& obj, std::string_view key, Color fallback) {
    return optional_color(obj, key).value_or(fallback);
}

std::optional<int64_t> optional_int(const Json& obj, std::string_view key) {
    return member_as(obj, key, as_int);
}

std::optional<double> optional_float(const Json& obj, std::string_view key) {
    return member_as(obj, key, as_number);
}

std::optional<bool> optional_bool(const Json& obj, std::string_view key) {
    return member_as(obj, key, as_bool);
}

std::optional<std::string_view> optional_string_view(const Json& obj, std::string_view key) {
    return member_as(obj, key, as_string);
}

std::optional<std::string> optional_string(const Json& obj, std::string_view key) {
    if (auto s = optional_string_view(obj, key))
        return std::string(*s);
    return std::nullopt;
}

std::optional<Color> optional_color(const Json& obj, std::string_view key) {
    return member_as(obj, key, as_color);
}

std::optional<std::string> checked_string(const Json& obj, std::string_view key,
                                          std::string_view fallback) {
    const Json* m = find_member(obj, key);
    if (!m)
        return std::string(fallback);
    // A key that is present but null counts as the wrong kind, not as absent.
    if (!m->is_string())
        return std::nullopt;
    return m->get<std::string>();
}

} // namespace kw
