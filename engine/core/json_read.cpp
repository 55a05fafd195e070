#include "engine/core/json_read.h"

#include <cmath>
#include <limits>

namespace kw {

namespace {

const Json* member(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

} // namespace

bool json_depth_within(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '[' || c == '{') {
            if (++depth > max_depth) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}

std::optional<Json> parse_json(std::string_view text, int max_depth) {
    if (!json_depth_within(text, max_depth)) return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<Json> parse_json_object(std::string_view text, int max_depth) {
    auto value = parse_json(text, max_depth);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

std::string dump_json(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<double> as_number(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

std::optional<int64_t> as_int(const Json& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<Vec2> as_vec2(const Json& value) {
    if (!value.is_array() || value.size() < 2) return std::nullopt;
    auto x = as_number(value[0]), y = as_number(value[1]);
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

int64_t read_int(const Json& obj, std::string_view key, int64_t fallback) {
    const Json* m = member(obj, key);
    if (!m) return fallback;
    return as_int(*m).value_or(fallback);
}

double read_float(const Json& obj, std::string_view key, double fallback) {
    const Json* m = member(obj, key);
    if (!m) return fallback;
    return as_number(*m).value_or(fallback);
}

bool read_bool(const Json& obj, std::string_view key, bool fallback) {
    const Json* m = member(obj, key);
    return m && m->is_boolean() ? m->get<bool>() : fallback;
}

std::string read_string(const Json& obj, std::string_view key, std::string_view fallback) {
    const Json* m = member(obj, key);
    return m && m->is_string() ? m->get<std::string>() : std::string(fallback);
}

Json read_object(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    return m && m->is_object() ? *m : Json::object();
}

Json read_array(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    return m && m->is_array() ? *m : Json::array();
}

Vec2 read_vec2(const Json& obj, std::string_view key, Vec2 fallback) {
    const Json* m = member(obj, key);
    if (!m) return fallback;
    return as_vec2(*m).value_or(fallback);
}

Color read_color(const Json& obj, std::string_view key, Color fallback) {
    const Json* m = member(obj, key);
    if (!m || !m->is_array() || m->size() < 3) return fallback;
    auto r = as_number((*m)[0]), g = as_number((*m)[1]), b = as_number((*m)[2]);
    if (!r || !g || !b) return fallback;
    return Color{static_cast<float>(*r), static_cast<float>(*g), static_cast<float>(*b), 1.0f};
}

} // namespace kw
