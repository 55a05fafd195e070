#pragma once

// The match data of one arena visit and every operation on it: the field, the players table,
// the ball, the fixed-step physics, the match rules and the host's per-frame step.
//
// The arena owns one Match. On the host it is the authority: the arena calls `host_frame`
// (or `update`) once per frame with the sampled local input. On a client the replication code
// writes positions from snapshots and full states, and hands the rest of each full state to
// `apply_host_settings` and `apply_host_flow`, which change the match as the host's did and
// raise the same events. What happened goes out as news through MatchEvents; which message
// shows is `message()`, the same choice on host and client. Deterministic: no clocks, no
// randomness; time comes in as dt.
//
// The data is the plain MatchState it derives from; the host's frame bookkeeping is in
// `stepping`. A client's drawn positions live with its snapshot buffer.
//
// Sections: data - roster (match_roster.cpp) - physics (match_physics.cpp) - rules
// (match_flow.cpp) - frame step (match.cpp).

#include "engine/core/vec2.h"
#include "game/arena/match/full_state.h"
#include "game/arena/match/host_stepping.h"
#include "game/arena/match/match_events.h"
#include "game/arena/match/match_message.h"
#include "game/arena/match/match_state.h"
#include "game/arena/match/room_settings.h"

#include <string>
#include <string_view>

namespace kw {

// Who this program is in the room (from the app state).
struct LocalIdentity {
    std::string my_id;
    bool is_host = false;
    std::string player_name;
    std::string player_label;
};

// The local controls as sampled at the start of the frame.
struct LocalInput {
    Vec2 direction; // zero or a unit vector
    bool kick_pressed = false;
    int kick_seq = 0; // 0..255, one more per new press
};

class Match : public MatchState {
  public:
    explicit Match(LocalIdentity identity = {}, MatchEvents* events = nullptr);

    // Notifications go to `events`; nullptr drops them. Not owned.
    void set_events(MatchEvents* events) { _events = events; }

    LocalIdentity identity;

    // Host: the frame bookkeeping; unused on a client.
    HostStepping stepping;

    // ================= Set-up =================

    // Fills the catalogue; a missing or malformed file leaves it empty.
    void load_teams_data(const std::string& path);
    // Takes field size, time limit and goal limit from the room's metadata, with fallbacks.
    void apply_room_settings(const RoomSettings& room);
    // Rebuilds `field` from `settings.field_mode` (an unknown mode builds "mini"). Callers follow
    // it with `reset_ball_and_realign`.
    void setup_field();

    // ================= Roster (match_roster.cpp) =================

    // The team of `id` in `player_team`; "" when absent.
    std::string_view team_of(std::string_view id) const;

    // Host: creates the record of a new peer (a spectator, or a side when auto-assignment is
    // on). False, and nothing changes, when the id is empty or already has a record.
    bool add_player(const std::string& id);
    // Removes a peer from every table (players, player_team, previous positions).
    bool remove_player(std::string_view id);
    void clear_players();
    // Kickoff slot of `id` on `team_id`: one column per side, sorted ids top to bottom.
    Vec2 spawn_pos_for(std::string_view team_id, std::string_view id) const;
    // Places one player at its kickoff slot on `team_id` and clears its motion and kick.
    void respawn_player(const std::string& id, std::string_view team_id);
    // Places every home and away player at its kickoff slot; spectators stay.
    void realign_field();
    // Host: moves a player to a side or to the spectators, then sends the full state. Nothing
    // for an unknown id or a player already on that side.
    void host_apply_team_assign(const std::string& id, std::string_view team_id);
    // Stores a steering direction (zero for a spectator); nothing for an unknown id.
    void apply_player_input(std::string_view id, Vec2 direction);

    // ================= Physics (match_physics.cpp) =================

    void capture_prev();
    // One tick of dt seconds (always TICK_DT in play), then the goal test unless ended.
    void simulate(double dt);
    // Records a player's kick control: a press with a new sequence number arms a kick, a
    // release drops it.
    void host_update_kick_state(PlayerRecord& record, bool pressed, int seq);
    void host_try_apply_kick(PlayerRecord& record);
    bool is_player_touching_ball(const PlayerRecord& record) const;

    void resolve_player_walls();
    void resolve_player_posts();
    void resolve_player_player();
    void resolve_player_ball(bool first_pass);
    // `along_friction`: multiply the speed along each line the ball is pushed off by
    // 1 - BALL_WALL_FRICTION (the final pass of the tick).
    void resolve_ball_walls(bool along_friction = false);
    void resolve_ball_net();
    // Pushes the ball off the posts; true when it struck one, moving towards it faster than
    // POST_SFX_MIN_IMPACT.
    bool resolve_ball_goals();

    // ================= Rules (match_flow.cpp) =================

    // Host: the team window's start/stop control.
    void on_start_stop_requested();
    void start_match();
    void stop_match();
    void on_pause_toggled(bool paused);
    void check_goal();
    void start_goal_celebration(std::string_view team_id);
    void update_celebration(double dt);
    void start_countdown(CountdownType type, double duration);
    void update_countdown(double dt);
    int countdown_number() const { return kw::countdown_number(flow.countdown_time); }
    bool gameplay_frozen() const { return flow.countdown_active; }
    void reset_ball_and_realign();
    void end_match();
    // The message over the match as the local player sees it.
    MatchMessage message() const;
    // The clock as the HUD shows it, "mm:ss" of the time left.
    std::string time_text() const { return time_left_text(settings.time_limit, flow.time); }

    // Client, for each full state from the host: the settings before the players table is
    // taken, then the score and the flow after it. Stopping clears what the host's stop
    // cleared; every change raises the event the host raised for it.
    void apply_host_settings(const FullStateSettings& host);
    void apply_host_flow(const FullStateFlow& host);

    // ================= Frame step (match.cpp) =================

    // The host's part of one frame: celebration and countdown, clock, ticks with a snapshot
    // after each, and the full state every FULL_STATE_INTERVAL.
    void host_frame(double dt, const LocalInput& input);
    // Host and client: the end message's timer; on the host its end stops the match.
    void update_match_end_timer(double dt);
    // One frame of the match: `host_frame` on the host, then the end timer.
    void update(double dt, const LocalInput& input);

  private:
    MatchEvents& _notify() const;
    MatchEvents* _events = nullptr;
};

} // namespace kw
