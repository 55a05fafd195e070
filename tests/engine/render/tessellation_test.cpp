/*
 * Checks the triangle meshes built for discs, arcs, lines, polygons and rounded rectangles by
 * their geometry, without drawing them. Each builder appends vertices and indices to a Mesh; the
 * tests then compare counts, distances, vertex alpha and summed triangle area with values worked
 * out by hand. Hard shapes carry one colour up to the edge, while antialiased ones add a
 * transparent rim half a pixel outside it and pull the opaque part half a pixel inside. Several
 * checks rely on the order in which vertices are emitted, so changing that order breaks them even
 * if the picture stays the same.
 */
#include "engine/render/tessellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kw {
namespace {

using namespace tessellate;
constexpr double PI = std::numbers::pi;
constexpr Color RED{1, 0, 0, 1};

// Adds absolute triangle areas, so winding does not matter and overlapping triangles count twice.
// That makes a match with the true area evidence of single coverage. It ignores alpha, so it is
// used on meshes without a feather, whose rim would add area.
double triangle_area_sum(const Mesh& m) {
    double sum = 0;
    // Writing i + 2 < size avoids the unsigned wraparound that size - 2 would give on an empty
    // mesh.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec2 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   c = m.vertices[m.indices[i + 2]].position;
        sum += std::abs((b - a).cross(c - a)) * 0.5;
    }
    return sum;
}

bool indices_valid(const Mesh& m) {
    for (int i : m.indices) {
        if (i < 0 || i >= int(m.vertices.size()))
            return false;
    }
    return m.indices.size() % 3 == 0;
}

TEST(Tessellation, CircleSegmentsKeepChordErrorUnderAQuarterPixelAndGrowWithRadius) {
    int previous = 0;
    for (double r : {4.0, 8.0, 16.0, 60.0, 250.0}) {
        const int n = circle_segments(r);
        // This is the gap between a chord's middle and the circle. At radius 4, 8 segments leave
        // about 0.30 and fail, while 9 leave about 0.24 and pass.
        EXPECT_LE(r * (1 - std::cos(PI / n)), 0.25 + 1e-9) << "radius " << r;
        EXPECT_GE(n, previous) << "radius " << r;
        previous = n;
    }
    EXPECT_GT(circle_segments(250), circle_segments(4));
}

TEST(Tessellation, DiscWithoutAntialiasingIsOneHardRing) {
    Mesh m;
    const Vec2 c{100, 50};
    disc(m, c, 20, RED, Antialias::Off);
    const int n = circle_segments(20);
    ASSERT_EQ(int(m.vertices.size()), n);
    // The ring has no centre vertex: a convex polygon of n corners splits into n - 2 triangles.
    EXPECT_EQ(int(m.triangle_count()), n - 2);
    EXPECT_TRUE(indices_valid(m));
    for (const Vertex& v : m.vertices) {
        EXPECT_NEAR(v.position.distance_to(c), 20, 1e-9);
        EXPECT_EQ(v.color, RED);
    }
    // Chords cut a little off the true area, never more than the quarter-pixel band.
    EXPECT_NEAR(triangle_area_sum(m), PI * 400, 2 * PI * 20 * 0.25);
}

TEST(Tessellation, AntialiasedDiscFeathersOnePixelAcrossTheEdge) {
    Mesh m;
    const Vec2 c{0, 0};
    disc(m, c, 20, RED, Antialias::On);
    const int n = circle_segments(20);
    ASSERT_EQ(int(m.vertices.size()), 2 * n);
    // The inner polygon takes n - 2 triangles, and the feather adds a quad, or two triangles, for
    // each of the n edges.
    EXPECT_EQ(int(m.triangle_count()), (n - 2) + 2 * n);
    EXPECT_TRUE(indices_valid(m));
    int opaque = 0, clear = 0;
    for (const Vertex& v : m.vertices) {
        const double d = v.position.distance_to(c);
        if (v.color.a == 1.0f) {
            ++opaque;
            // At a corner the offset is 0.5 / cos(PI / n), slightly more than half a pixel: with n
            // = 20, for instance, about 0.506. The tolerance allows for that.
            EXPECT_NEAR(d, 19.5, 0.01); // the mitre scale keeps the offset edge parallel
        } else {
            ++clear;
            EXPECT_EQ(v.color.a, 0.0f);
            EXPECT_NEAR(d, 20.5, 0.01);
        }
    }
    EXPECT_EQ(opaque, n);
    EXPECT_EQ(clear, n);
}

TEST(Tessellation, FeatherGoesOutwardWhicheverWayThePolygonWinds) {
    const std::vector<Vec2> clockwise{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Same corners in reverse order. If the offset direction followed the winding, one of the two
    // runs would put its opaque vertices outside the square.
    const std::vector<Vec2> counter{clockwise.rbegin(), clockwise.rend()};
    for (const auto& pts : {clockwise, counter}) {
        Mesh m;
        convex_fill(m, pts, RED, Antialias::On);
        for (const Vertex& v : m.vertices) {
            const bool inside =
                v.position.x > 0 && v.position.x < 10 && v.position.y > 0 && v.position.y < 10;
            EXPECT_EQ(inside, v.color.a > 0) << v.position.x << "," << v.position.y;
        }
    }
}

TEST(Tessellation, ArcHasExactlyThePointCountAskedFor) {
    struct Case {
        int point_count;
        int expected_points;
    };
    // The last case asks for a single point and gets 2, the fewest that can form a segment with
    // both end angles.
    for (const Case k : {Case{2, 2}, Case{5, 5}, Case{33, 33}, Case{1, 2}}) {
        const auto pts = arc_points({10, 10}, 30, 0.0, PI / 2, k.point_count);
        ASSERT_EQ(int(pts.size()), k.expected_points);
        EXPECT_NEAR(pts.front().x, 40, 1e-9);
        EXPECT_NEAR(pts.front().y, 10, 1e-9);
        EXPECT_NEAR(pts.back().x, 10, 1e-9); // +y is down: a quarter turn clockwise on screen
        EXPECT_NEAR(pts.back().y, 40, 1e-9);

        Mesh hard, soft;
        arc(hard, {10, 10}, 30, 0.0, PI / 2, k.point_count, 4, RED, Antialias::Off);
        arc(soft, {10, 10}, 30, 0.0, PI / 2, k.point_count, 4, RED, Antialias::On);
        EXPECT_EQ(int(hard.vertices.size()), 2 * k.expected_points);
        EXPECT_EQ(int(soft.vertices.size()), 4 * k.expected_points);
        EXPECT_EQ(int(hard.triangle_count()), 2 * (k.expected_points - 1));
        // A soft stroke has four vertices per point, making three bands of two triangles per
        // segment. Five points give 20 vertices and 24 triangles, against 10 and 8 for the hard
        // stroke.
        EXPECT_EQ(int(soft.triangle_count()), 6 * (k.expected_points - 1));
    }
}

TEST(Tessellation, FullTurnArcIsAClosedRing) {
    Mesh m;
    arc(m, {0, 0}, 40, 0.0, 2 * PI, 64, 3, RED, Antialias::Off);
    // 63 distinct points, 63 segments: the last point is the first, and the ring closes.
    EXPECT_EQ(m.vertices.size(), 2u * 63);
    EXPECT_EQ(m.triangle_count(), 2u * 63);
    // The reference is circumference times width, about 754; 1 percent covers the area lost by
    // using chords.
    EXPECT_NEAR(triangle_area_sum(m), 2 * PI * 40 * 3, 2 * PI * 40 * 3 * 0.01);
}

TEST(Tessellation, ArcStrokeSpansItsWidthWithTheFeatherOutside) {
    Mesh hard, soft;
    const Vec2 c{0, 0};
    arc(hard, c, 50, 0.0, PI, 17, 6, RED, Antialias::Off);
    arc(soft, c, 50, 0.0, PI, 17, 6, RED, Antialias::On);
    for (size_t i = 0; i < hard.vertices.size(); i += 2) {
        const double d0 = hard.vertices[i].position.distance_to(c),
                     d1 = hard.vertices[i + 1].position.distance_to(c);
        // Which side comes first in a pair is left open, hence min and max. Mitring at 11.25
        // degree steps lengthens the half width from 3 to about 3.015, which 0.05 absorbs.
        EXPECT_NEAR(std::min(d0, d1), 47, 0.05);
        EXPECT_NEAR(std::max(d0, d1), 53, 0.05);
    }
    // Across the stroke: transparent, opaque, opaque, transparent.
    for (size_t i = 0; i < soft.vertices.size(); i += 4) {
        const Vertex* v = &soft.vertices[i];
        EXPECT_EQ(v[0].color.a, 0.0f);
        EXPECT_EQ(v[1].color.a, 1.0f);
        EXPECT_EQ(v[2].color.a, 1.0f);
        EXPECT_EQ(v[3].color.a, 0.0f);
        const double d0 = v[0].position.distance_to(c), d1 = v[1].position.distance_to(c),
                     d2 = v[2].position.distance_to(c), d3 = v[3].position.distance_to(c);
        // The nominal edges are 47 and 53. The opaque pair sits half a pixel inside them and the
        // transparent pair half a pixel outside.
        EXPECT_NEAR(std::min(d1, d2), 47.5, 0.05);
        EXPECT_NEAR(std::max(d1, d2), 52.5, 0.05);
        EXPECT_NEAR(std::min(d0, d3), 46.5, 0.05);
        EXPECT_NEAR(std::max(d0, d3), 53.5, 0.05);
    }
}

TEST(Tessellation, PolylineMitresItsCornersAndDropsRepeatedPoints) {
    Mesh m;
    polyline(m, {{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 4, RED, Antialias::Off);
    // Three distinct points with two vertices each. A repeated point would form a segment of zero
    // length, which has no direction to offset from.
    ASSERT_EQ(m.vertices.size(), 6u); // the repeat adds nothing
    // At the right-angle corner both offsets lie on the diagonal, sqrt(2) * half width away.
    EXPECT_NEAR(m.vertices[2].position.distance_to({10, 0}), 2 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(m.vertices[3].position.distance_to({10, 0}), 2 * std::sqrt(2.0), 1e-9);
    // The mitre shortens the inner side of each arm to 8 and lengthens the outer side to 12, so
    // the area stays (8 + 12) / 2 * 4 = 40 per arm.
    EXPECT_NEAR(triangle_area_sum(m), 2 * 10 * 4, 1e-6); // two 10-long arms, 4 wide, mitred
}

TEST(Tessellation, HairlineKeepsAPixelFootprintAndFadesInstead) {
    Mesh m;
    line(m, {0, 0}, {10, 0}, 0.25, RED, Antialias::On);
    ASSERT_EQ(m.vertices.size(), 8u);
    // The missing width becomes opacity: 0.25 of a pixel is drawn as a one pixel line at alpha
    // 0.25. With half a pixel of feather on both sides, the rims lie 2 apart.
    EXPECT_FLOAT_EQ(m.vertices[1].color.a, 0.25f);
    EXPECT_NEAR(m.vertices[0].position.y - m.vertices[3].position.y, 2.0, 1e-9);
}

TEST(Tessellation, DegenerateShapesDrawNothing) {
    // The calls share one mesh, so a single vertex or index left by any of them fails the test.
    Mesh m;
    disc(m, {0, 0}, 0, RED, Antialias::On);
    // NaN compares false with everything, so a guard written as radius <= 0 would let it through.
    disc(m, {0, 0}, std::nan(""), RED, Antialias::On);
    line(m, {1, 1}, {1, 1}, 3, RED, Antialias::On);
    polyline(m, {{0, 0}, {5, 5}}, 0, RED, Antialias::On);
    rect(m, {0, 0, 0, 10}, RED, Antialias::On);
    polygon_fill(m, {{0, 0}, {1, 1}}, RED, Antialias::On);
    EXPECT_TRUE(m.vertices.empty());
    EXPECT_TRUE(m.indices.empty());
}

TEST(Tessellation, ConcavePolygonIsCoveredExactlyOnce) {
    // An L: area 10*10 - 6*6 = 64.
    const std::vector<Vec2> l{{0, 0}, {4, 0}, {4, 6}, {10, 6}, {10, 10}, {0, 10}};
    Mesh m;
    polygon_fill(m, l, RED, Antialias::Off);
    EXPECT_EQ(m.triangle_count(), l.size() - 2);
    // A plain fan from (0, 0) would spill into the notch and sum to 12 + 18 + 20 + 50 = 100, so 64
    // shows that the concave corner is handled.
    EXPECT_NEAR(triangle_area_sum(m), 64, 1e-9);
}

TEST(Tessellation, RoundedRectStaysInsideAndClampsItsRadius) {
    const Rect r{10, 20, 40, 16};
    const auto pts = rounded_rect_points(r, 100); // clamped to 8: a stadium
    for (Vec2 p : pts) {
        EXPECT_GE(p.x, r.x - 1e-9);
        EXPECT_LE(p.x, r.right() + 1e-9);
        EXPECT_GE(p.y, r.y - 1e-9);
        EXPECT_LE(p.y, r.bottom() + 1e-9);
    }
    Mesh m;
    rounded_rect(m, r, 100, RED, Antialias::Off);
    // The radius is cut to half the shorter side, 16 / 2 = 8. That leaves a 24 by 16 middle and
    // two half discs of radius 8, with the quarter-pixel chord band as tolerance.
    EXPECT_NEAR(triangle_area_sum(m), 24 * 16 + PI * 64, 2 * PI * 8 * 0.25);
    EXPECT_EQ(rounded_rect_points(r, 0).size(), 4u);
}

} // namespace
} // namespace kw
