#pragma once

// What the match tells the rest of the arena. The arena implements it; every method is a
// no-op by default, so a headless host or a benchmark passes nothing.

#include "engine/core/color.h"
#include "engine/core/vec2.h"

#include <string_view>

namespace kw {

class MatchEvents {
  public:
    virtual ~MatchEvents() = default;

    // Replication: a snapshot after every tick (the tick number is already raised), and the
    // full state on every change and every FULL_STATE_INTERVAL.
    virtual void send_snapshot() {}
    virtual void send_full_state() {}

    // A sound cue ("kick", "post"): played here, then sent to the other players.
    virtual void play_sfx(std::string_view /*name*/) {}
    virtual void broadcast_sfx(std::string_view /*name*/) {}

    // The HUD's match message.
    virtual void show_hud_message(std::string_view /*text*/, Color /*color*/) {}
    virtual void hide_hud_message() {}
    // A goal celebration started.
    virtual void shake_camera() {}

    // Window glue: pass the match state to the window host; refresh what the HUD shows.
    virtual void sync_windows() {}
    virtual void refresh_hud() {}
    virtual void hide_all_windows() {}
    // The match stopped: close the windows and bring back the team window.
    virtual void close_windows_and_reopen_team() {}
    virtual void refresh_ball_3d_visibility() {}
    virtual void leave_touch_edit_mode() {}

    // The host's own kick signalling starts over (released, counter 0, no extra sends).
    virtual void reset_local_kick() {}
    // Ball and line-up were reset: empty the snapshot buffer, show the ball at `ball_pos` and
    // the players on the sides where they now stand.
    virtual void reset_interpolation(Vec2 /*ball_pos*/) {}
};

} // namespace kw
