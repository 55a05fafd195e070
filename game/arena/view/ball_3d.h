#pragma once

// The optional 3D ball: when the preference is on it takes the 2D ball's place, follows the
// drawn ball position and rolls with the drawn ball velocity. Its picture comes from the
// software renderer of ball_sprite.h, uploaded into a streaming texture and drawn in world
// coordinates, so it moves with the camera like the rest of the world.

#include "engine/core/rect.h"
#include "engine/core/vec2.h"
#include "game/arena/match/match_constants.h"
#include "game/arena/view/ball_sprite.h"

#include <memory>
#include <optional>

namespace kw {

class Canvas;
class Texture;
class TextureLoader;

class Ball3D {
  public:
    static constexpr double BALL_ROTATION_SCALE = 0.55;
    static constexpr double CONTAINER_SIZE = 22.0; // world pixels: the ball and its shadow
    static constexpr int TEXTURE_SIZE = 48;        // pixels of the rendered square

    // What one frame's placing and turning reads.
    struct Frame {
        bool enabled = false; // the enable_3d_ball preference
        bool match_stopped = true;
        bool countdown_active = false;
        Vec2 ball_pos; // drawn ball position
        Vec2 ball_vel; // drawn ball velocity, pixels per second
        // The ball keeps its velocity while paused but does not move: it is placed, not turned.
        bool match_paused = false;
    };

    // Visible exactly when enabled, no countdown is on and the match is not stopped.
    void refresh_visibility(bool enabled, bool countdown_active, bool match_stopped);
    bool is_visible() const { return _visible; }

    // Once per frame: centres the container on the ball and, unless paused, turns it by the
    // rolling rule. Nothing while stopped, counting down or disabled.
    void update(double dt, const Frame& frame);

    // The container in world coordinates.
    Rect container_rect() const { return {_position, {CONTAINER_SIZE, CONTAINER_SIZE}}; }
    const Orientation3D& orientation() const { return _orientation; }

    // When visible: draws the ball's picture over the container rectangle under the canvas's
    // current (world) transform. The picture is rendered and uploaded again only once the
    // ball has turned far enough to show: a quarter of a texel on the sphere's rim.
    void draw(Canvas& canvas, TextureLoader& textures);
    int render_count() const { return _renders; }

    // The radius of the rendered sphere in texture pixels.
    static double sphere_radius_px() { return BALL_RADIUS / CONTAINER_SIZE * TEXTURE_SIZE; }

  private:
    bool _visible = false;
    Vec2 _position; // top-left corner, world pixels
    Orientation3D _orientation;
    BallSpriteImage _image;
    std::shared_ptr<Texture> _texture;
    std::optional<Orientation3D> _rendered; // the orientation the texture shows
    int _renders = 0;
};

} // namespace kw
