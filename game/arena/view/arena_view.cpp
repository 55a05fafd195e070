/*
 * Ties the camera, the cached pitch, the drawer, the 3D ball and the sounds to one set of
 * preferences and to the match. Preferences are pushed into the camera and the sounds when they
 * change, while the 3D ball and antialiasing switches are read from the stored copy on each update
 * or draw. An update moves the camera and the ball; a draw then paints the pitch, the play and the
 * 3D ball under one shared transform.
 */
#include "game/arena/view/arena_view.h"

#include "engine/core/platform.h"
#include "engine/render/canvas.h"
#include "game/arena/match/match.h"
#include "game/arena/match/render_positions.h"

namespace kw {

ArenaView::ArenaView(ArenaAssets assets, Camera::RandomSource shake_random)
    : _camera(std::move(shake_random)), _drawer(std::move(assets)) {
    // Brings the camera in line with the default preferences from the start; no sound is attached
    // yet.
    apply_preferences(_prefs);
}

void ArenaView::apply_preferences(const ArenaPreferences& prefs) {
    _prefs = prefs;
    _camera.set_base_zoom(prefs.camera_base_zoom);
    _camera.set_focus_mode(prefs.camera_focus_mode);
    _camera.set_shake_enabled(prefs.enable_camera_shake);
    if (_sound)
        _sound->apply_sfx_volume(prefs.sfx_volume);
}

void ArenaView::set_main_view_multisample(Platform& platform, bool on) {
    platform.set_main_view_multisample(on);
}

void ArenaView::set_sound(std::unique_ptr<ArenaSound> sound) {
    _sound = std::move(sound);
    // Players attached after the preferences were applied still need the current level.
    if (_sound)
        _sound->apply_sfx_volume(_prefs.sfx_volume);
}

void ArenaView::play_sfx(std::string_view name) {
    if (_sound)
        _sound->play_sfx(name);
}

void ArenaView::refresh_ball_viewport_visibility(const Match& match) {
    _ball_3d.refresh_visibility(_prefs.enable_3d_ball, match.flow.countdown_active,
                                match.flow.stopped);
}

void ArenaView::update(double dt, const Match& match, const RenderPositions& positions,
                       Vec2 viewport) {
    _camera.update_camera_shake(dt);

    CameraScene scene;
    scene.center = match.field.center();
    scene.world_size = {match.field.world_w, match.field.world_h};
    scene.match_stopped = match.flow.stopped;
    const std::string& subject = _camera_subject.empty() ? match.identity.my_id : _camera_subject;
    // With no record for the subject, the scene keeps its default local player fields and the
    // camera is updated without them.
    if (const PlayerRecord* own = match.players.find(subject)) {
        scene.local_player = positions.player_pos(subject);
        scene.local_is_spectator = is_spectator(*own);
    }
    scene.ball = positions.ball_pos();
    _camera.update_camera(scene, viewport, dt);

    // The values follow the member order of Ball3D::Frame. Stopped comes before countdown here,
    // the reverse of refresh_visibility, and swapped bools would still compile.
    _ball_3d.update(dt, {_prefs.enable_3d_ball, match.flow.stopped, match.flow.countdown_active,
                         positions.ball_pos(), positions.ball_vel(), match.flow.paused});
}

void ArenaView::draw(Canvas& canvas, const Match& match, const RenderPositions& positions,
                     Vec2 local_input, TextureLoader* textures) {
    const ArenaDrawState state{
        .field = match.field,
        .players = match.players,
        .teams = match.teams,
        .my_id = match.identity.my_id,
        .match_stopped = match.flow.stopped,
        .countdown_active = match.flow.countdown_active,
        .countdown_number = match.countdown_number(),
        .local_input = local_input,
        .enable_3d_ball = _prefs.enable_3d_ball,
        .antialiasing = _prefs.enable_antialiasing,
    };

    // The pitch layer returns the transform to use for the rest of the world. The play must be
    // drawn under that one, not the camera's own, or it could shift against the pitch.
    const Transform2D world = _pitch.draw(canvas, _drawer, state, _camera.world_transform());
    canvas.set_transform(world);
    _drawer.draw_play(canvas, state, positions);
    if (textures)
        _ball_3d.draw(canvas, *textures);
    canvas.reset_transform();
}

} // namespace kw
