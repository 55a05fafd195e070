#pragma once

#include <cmath>

namespace kw {

// A 2D vector in world or screen units. Doubles keep the simulation's sums exact enough to
// be deterministic across host and benchmarks.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2() = default;
    constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
    constexpr double cross(Vec2 o) const { return x * o.y - y * o.x; }
    constexpr double length_squared() const { return x * x + y * y; }
    double length() const { return std::sqrt(length_squared()); }
    double distance_to(Vec2 o) const { return (o - *this).length(); }
    // Angle in radians from +x towards +y.
    double angle() const { return std::atan2(y, x); }

    // Unit vector in the same direction; the zero vector stays zero.
    Vec2 normalized() const {
        const double len = length();
        return len > 0.0 ? Vec2{x / len, y / len} : Vec2{};
    }
    // The same direction, cut to at most `max_len` long.
    Vec2 limit_length(double max_len = 1.0) const {
        const double len = length();
        return len > max_len && len > 0.0 ? *this * (max_len / len) : *this;
    }
    Vec2 rotated(double radians) const {
        const double c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    static Vec2 from_angle(double radians) { return {std::cos(radians), std::sin(radians)}; }
    static Vec2 lerp(Vec2 a, Vec2 b, double t) { return a + (b - a) * t; }
};

constexpr Vec2 operator*(double s, Vec2 v) {
    return v * s;
}

} // namespace kw
