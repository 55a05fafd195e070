#pragma once

// The 3D ball's pure parts: its orientation and a small software renderer that draws the lit,
// patterned sphere into an RGBA buffer. No SDL: the picture is uploaded by the caller.
//
// Scene axes: x is the world's x, z the world's y (depth), y the up axis. The sprite looks
// along +y (up points into the screen), with the screen's right on +x and its down on +z:
// from there the turn about (-v.y, 0, v.x) that the rolling rule gives reads as the ball
// rolling forward along v.

#include <array>
#include <cstdint>
#include <vector>

namespace kw {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const;
    Vec3 normalized() const; // the zero vector stays zero
};

// A rotation as a unit quaternion: maps the ball's own frame into its parent's.
class Orientation3D {
  public:
    // Turns by `angle` radians about `axis`, the axis taken in the parent frame (not the
    // turning ball's own): the new turn is applied after the ones before it.
    void rotate_in_parent(Vec3 axis, double angle);

    Vec3 apply(Vec3 local) const;          // own frame -> parent
    Vec3 apply_inverse(Vec3 parent) const; // parent -> own frame
    // Row-major 3x3 matrix of apply().
    std::array<double, 9> matrix() const;

    bool is_identity() const { return _w == 1.0 && _x == 0.0 && _y == 0.0 && _z == 0.0; }
    // The angle of the turn from `other` to this one, radians in 0..pi.
    double angle_to(const Orientation3D& other) const;

  private:
    double _w = 1.0, _x = 0.0, _y = 0.0, _z = 0.0;
};

// Pixels 0xRRGGBBAA, row by row from the top, straight (not premultiplied) alpha.
struct BallSpriteImage {
    int size = 0; // width and height
    std::vector<uint32_t> pixels;
};

// Renders the ball turned by `orientation` into a square of `size` pixels: the sphere of
// radius `sphere_radius` pixels at the centre with a one-pixel soft edge, and a soft shadow
// below and to the right. Outside both everything is transparent.
void render_ball_sprite(const Orientation3D& orientation, int size, double sphere_radius,
                        BallSpriteImage& out);

// The ball's own surface (before lighting): yellow with six navy patches about its axes, each
// framed by a thin light ring. `edge_softness` widens the edges (radians) so that a small
// sprite does not flicker as the ball turns.
class BallPattern {
  public:
    explicit BallPattern(double edge_softness);
    std::array<double, 3> color_at(Vec3 local_dir) const; // unit direction in the ball's frame

  private:
    std::array<double, 2> _patch, _ring_inner, _ring_outer;
};

} // namespace kw
