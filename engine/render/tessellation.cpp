/*
 * Turns shapes into coloured triangles appended to a Mesh, working in pixels. Outlines come from
 * the point generators (arcs, rounded rectangles, circles) and end up in one of two builders: fill
 * for areas and polyline for strokes. Both drop repeated points, compute mitred offset directions
 * and, with antialiasing on, add a strip along the edge that fades to zero alpha. Each shape
 * records the mesh's vertex count before adding its own, because indices refer to the whole mesh
 * and several shapes share it.
 */
#include "engine/render/tessellation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kw::tessellate {
namespace {

constexpr double PI = std::numbers::pi;
// The furthest a circle's straight segments may lie from the true curve.
constexpr double MAX_CIRCLE_ERROR = 0.25; // pixels
constexpr double MITER_LIMIT = 4.0;       // longest join offset, in half widths
constexpr double EPSILON = 1e-9;

// A quarter turn that keeps the length: (1, 0) becomes (0, 1).
Vec2 perpendicular(Vec2 v) {
    return {-v.y, v.x};
}

// Consecutive repeats (and the closing repeat) give no direction; drop them.
std::vector<Vec2> without_repeats(const std::vector<Vec2>& points, bool closed) {
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (Vec2 p : points) {
        if (out.empty() || out.back().distance_to(p) > EPSILON)
            out.push_back(p);
    }
    // A closed path joins its last point to the first by itself; a repeated first point would add
    // an edge of zero length, which has no normal.
    if (closed && out.size() > 1 && out.front().distance_to(out.back()) <= EPSILON)
        out.pop_back();
    return out;
}

// Shoelace sum. The square (0,0), (2,0), (2,2), (0,2) gives (0 + 4 + 4 + 0) / 2 = 4; the same
// points in reverse give -4, which is how fill detects the winding.
double signed_area(const std::vector<Vec2>& pts) {
    double a = 0.0;
    for (size_t i = 0, n = pts.size(); i < n; ++i)
        a += pts[i].cross(pts[(i + 1) % n]);
    return a * 0.5;
}

// Per-point offset direction of a path: the mitred average of the neighbouring edge
// normals, scaled so the offset edge stays parallel, with the length limited.
std::vector<Vec2> miter_normals(const std::vector<Vec2>& pts, bool closed) {
    const size_t n = pts.size();
    std::vector<Vec2> edge_normals(n);
    const size_t edges = closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
        edge_normals[i] = perpendicular((pts[(i + 1) % n] - pts[i]).normalized());
    }
    // An open path has one edge fewer than points, so its last point borrows the normal of the
    // final edge.
    if (!closed)
        edge_normals[n - 1] = edge_normals[n - 2];
    std::vector<Vec2> normals(n);
    for (size_t i = 0; i < n; ++i) {
        // The end points of an open path have one edge only. Using its normal for both sides gives
        // a length of 1 and a square cut end.
        const bool end = !closed && (i == 0 || i == n - 1);
        const Vec2 before = end ? edge_normals[i] : edge_normals[(i + n - 1) % n];
        const Vec2 after = edge_normals[i];
        Vec2 m = before + after;
        const double len2 = m.length_squared();
        if (len2 < EPSILON) {
            normals[i] = after; // a full turn back: no sensible miter
            continue;
        }
        // |m/2| = cos(half angle); the offset needed is 1/cos(half angle) along m's direction.
        const double cos_half = std::sqrt(len2) * 0.5;
        // For (0,0), (2,0), (2,2) the normals (0,1) and (-1,0) sum to a length of 1.414, so the
        // cosine is 0.707 and the offset 1.414 long: (-1,1), exactly one unit from both edges.
        // Very sharp corners are held at the limit instead of growing into long spikes.
        normals[i] = m.normalized() * std::min(1.0 / cos_half, MITER_LIMIT);
    }
    return normals;
}

int add_vertex(Mesh& out, Vec2 p, Color c) {
    out.vertices.push_back({p, c, {}});
    return static_cast<int>(out.vertices.size()) - 1;
}

void add_triangle(Mesh& out, int a, int b, int c) {
    out.indices.insert(out.indices.end(), {a, b, c});
}

// Corners are expected in order around the quad, which is split along the diagonal from a to c.
void add_quad(Mesh& out, int a, int b, int c, int d) {
    add_triangle(out, a, b, c);
    add_triangle(out, a, c, d);
}

// Ears of a counter-clockwise-in-math (positive area) polygon; O(n^2), fine for UI shapes.
std::vector<int> ear_clip(const std::vector<Vec2>& pts) {
    std::vector<int> idx(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        idx[i] = static_cast<int>(i);
    std::vector<int> tris;
    auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
        // Points on the triangle's border count as inside, so a corner that touches another vertex
        // is not cut.
        return (b - a).cross(p - a) >= 0 && (c - b).cross(p - b) >= 0 && (a - c).cross(p - c) >= 0;
    };
    // Bounds the search for outlines that have no ear left, such as self-crossing ones. The
    // triangles found until then are returned and the rest stays unfilled.
    size_t guard = idx.size() * idx.size() + 8;
    size_t i = 0;
    while (idx.size() > 3 && guard-- > 0) {
        const size_t n = idx.size();
        const int ia = idx[(i + n - 1) % n], ib = idx[i % n], ic = idx[(i + 1) % n];
        const Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
        // With positive area a left-over corner must turn the positive way; reflex and straight
        // corners are passed over.
        bool ear = (b - a).cross(c - b) > EPSILON;
        for (size_t k = 0; ear && k < n; ++k) {
            const int ik = idx[k];
            if (ik != ia && ik != ib && ik != ic && inside(pts[ik], a, b, c))
                ear = false;
        }
        if (ear) {
            tris.insert(tris.end(), {ia, ib, ic});
            // i is not advanced here: after the erase the same position holds the following
            // vertex.
            idx.erase(idx.begin() + static_cast<long>(i % n));
        } else {
            ++i;
        }
    }
    if (idx.size() == 3)
        tris.insert(tris.end(), {idx[0], idx[1], idx[2]});
    return tris;
}

// Shared by the convex and the general fill: `inner` triangles come from the caller.
template <class Triangulate>
void fill(Mesh& out, const std::vector<Vec2>& points, Color c, Antialias aa,
          Triangulate triangulate) {
    std::vector<Vec2> pts = without_repeats(points, true);
    if (pts.size() < 3)
        return;
    // Outward normals need one winding: make the area positive (clockwise on screen).
    if (signed_area(pts) < 0)
        std::reverse(pts.begin(), pts.end());
    // The triangulators number points from 0, so this offset is added to each index they return.
    const int base = static_cast<int>(out.vertices.size());
    const size_t n = pts.size();
    if (aa == Antialias::Off) {
        for (Vec2 p : pts)
            add_vertex(out, p, c);
        for (int t : triangulate(pts))
            out.indices.push_back(base + t);
        return;
    }
    // Edge normals point left of travel, i.e. inwards for a positive-area polygon.
    const std::vector<Vec2> normals = miter_normals(pts, true);
    // The opaque ring takes the first n vertices, in the order of pts, so the triangulation's
    // indices fit it directly. It sits half a feather inside the outline and the transparent ring
    // half a feather outside, which centres the fade on the true edge.
    for (size_t i = 0; i < n; ++i)
        add_vertex(out, pts[i] + normals[i] * (FEATHER * 0.5), c);
    for (size_t i = 0; i < n; ++i)
        add_vertex(out, pts[i] - normals[i] * (FEATHER * 0.5), c.with_alpha(0));
    for (int t : triangulate(pts))
        out.indices.push_back(base + t);
    // Joins the two rings edge by edge, the last point wrapping to the first. An antialiased
    // rectangle thus has 8 vertices and 10 triangles: 2 inside and 8 in the border.
    for (size_t i = 0; i < n; ++i) {
        const int j = static_cast<int>((i + 1) % n), k = static_cast<int>(i);
        add_quad(out, base + k, base + j, base + static_cast<int>(n) + j,
                 base + static_cast<int>(n) + k);
    }
}

// Joins every edge to point 0, which covers the shape properly only if it is convex. n points give
// n - 2 triangles.
std::vector<int> fan(const std::vector<Vec2>& pts) {
    std::vector<int> tris;
    for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i)
        tris.insert(tris.end(), {0, i, i + 1});
    return tris;
}

} // namespace

int circle_segments(double radius) {
    // Written as a negation so that NaN also lands here, along with radii for which the formula
    // below has no use.
    if (!(radius > MAX_CIRCLE_ERROR))
        return 8;
    // The gap between a chord and its arc is r * (1 - cos(step / 2)); this solves it for the
    // allowed error. A radius of 50 gives a step of about 0.2 and so 32 segments.
    const double step = 2.0 * std::acos(1.0 - MAX_CIRCLE_ERROR / radius);
    return std::clamp(static_cast<int>(std::ceil(2.0 * PI / step)), 8, 512);
}

std::vector<Vec2> arc_points(Vec2 center, double radius, double start_angle, double end_angle,
                             int point_count) {
    // Both ends are included, so the step divides by one less than the count; fewer than two
    // points would divide by zero.
    point_count = std::max(point_count, 2);
    std::vector<Vec2> pts;
    pts.reserve(static_cast<size_t>(point_count));
    for (int i = 0; i < point_count; ++i) {
        const double t = static_cast<double>(i) / (point_count - 1);
        const double a = start_angle + (end_angle - start_angle) * t;
        pts.push_back(center + Vec2::from_angle(a) * radius);
    }
    return pts;
}

std::vector<Vec2> rounded_rect_points(Rect r, double radius) {
    // A radius above half the shorter side would make neighbouring corners overlap: 30 on a 100x20
    // rectangle becomes 10.
    radius = std::clamp(radius, 0.0, std::min(r.w, r.h) * 0.5);
    if (radius <= EPSILON)
        return {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
    // A quarter of the circle's segments, rounded up, plus one for the end point: 32 segments give
    // 9 points a corner.
    const int per_corner = (circle_segments(radius) + 3) / 4 + 1; // points, ends included
    const Vec2 centers[4] = {{r.right() - radius, r.y + radius},
                             {r.right() - radius, r.bottom() - radius},
                             {r.x + radius, r.bottom() - radius},
                             {r.x + radius, r.y + radius}};
    std::vector<Vec2> pts;
    // The centres and start angles advance together, a quarter turn per corner, so the arcs follow
    // one another as a single outline. The straight sides appear where one arc's end meets the
    // next one's start; where a side has no length the two points coincide and the builders drop
    // one.
    for (int corner = 0; corner < 4; ++corner) {
        const double start = -PI / 2 + corner * PI / 2;
        auto arc = arc_points(centers[corner], radius, start, start + PI / 2, per_corner);
        pts.insert(pts.end(), arc.begin(), arc.end());
    }
    return pts;
}

void convex_fill(Mesh& out, const std::vector<Vec2>& points, Color c, Antialias aa) {
    fill(out, points, c, aa, fan);
}

void polygon_fill(Mesh& out, const std::vector<Vec2>& points, Color c, Antialias aa) {
    fill(out, points, c, aa, ear_clip);
}

void disc(Mesh& out, Vec2 center, double radius, Color c, Antialias aa) {
    if (!(radius > 0))
        return;
    const int n = circle_segments(radius);
    std::vector<Vec2> pts;
    pts.reserve(static_cast<size_t>(n));
    // Stops one step short of a full turn, as the fill closes the outline itself.
    for (int i = 0; i < n; ++i)
        pts.push_back(center + Vec2::from_angle(2 * PI * i / n) * radius);
    convex_fill(out, pts, c, aa);
}

void rect(Mesh& out, Rect r, Color c, Antialias aa) {
    if (r.w <= 0 || r.h <= 0)
        return;
    convex_fill(out, rounded_rect_points(r, 0), c, aa);
}

void rounded_rect(Mesh& out, Rect r, double radius, Color c, Antialias aa) {
    if (r.w <= 0 || r.h <= 0)
        return;
    convex_fill(out, rounded_rect_points(r, radius), c, aa);
}

void polyline(Mesh& out, const std::vector<Vec2>& points, double width, Color c, Antialias aa,
              bool closed) {
    const std::vector<Vec2> pts = without_repeats(points, closed);
    if (pts.size() < 2 || !(width > 0))
        return;
    // Two points have one edge between them, so closing them would only run back over it.
    closed = closed && pts.size() > 2;
    const std::vector<Vec2> normals = miter_normals(pts, closed);
    const size_t n = pts.size();
    const int base = static_cast<int>(out.vertices.size());
    const size_t segments = closed ? n : n - 1;

    if (aa == Antialias::Off) {
        // Without feathering a line thinner than a pixel could fall between pixel centres and
        // vanish, so it is widened to one pixel.
        const double half = std::max(width, 1.0) * 0.5;
        for (size_t i = 0; i < n; ++i) {
            add_vertex(out, pts[i] + normals[i] * half, c);
            add_vertex(out, pts[i] - normals[i] * half, c);
        }
        for (size_t i = 0; i < segments; ++i) {
            // Two vertices per point, so point i starts at 2i. Neighbouring segments share the
            // vertices at their joint, and the modulo links a closed path's last point to its
            // first.
            const int a = base + static_cast<int>(2 * i),
                      b = base + static_cast<int>(2 * ((i + 1) % n));
            add_quad(out, a, b, b + 1, a + 1);
        }
        return;
    }
    // Four vertices across: transparent, opaque, opaque, transparent. A hairline keeps a
    // one-pixel footprint and pays for its thinness in alpha.
    const double core = std::max(width - FEATHER, 0.0) * 0.5;
    const Color solid = width < FEATHER ? c.with_alpha(c.a * static_cast<float>(width)) : c;
    const Color clear = c.with_alpha(0);
    for (size_t i = 0; i < n; ++i) {
        add_vertex(out, pts[i] + normals[i] * (core + FEATHER), clear);
        add_vertex(out, pts[i] + normals[i] * core, solid);
        add_vertex(out, pts[i] - normals[i] * core, solid);
        add_vertex(out, pts[i] - normals[i] * (core + FEATHER), clear);
    }
    for (size_t i = 0; i < segments; ++i) {
        const int a = base + static_cast<int>(4 * i),
                  b = base + static_cast<int>(4 * ((i + 1) % n));
        // Three lanes across the stroke: fade in, core, fade out. An open path of three points
        // makes 12 vertices and 12 triangles.
        for (int lane = 0; lane < 3; ++lane)
            add_quad(out, a + lane, b + lane, b + lane + 1, a + lane + 1);
    }
}

void line(Mesh& out, Vec2 a, Vec2 b, double width, Color c, Antialias aa) {
    polyline(out, {a, b}, width, c, aa);
}

void arc(Mesh& out, Vec2 center, double radius, double start_angle, double end_angle,
         int point_count, double width, Color c, Antialias aa) {
    // A full turn is a ring: closing it joins the two ends with a mitre instead of a notch.
    const bool full_turn = std::abs(end_angle - start_angle) >= 2 * PI - 1e-9;
    polyline(out, arc_points(center, radius, start_angle, end_angle, point_count), width, c, aa,
             full_turn);
}

void textured_quad(Mesh& out, Rect dst, Rect src_uv, Color c) {
    // Both corner lists run the same way round, so each screen corner gets the matching corner of
    // src_uv. The edges are not feathered.
    const int base = static_cast<int>(out.vertices.size());
    out.vertices.push_back({{dst.x, dst.y}, c, {src_uv.x, src_uv.y}});
    out.vertices.push_back({{dst.right(), dst.y}, c, {src_uv.right(), src_uv.y}});
    out.vertices.push_back({{dst.right(), dst.bottom()}, c, {src_uv.right(), src_uv.bottom()}});
    out.vertices.push_back({{dst.x, dst.bottom()}, c, {src_uv.x, src_uv.bottom()}});
    add_quad(out, base, base + 1, base + 2, base + 3);
}

} // namespace kw::tessellate
