#pragma once

// How a box-shaped control draws itself: background, rounded corners, border, soft shadow, and
// the margins it keeps between its edge and its content.

#include "engine/core/color.h"
#include "engine/core/rect.h"

namespace kw {

class Canvas;

struct Margins {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    static constexpr Margins all(double m) { return {m, m, m, m}; }
    static constexpr Margins symmetric(double x, double y) { return {x, y, x, y}; }
    constexpr double horizontal() const { return left + right; }
    constexpr double vertical() const { return top + bottom; }
    constexpr Rect shrink(Rect r) const {
        return {r.x + left, r.y + top, std::max(0.0, r.w - left - right),
                std::max(0.0, r.h - top - bottom)};
    }
    constexpr bool operator==(const Margins&) const = default;
};

struct StyleBox {
    Color bg = Color::transparent();
    double corner_radius = 0.0; // pixels
    Color border_color = Color::transparent();
    double border_width = 0.0; // pixels, inside the box
    Color shadow_color = Color::transparent();
    double shadow_size = 0.0; // pixels the shadow reaches beyond the box
    Vec2 shadow_offset;       // pixels
    Margins content_margin;   // between the box's edge and its children

    // A copy that differs only in its background, e.g. a header tinted with a team colour.
    StyleBox with_bg(Color c) const {
        StyleBox s = *this;
        s.bg = c;
        return s;
    }
    bool operator==(const StyleBox&) const = default;

    // Shadow, background, then border; nothing for fully transparent parts.
    void draw(Canvas& canvas, Rect r) const;
};

} // namespace kw
