#pragma once

// Shapes to triangles, in screen pixels. Pure functions, no SDL, so they are tested alone.
// Antialiasing is a one-pixel feather: the shape's edge gets an outer ring of vertices whose
// alpha is 0, so the rasteriser's colour interpolation fades it out. Without antialiasing
// there is no feather and the edge is hard.

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"

#include <vector>

namespace kw {

struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv; // texture coordinates 0..1, used only by textured meshes
};

// Triangles as index triples into `vertices`. Functions append, so one mesh can hold a frame.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    void clear() {
        vertices.clear();
        indices.clear();
    }
    size_t triangle_count() const { return indices.size() / 3; }
};

enum class Antialias : bool { Off = false, On = true };

namespace tessellate {

constexpr double FEATHER = 1.0; // pixels

// Segments for a full circle of this radius: enough that a chord strays at most a quarter
// pixel from the true circle.
int circle_segments(double radius);

// `point_count` points evenly from start to end angle, both included (at least 2).
std::vector<Vec2> arc_points(Vec2 center, double radius, double start_angle, double end_angle,
                             int point_count);
// Corners rounded with `radius`, clamped to half the shorter side; clockwise on screen.
std::vector<Vec2> rounded_rect_points(Rect r, double radius);

// Filled shapes. The feather straddles the edge: the opaque part ends half a pixel inside,
// the transparent ring lies half a pixel outside.
void convex_fill(Mesh& out, const std::vector<Vec2>& points, Color c, Antialias aa);
void polygon_fill(Mesh& out, const std::vector<Vec2>& points, Color c,
                  Antialias aa); // any simple polygon
void disc(Mesh& out, Vec2 center, double radius, Color c, Antialias aa);
void rect(Mesh& out, Rect r, Color c, Antialias aa);
void rounded_rect(Mesh& out, Rect r, double radius, Color c, Antialias aa);

// Strokes centred on the path, with mitred joins (limited, so sharp turns do not spike).
// Lines thinner than a pixel are drawn one pixel wide and fainter.
void polyline(Mesh& out, const std::vector<Vec2>& points, double width, Color c, Antialias aa,
              bool closed = false);
void line(Mesh& out, Vec2 a, Vec2 b, double width, Color c, Antialias aa);
// A full turn (the last point on the first) is stroked as a closed ring.
void arc(Mesh& out, Vec2 center, double radius, double start_angle, double end_angle,
         int point_count, double width, Color c, Antialias aa);

// Two triangles with texture coordinates: `src_uv` in 0..1 of the texture.
void textured_quad(Mesh& out, Rect dst, Rect src_uv, Color c);

} // namespace tessellate
} // namespace kw
