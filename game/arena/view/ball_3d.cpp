/*
 * Places, rolls and draws the ball as a software-rendered picture in a streaming texture.
 * Visibility is set separately from movement, so a caller has to refresh it when the match state
 * or the preference changes. Drawing creates the texture on first use and renders again only after
 * a noticeable turn.
 */
#include "game/arena/view/ball_3d.h"

#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "game/arena/match/match_constants.h"

namespace kw {

void Ball3D::refresh_visibility(bool enabled, bool countdown_active, bool match_stopped) {
    _visible = enabled && !countdown_active && !match_stopped;
}

void Ball3D::update(double dt, const Frame& frame) {
    if (frame.match_stopped || frame.countdown_active || !frame.enabled)
        return;
    // The position is the top-left corner: a ball at (100, 50) gives (89, 39).
    _position = frame.ball_pos - Vec2{CONTAINER_SIZE, CONTAINER_SIZE} * 0.5;

    const Vec2 v = frame.ball_vel;
    const double speed = v.length();
    if (frame.match_paused || speed <= 0.001)
        return;
    // Travel (v.x, 0, v.y) crossed with up (0, 1, 0).
    const Vec3 axis = Vec3{-v.y, 0.0, v.x}.normalized();
    const double angular_speed = speed / BALL_RADIUS * BALL_ROTATION_SCALE; // rad/s
    _orientation.rotate_in_parent(axis, angular_speed * dt);
}

void Ball3D::draw(Canvas& canvas, TextureLoader& textures) {
    if (!_visible)
        return;
    if (!_texture) {
        _texture = textures.create_streaming(TEXTURE_SIZE, TEXTURE_SIZE);
        // A new texture holds no picture yet, so forgetting the last orientation forces a render
        // below.
        _rendered.reset();
    }
    if (!_texture)
        return;
    const double visible_turn = 0.25 / sphere_radius_px(); // radians
    // Measured from the last rendered orientation, not the previous frame's, so slow turns add up
    // until they show.
    if (!_rendered || _orientation.angle_to(*_rendered) >= visible_turn) {
        render_ball_sprite(_orientation, TEXTURE_SIZE, sphere_radius_px(), _image);
        textures.update_pixels(*_texture, _image.pixels.data());
        _rendered = _orientation;
        ++_renders;
    }
    canvas.draw_texture(*_texture, {0, 0, double(TEXTURE_SIZE), double(TEXTURE_SIZE)},
                        container_rect());
}

} // namespace kw
