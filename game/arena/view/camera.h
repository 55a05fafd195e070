#pragma once

// The arena camera: which part of the world is seen and how large. While the match is
// stopped it shows the whole field from its centre; during play it follows the local player,
// the ball or the midpoint of both, with a zoom that widens as they part. A goal shakes it.
// The result is one scale-and-offset transform for everything drawn in world coordinates.
// Pure logic: the arena hands in the drawn positions, the viewport size and the frame time.

#include "engine/core/vec2.h"
#include "engine/render/canvas.h"

#include <functional>
#include <optional>

namespace kw {

enum CameraFocusMode : int {
    CAMERA_FOCUS_BOTH = 0,
    CAMERA_FOCUS_PLAYER = 1,
    CAMERA_FOCUS_BALL = 2,
};

// What the camera looks at in one frame.
struct CameraScene {
    Vec2 center;     // the centre spot
    Vec2 world_size; // ("world_w", "world_h")
    bool match_stopped = true;
    std::optional<Vec2> local_player; // drawn position; absent without an own record
    bool local_is_spectator = false;
    Vec2 ball; // drawn ball position
};

class Camera {
  public:
    static constexpr double DYN_ZOOM_MIN_DIST = 150.0;
    static constexpr double DYN_ZOOM_MAX_DIST = 1000.0;
    static constexpr double DYN_ZOOM_RANGE = 0.35;
    static constexpr double DYN_ZOOM_LOW = 0.5; // both-mode zoom bounds
    static constexpr double DYN_ZOOM_HIGH = 1.5;
    static constexpr double CAMERA_SMOOTH = 5.0; // per second
    static constexpr double SHAKE_DURATION = 1.0;
    static constexpr double SHAKE_MAGNITUDE = 12.0; // world pixels
    static constexpr double SHAKE_DECAY = 2.5;
    static constexpr double DEFAULT_BASE_ZOOM = 1.5;

    // A uniform number in [0, 1), for the shake direction.
    using RandomSource = std::function<double()>;

    // Without a source the shake draws from a generator of its own.
    explicit Camera(RandomSource random = {});

    // Once per frame, after update_camera_shake: moves the camera and computes the transform.
    // `viewport` is the visible area in screen pixels.
    void update_camera(const CameraScene& scene, Vec2 viewport, double dt);

    void trigger_camera_shake(); // nothing while the shake preference is off
    void update_camera_shake(double dt);
    Vec2 compute_shake_offset(); // a fresh random direction on every call

    // The focus shortcut: BOTH -> PLAYER -> BALL -> BOTH; nothing for a spectator. Not saved.
    void cycle_camera_focus(bool local_is_spectator);

    // The zoom the both-mode aims at for a player-ball distance.
    static double dynamic_zoom(double base_zoom, double distance);

    // Preferences; they take effect at the next update.
    void set_base_zoom(double zoom) { _camera_base_zoom = zoom; }
    void set_focus_mode(int mode) { _camera_focus_mode = mode; }
    void set_shake_enabled(bool enabled) { _enable_camera_shake = enabled; }

    Vec2 camera_pos() const { return _camera_pos; }
    double camera_zoom() const { return _camera_zoom; }
    double camera_base_zoom() const { return _camera_base_zoom; }
    int focus_mode() const { return _camera_focus_mode; }
    bool is_initialized() const { return _camera_initialized; }
    double shake_time() const { return _shake_time; }
    // The world's transform as of the last update (shake included).
    const Transform2D& world_transform() const { return _transform; }

  private:
    RandomSource _random;
    Vec2 _camera_pos;
    double _camera_zoom = DEFAULT_BASE_ZOOM;
    double _camera_base_zoom = DEFAULT_BASE_ZOOM;
    int _camera_focus_mode = CAMERA_FOCUS_BOTH;
    bool _camera_initialized = false;
    bool _enable_camera_shake = true;
    double _shake_time = 0.0;      // seconds left
    double _shake_duration = 0.0;  // length of the current shake
    double _shake_magnitude = 0.0; // world pixels at its start
    Transform2D _transform;
};

} // namespace kw
