/*
 * Geometry on a top-left corner and a size, with the far edges always derived as x + w and y + h.
 * The tests and the intersection expect sizes that are not negative, and no constructor enforces
 * that.
 */
#pragma once

#include "engine/core/vec2.h"

#include <algorithm>

namespace kw {

// An axis-aligned rectangle: top-left corner and size.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;

    constexpr Rect() = default;
    constexpr Rect(double x_, double y_, double w_, double h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr Rect(Vec2 pos, Vec2 size) : x(pos.x), y(pos.y), w(size.x), h(size.y) {}

    constexpr Vec2 position() const { return {x, y}; }
    constexpr Vec2 size() const { return {w, h}; }
    constexpr Vec2 center() const { return {x + w * 0.5, y + h * 0.5}; }
    constexpr double right() const { return x + w; }
    constexpr double bottom() const { return y + h; }
    constexpr bool operator==(const Rect&) const = default;

    // Half-open on the far edges, so that adjacent rectangles never both hold a point.
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
    }
    constexpr bool intersects(const Rect& o) const {
        // Strict comparisons: rectangles that only share an edge do not intersect.
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    constexpr Rect grown(double by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
    Rect intersection(const Rect& o) const {
        const double l = std::max(x, o.x), t = std::max(y, o.y);
        const double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Without an overlap the result has zero size. {0, 0, 10, 10} with {5, 5, 10, 10} gives
        // {5, 5, 5, 5}.
        return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{l, t, 0, 0};
    }
};

} // namespace kw
