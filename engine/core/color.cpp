/*
 * Converts colours between float channels and hex text, and blends them; parsing refuses malformed
 * text as a whole, while writing clamps each channel first.
 */
#include "engine/core/color.h"

#include <cstdio>

namespace kw {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

float channel(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// t is not clamped, so a value outside 0..1 extrapolates past either colour.
Color Color::lerp(const Color& to, float t) const {
    return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
}

std::optional<Color> Color::from_hex(std::string_view text) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9))
        return std::nullopt;
    // With six digits the loop fills three entries and alpha keeps this 1.
    float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        const int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        values[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{values[0], values[1], values[2], values[3]};
}

std::string Color::to_hex() const {
    char buf[8];
    // Adding 0.5 rounds to the nearest byte: a channel of 0.5 becomes 128, written as 80. The
    // clamp holds each channel to two digits, so the text and its terminator exactly fill buf.
    auto byte = [](float v) { return static_cast<unsigned>(channel(v) * 255.0f + 0.5f); };
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(r), byte(g), byte(b));
    return buf;
}

} // namespace kw
