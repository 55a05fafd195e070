/*
 * Tests a circle against a thick segment by finding the segment's nearest point to the centre.
 */
#include "game/arena/match/collision.h"

#include <algorithm>

namespace kw {

SegmentHit segment_vs_circle(Vec2 a, Vec2 b, Vec2 c, double radius, double thickness) {
    const Vec2 ab = b - a;
    // Clamping keeps the nearest point between a and b; the minimum divisor covers a segment of no
    // length.
    const double t = std::clamp((c - a).dot(ab) / std::max(ab.length_squared(), 0.0001), 0.0, 1.0);
    const Vec2 d = c - (a + ab * t);
    const double len = d.length();
    const double reach = radius + thickness * 0.5;
    // Merely touching is no hit.
    if (len >= reach)
        return {};
    return {true, len > 0.0001 ? d / len : Vec2{1.0, 0.0}, reach - len};
}

} // namespace kw
