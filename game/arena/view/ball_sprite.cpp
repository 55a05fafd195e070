/*
 * Renders a shaded, patterned ball with a soft shadow into a square of packed pixels, and holds
 * the rotation maths that turns it. An orientation is a unit quaternion; the renderer takes its
 * matrix once and uses it to carry each pixel's surface normal into the ball's own frame, where
 * the pattern gives the colour. Lighting uses the normal before that turn, so the highlight stays
 * put while the patches roll. Image x and y correspond to the x and z axes, with y as depth.
 */
#include "game/arena/view/ball_sprite.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

using Rgb = std::array<double, 3>;

// The 2D ball's yellow, so both balls read as the same ball.
constexpr Rgb BALL_YELLOW{1.0, 213.0 / 255.0, 30.0 / 255.0};
constexpr Rgb PATCH_NAVY{0.09, 0.12, 0.24};
constexpr Rgb RING_WHITE{0.97, 0.97, 0.94};

// Six patches around the frame's axes, each framed by a thin light ring.
constexpr double PATCH_ANGLE = 0.40; // radians from the axis
constexpr double RING_INNER = 0.46;
constexpr double RING_OUTER = 0.53;

const Vec3 LIGHT_DIR = Vec3{-0.45, -0.80, -0.40}.normalized(); // towards the light
constexpr Vec3 VIEW_DIR{0.0, -1.0, 0.0};                       // towards the viewer
constexpr double AMBIENT = 0.34;
constexpr double DIFFUSE = 0.70;
constexpr double SPECULAR = 0.45;
constexpr double SHADOW_ALPHA = 0.32;

// Needs e0 below e1. The curve is flat at both ends and gives 0.5 halfway, so edges blend without
// a visible crease.
double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// The specular falloff, x to the power 36 without pow(): it runs for every pixel.
double highlight(double x) {
    const double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8;
    // 16 + 16 + 4 = 36.
    return x16 * x16 * x4;
}

uint8_t to_byte(double v) {
    // Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1.0 becomes 255.5, which still truncates
    // to 255.
    return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
}

uint32_t pack(const Rgb& c, double alpha) {
    // Red takes the top byte and alpha the lowest. The bytes are widened first, because a plain
    // uint8_t would be promoted to a signed int before the shift by 24.
    return uint32_t{to_byte(c[0])} << 24 | uint32_t{to_byte(c[1])} << 16 |
           uint32_t{to_byte(c[2])} << 8 | uint32_t{to_byte(alpha)};
}

} // namespace

double Vec3::length() const {
    return std::sqrt(dot(*this));
}

Vec3 Vec3::normalized() const {
    const double len = length();
    // A zero vector stays zero instead of dividing by zero; rotate_in_parent relies on this to
    // detect a missing axis.
    return len > 0.0 ? *this * (1.0 / len) : Vec3{};
}

void Orientation3D::rotate_in_parent(Vec3 axis, double angle) {
    const Vec3 a = axis.normalized();
    if (a.length() == 0.0 || angle == 0.0)
        return;
    // A quaternion holds half the turn's angle: the cosine in w, the sine along the axis.
    const double s = std::sin(angle * 0.5), c = std::cos(angle * 0.5);
    const double qw = c, qx = a.x * s, qy = a.y * s, qz = a.z * s;
    // q * current: the new turn acts in the parent frame.
    const double w = qw * _w - qx * _x - qy * _y - qz * _z;
    const double x = qw * _x + qx * _w + qy * _z - qz * _y;
    const double y = qw * _y - qx * _z + qy * _w + qz * _x;
    const double z = qw * _z + qx * _y - qy * _x + qz * _w;
    // Renormalised so thousands of small turns keep it a pure rotation.
    const double n = std::sqrt(w * w + x * x + y * y + z * z);
    _w = w / n, _x = x / n, _y = y / n, _z = z / n;
}

double Orientation3D::angle_to(const Orientation3D& o) const {
    // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
    // push the product just above 1, where acos would give NaN.
    const double dot = std::abs(_w * o._w + _x * o._x + _y * o._y + _z * o._z);
    return 2.0 * std::acos(std::min(dot, 1.0));
}

std::array<double, 9> Orientation3D::matrix() const {
    const double w = _w, x = _x, y = _y, z = _z;
    return {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
            2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
            2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
}

Vec3 Orientation3D::apply(Vec3 p) const {
    const auto m = matrix();
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
            m[6] * p.x + m[7] * p.y + m[8] * p.z};
}

Vec3 Orientation3D::apply_inverse(Vec3 p) const {
    // The matrix is read by columns here: for a pure rotation the transpose is the inverse, which
    // holds as long as the quaternion has unit length.
    const auto m = matrix();
    return {m[0] * p.x + m[3] * p.y + m[6] * p.z, m[1] * p.x + m[4] * p.y + m[7] * p.z,
            m[2] * p.x + m[5] * p.y + m[8] * p.z};
}

BallPattern::BallPattern(double edge_softness) {
    // Edges in the cosine of the angle from the nearest axis, so no pixel needs acos().
    const auto edge = [edge_softness](double angle) {
        // Cosine falls as the angle grows, so the wider angle comes first to give smoothstep its
        // lower edge. For 0.40 with a softness of 0.05 the edges are about 0.900 and 0.939.
        return std::array<double, 2>{std::cos(angle + edge_softness),
                                     std::cos(angle - edge_softness)};
    };
    _patch = edge(PATCH_ANGLE);
    _ring_inner = edge(RING_INNER);
    _ring_outer = edge(RING_OUTER);
}

std::array<double, 3> BallPattern::color_at(Vec3 d) const {
    // For a unit direction, the largest absolute component is the cosine of the angle to the
    // nearest of the six half axes.
    const double nearest = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
    // Each step is 1 inside its angle (towards the axis) and 0 outside.
    const auto inside = [nearest](const std::array<double, 2>& e) {
        return smoothstep(e[0], e[1], nearest);
    };
    // High only between the two ring angles: inside the outer edge and outside the inner one.
    const double ring = (1.0 - inside(_ring_inner)) * inside(_ring_outer);
    Rgb c = mix(BALL_YELLOW, RING_WHITE, ring);
    return mix(c, PATCH_NAVY, inside(_patch));
}

void render_ball_sprite(const Orientation3D& orientation, int size, double r,
                        BallSpriteImage& out) {
    out.size = std::max(size, 0);
    out.pixels.assign(static_cast<size_t>(out.size) * out.size, 0u);
    // The image is already filled with transparent pixels, and a radius of zero must not reach the
    // divisions by r.
    if (out.size == 0 || r <= 0.0)
        return;

    const double center = out.size * 0.5;
    const Vec3 shadow_offset{0.16 * r, 0.0, 0.20 * r};
    const Vec3 half_way = (LIGHT_DIR + VIEW_DIR).normalized();
    // One pixel near the middle of the sphere spans about 1/r radians, so pattern edges soften
    // over roughly a pixel to each side.
    const BallPattern pattern(1.0 / r);
    const auto m = orientation.matrix(); // applied transposed: parent -> own frame

    for (int j = 0; j < out.size; ++j) {
        for (int i = 0; i < out.size; ++i) {
            // Measured from pixel centres: at size 48 the first pixel lies at -23.5.
            const double dx = i + 0.5 - center, dy = j + 0.5 - center;
            const double dist = std::sqrt(dx * dx + dy * dy);
            const double sdx = dx - shadow_offset.x, sdy = dy - shadow_offset.z;
            const double shadow_dist = std::sqrt(sdx * sdx + sdy * sdy);
            // Full strength up to 0.80 r from the shadow's centre, gone at 1.08 r.
            const double shadow =
                SHADOW_ALPHA * (1.0 - smoothstep(0.80 * r, 1.08 * r, shadow_dist));
            // Fades the rim across one pixel: a pixel centre exactly at distance r is half
            // covered.
            const double cover = std::clamp(r + 0.5 - dist, 0.0, 1.0);
            // Skipping empty pixels also keeps alpha above zero for the division below.
            if (cover <= 0.0 && shadow <= 0.0)
                continue;

            Rgb lit{0.0, 0.0, 0.0};
            if (cover > 0.0) {
                const double u = dx / r, w = dy / r;
                // Rim pixels reach half a pixel beyond r, so the cap keeps the square root below
                // from going negative.
                const double d2 = std::min(u * u + w * w, 1.0);
                // The viewer sits on the negative y side, so the visible half of the sphere has a
                // negative y.
                const Vec3 normal{u, -std::sqrt(1.0 - d2), w};
                const Vec3 local{m[0] * normal.x + m[3] * normal.y + m[6] * normal.z,
                                 m[1] * normal.x + m[4] * normal.y + m[7] * normal.z,
                                 m[2] * normal.x + m[5] * normal.y + m[8] * normal.z};
                const Rgb base = pattern.color_at(local);
                const double diffuse = std::max(0.0, normal.dot(LIGHT_DIR));
                const double spec = highlight(std::max(0.0, normal.dot(half_way)));
                for (int k = 0; k < 3; ++k) {
                    // The sum can exceed 1 in bright spots; to_byte clamps it when the pixel is
                    // packed.
                    lit[k] = base[k] * (AMBIENT + DIFFUSE * diffuse) + SPECULAR * spec;
                }
            }
            // The sphere over its shadow; the shadow is black, so only the alpha carries it.
            const double alpha = cover + shadow * (1.0 - cover);
            // Dividing by alpha stores the colour unmultiplied. With cover 0.5 and shadow 0.32,
            // alpha is 0.66 and the colour is scaled by about 0.76.
            const Rgb color{lit[0] * cover / alpha, lit[1] * cover / alpha, lit[2] * cover / alpha};
            out.pixels[static_cast<size_t>(j) * out.size + i] = pack(color, alpha);
        }
    }
}

} // namespace kw
