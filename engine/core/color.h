#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

// A colour with channels in 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // Channel-wise product, as a tint or an inherited opacity applies.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color lerp(const Color& to, float t) const;

    // "#rrggbb" or "#rrggbbaa"; nothing for anything else.
    static std::optional<Color> from_hex(std::string_view text);
    // "#rrggbb" (alpha left out).
    std::string to_hex() const;
    // Red, green and blue as the wire carries colours.
    std::array<float, 3> rgb() const { return {r, g, b}; }

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color transparent() { return {0, 0, 0, 0}; }
};

} // namespace kw
