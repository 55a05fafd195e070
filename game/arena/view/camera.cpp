/*
 * Turns each frame's scene into one world-to-screen transform. While play runs, an update picks a
 * target and a zoom and glides towards both; a stopped match jumps straight to the centre. The
 * view is then held inside the world and the shake is added last, only to the transform and not to
 * the stored position, so it never feeds back into the glide.
 */
#include "game/arena/view/camera.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace kw {

namespace {

Camera::RandomSource own_random_source() {
    // std::function needs a copyable callable, so the engine sits behind a shared pointer; copies
    // of the source draw from one sequence.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// Centre on an axis where the view is wider than the world; otherwise keep the view inside.
double keep_inside(double pos, double half_view, double world) {
    // std::clamp needs its low bound no higher than its high one: with a world of 1000 and a half
    // view of 600 they would be 600 and 400, so the middle, 500, is returned instead.
    if (world - half_view < half_view)
        return world * 0.5;
    return std::clamp(pos, half_view, world - half_view);
}

} // namespace

Camera::Camera(RandomSource random) : _random(random ? std::move(random) : own_random_source()) {}

double Camera::dynamic_zoom(double base_zoom, double distance) {
    // With a base zoom of 1.5, a distance of 575 gives t = 0.5 and zoom 1.5, 1000 gives 1.15, and
    // 150 gives 1.85, cut to 1.5.
    const double t = std::clamp(
        (distance - DYN_ZOOM_MIN_DIST) / (DYN_ZOOM_MAX_DIST - DYN_ZOOM_MIN_DIST), 0.0, 1.0);
    return std::clamp(base_zoom + DYN_ZOOM_RANGE * (1.0 - 2.0 * t), DYN_ZOOM_LOW, DYN_ZOOM_HIGH);
}

void Camera::update_camera(const CameraScene& scene, Vec2 viewport, double dt) {
    if (scene.match_stopped) {
        _camera_pos = scene.center;
        _camera_zoom = _camera_base_zoom;
        _camera_initialized = true;
    } else {
        Vec2 target = scene.center;
        double zoom = _camera_base_zoom;
        if (scene.local_player) {
            const int mode = scene.local_is_spectator ? CAMERA_FOCUS_BALL : _camera_focus_mode;
            const Vec2 player = *scene.local_player;
            if (mode == CAMERA_FOCUS_PLAYER) {
                target = player;
            } else if (mode == CAMERA_FOCUS_BALL) {
                target = scene.ball;
            } else {
                target = (player + scene.ball) * 0.5;
                zoom = dynamic_zoom(_camera_base_zoom, player.distance_to(scene.ball));
            }
        }
        if (_camera_initialized) {
            // The exponential makes the glide independent of the frame rate: towards a fixed
            // target, two steps of dt land where one of 2 dt does.
            const double k = 1.0 - std::exp(-CAMERA_SMOOTH * dt);
            _camera_pos += (target - _camera_pos) * k;
            _camera_zoom += (zoom - _camera_zoom) * k;
        } else {
            _camera_pos = target;
            _camera_zoom = zoom;
            _camera_initialized = true;
        }
    }

    const Vec2 half_view = viewport / (2.0 * _camera_zoom);
    _camera_pos = {keep_inside(_camera_pos.x, half_view.x, scene.world_size.x),
                   keep_inside(_camera_pos.y, half_view.y, scene.world_size.y)};

    const Vec2 shake = compute_shake_offset();
    _transform = {_camera_zoom, viewport * 0.5 - (_camera_pos + shake) * _camera_zoom};
}

void Camera::trigger_camera_shake() {
    if (!_enable_camera_shake)
        return;
    _shake_duration = SHAKE_DURATION;
    _shake_time = SHAKE_DURATION;
    _shake_magnitude = SHAKE_MAGNITUDE;
}

void Camera::update_camera_shake(double dt) {
    if (_shake_time > 0.0)
        _shake_time = std::max(0.0, _shake_time - dt);
}

Vec2 Camera::compute_shake_offset() {
    if (_shake_time <= 0.0 || _shake_duration <= 0.0)
        return {};
    const double progress = 1.0 - _shake_time / _shake_duration;
    // Halfway through, 12 * 0.5^2.5 leaves about 2.1 world pixels.
    const double strength = _shake_magnitude * std::pow(1.0 - progress, SHAKE_DECAY);
    return Vec2::from_angle(_random() * 2.0 * std::numbers::pi) * strength;
}

void Camera::cycle_camera_focus(bool local_is_spectator) {
    if (local_is_spectator)
        return;
    // A stored mode outside 0..2 still lands on one of the three.
    _camera_focus_mode = ((_camera_focus_mode + 1) % 3 + 3) % 3;
}

} // namespace kw
