#pragma once

// The arena's presentation in one piece: preferences, camera and shake, the world drawing,
// the optional 3D ball and the sound effects. The arena scene owns one, calls it down in its
// frame order (update after the match step, draw on redraw) and forwards the match's sound
// and shake notifications to it.

#include "game/arena/view/arena_drawer.h"
#include "game/arena/view/arena_preferences.h"
#include "game/arena/view/arena_sound.h"
#include "game/arena/view/ball_3d.h"
#include "game/arena/view/camera.h"
#include "game/arena/view/pitch_layer.h"

#include <memory>
#include <string>

namespace kw {

class Canvas;
class Match;
class Platform;
class RenderPositions;
class TextureLoader;

class ArenaView {
  public:
    explicit ArenaView(ArenaAssets assets, Camera::RandomSource shake_random = {});

    // Camera (zoom, focus mode, shake switch), drawing (antialiasing), the 3D ball's switch
    // and the sound level. The caller refreshes the 3D ball's visibility and hands the
    // joystick mode on to the touch controls.
    void apply_preferences(const ArenaPreferences& prefs);
    const ArenaPreferences& preferences() const { return _prefs; }

    // The main view's 2D multisampling (4x when on) where the app has one: the SDL app's
    // canvas. Headless there is nothing to switch.
    static void set_main_view_multisample(Platform& platform, bool on);

    // The sound players the scene supplies; nullptr leaves the arena silent.
    void set_sound(std::unique_ptr<ArenaSound> sound);
    ArenaSound* sound() const { return _sound.get(); }
    // "kick", "post" or "whistle"; anything else and a missing player are skipped.
    void play_sfx(std::string_view name);

    // The player the camera treats as the local one; "" (the default) is the own record. A
    // replay's viewer, who has none, follows a player of its choice.
    void set_camera_subject(std::string id) { _camera_subject = std::move(id); }
    const std::string& camera_subject() const { return _camera_subject; }

    Camera& camera() { return _camera; }
    const Camera& camera() const { return _camera; }
    Ball3D& ball_3d() { return _ball_3d; }
    const ArenaDrawer& drawer() const { return _drawer; }
    const PitchLayer& pitch_layer() const { return _pitch; }

    // Visible exactly when the 3D ball is on, no countdown is on and the match runs.
    void refresh_ball_viewport_visibility(const Match& match);

    // Once per frame, after the match step: shake, camera (`viewport` in screen pixels), 3D
    // ball placing and turning.
    void update(double dt, const Match& match, const RenderPositions& positions, Vec2 viewport);

    // The world under the camera's transform (on whole pixels; the pitch from its cached
    // layer where the canvas has layers), then the 3D ball over it when shown. Without
    // `textures` the 3D ball is not drawn. Leaves the canvas's transform reset.
    void draw(Canvas& canvas, const Match& match, const RenderPositions& positions,
              Vec2 local_input, TextureLoader* textures);

  private:
    ArenaPreferences _prefs;
    Camera _camera;
    ArenaDrawer _drawer;
    PitchLayer _pitch;
    Ball3D _ball_3d;
    std::unique_ptr<ArenaSound> _sound;
    std::string _camera_subject;
};

} // namespace kw
