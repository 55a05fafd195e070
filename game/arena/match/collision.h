#pragma once

#include "engine/core/vec2.h"

namespace kw {

struct SegmentHit {
    bool hit = false;
    Vec2 normal;        // from the segment towards the circle, on a hit
    double depth = 0.0; // overlap, on a hit
};

// A circle of `radius` against the segment a-b drawn `thickness` wide. A centre lying on the
// segment gets the normal (1, 0).
SegmentHit segment_vs_circle(Vec2 a, Vec2 b, Vec2 c, double radius, double thickness);

} // namespace kw
