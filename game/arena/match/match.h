#pragma once

// The match data of one arena visit and every operation on it: the field, the players table,
// the ball, the fixed-step physics, the match rules and the host's per-frame step.
//
// The arena owns one Match. On the host it is the authority: the arena calls `_host_frame`
// (or `update`) once per frame with the sampled local input. On a client the replication code
// writes positions, score, match state and settings into the same members from snapshots and
// full states, and calls `_setup_field`, `_reset_ball_and_realign` and `_end_match` as those
// messages say. Everything the match needs from the rest of the arena goes out through
// MatchEvents. Deterministic: no clocks, no randomness; time comes in as dt.
//
// Members keep the names of the wire and of the rest of the arena, so several that are
// shared with replication and drawing begin with an underscore although they are public.
//
// Sections: data - roster (match_roster.cpp) - physics (match_physics.cpp) - rules
// (match_flow.cpp) - frame step (match.cpp).

#include "engine/core/vec2.h"
#include "game/arena/match/field_geometry.h"
#include "game/arena/match/match_constants.h"
#include "game/arena/match/match_events.h"
#include "game/arena/match/match_rules.h"
#include "game/arena/match/players_table.h"
#include "game/arena/match/room_settings.h"
#include "game/arena/match/team_catalogue.h"

#include <map>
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

template <typename V> using IdMap = std::map<std::string, V, std::less<>>;

class Match {
  public:
    explicit Match(LocalIdentity identity = {}, MatchEvents* events = nullptr);

    // Notifications go to `events`; nullptr drops them. Not owned.
    void set_events(MatchEvents* events) { _events = events; }

    LocalIdentity identity;

    // ---- Field and teams ----
    std::string _field_mode{DEFAULT_FIELD_MODE};
    FieldGeometry field;
    TeamCatalogue teams_db;

    // ---- Players ----
    // Every id in `players` is in `player_team` with the record's team, and only those.
    PlayersTable players;
    IdMap<std::string> player_team;
    // Host: each record's position at the start of the current tick.
    IdMap<Vec2> _prev_players;
    // Client: positions being drawn (written by the interpolation).
    IdMap<Vec2> _visual_players_pos;

    // ---- Ball ----
    Vec2 ball_pos;
    Vec2 ball_vel;
    Vec2 _prev_ball;
    // The ball moved discontinuously during this tick (bounce, hard contact, reset).
    bool _ball_hard_snap = false;

    // ---- Settings (host changes them while stopped; clients take them from full states) ----
    double _match_time_limit = DEFAULT_TIME_LIMIT; // seconds
    int _match_goal_limit = DEFAULT_GOAL_LIMIT;
    bool _auto_assign = false; // host only, never sent
    bool _self_assign = false;

    // ---- Match state ----
    bool match_stopped = true;
    bool match_paused = false;
    bool match_ended = false;
    double match_end_timer = 0.0; // seconds left of the end message
    double match_time = 0.0;      // seconds played
    Score score;
    std::string _scoring_team;
    bool _celebration_active = false;
    double _celebration_timer = 0.0;
    bool _countdown_active = false;
    double _countdown_time = 0.0;
    CountdownType _countdown_type = CountdownType::NONE;
    // Ticks run since the scene started; never reset.
    long long _sim_tick = 0;

    // ---- Host frame bookkeeping ----
    double _host_sim_accum = 0.0;   // seconds not yet simulated
    double _full_state_accum = 0.0; // seconds since the last full state
    double _tick_alpha = 1.0;       // share of a tick left after the frame's ticks, 0..1

    // ================= Set-up =================

    // Fills the catalogue; a missing or malformed file leaves it empty.
    void _load_teams_data(const std::string& path);
    // Takes field size, time limit and goal limit from the room's metadata, with fallbacks.
    void apply_room_settings(const RoomSettings& settings);
    // Rebuilds `field` from `_field_mode` (an unknown mode builds "mini"). Callers follow it
    // with `_reset_ball_and_realign`.
    void _setup_field();

    // ================= Roster (match_roster.cpp) =================

    Color _get_team_color(std::string_view team_id, size_t index) const {
        return teams_db.get_team_color(team_id, index);
    }
    Color _get_team_primary_color(std::string_view team_id) const {
        return teams_db.get_team_primary_color(team_id);
    }
    std::string _get_team_short_name(std::string_view team_id) const {
        return teams_db.get_team_short_name(team_id);
    }
    // The team of `id` in `player_team`; "" when absent.
    std::string_view team_of(std::string_view id) const;

    // Host: creates the record of a new peer (a spectator, or a side when auto-assignment is
    // on). False, and nothing changes, when the id is empty or already has a record.
    bool _add_player(const std::string& id);
    // Removes a peer from every table (players, player_team, previous and drawn positions).
    bool remove_player(std::string_view id);
    void clear_players();
    // Kickoff slot of `id` on `team_id`: one column per side, sorted ids top to bottom.
    Vec2 _spawn_pos_for(std::string_view team_id, std::string_view id) const;
    // Places one player at its kickoff slot on `team_id` and clears its motion and kick.
    void _respawn_player(const std::string& id, std::string_view team_id);
    // Places every home and away player at its kickoff slot; spectators stay.
    void _realign_field();
    // Host: moves a player to a side or to the spectators, then sends the full state. Nothing
    // for an unknown id or a player already on that side.
    void _host_apply_team_assign(const std::string& id, std::string_view team_id);
    // Stores a steering direction (zero for a spectator); nothing for an unknown id.
    void _apply_player_input(std::string_view id, Vec2 direction);

    // ================= Physics (match_physics.cpp) =================

    void _capture_prev();
    // One tick of dt seconds (always TICK_DT in play), then the goal test unless ended.
    void _simulate(double dt);
    // Records a player's kick control: a press with a new sequence number arms a kick, a
    // release drops it.
    void _host_update_kick_state(PlayerRecord& record, bool pressed, int seq);
    void _host_try_apply_kick(PlayerRecord& record);
    bool _is_player_touching_ball(const PlayerRecord& record) const;

    void _resolve_player_walls();
    void _resolve_player_posts();
    void _resolve_player_player();
    void _resolve_player_ball(bool first_pass);
    // `along_friction`: multiply the speed along each line the ball is pushed off by
    // 1 - BALL_WALL_FRICTION (the final pass of the tick).
    void _resolve_ball_walls(bool along_friction = false);
    void _resolve_ball_net();
    void _resolve_ball_goals();

    // ================= Rules (match_flow.cpp) =================

    // Host: the team window's start/stop control.
    void _on_start_stop_requested();
    void _start_match();
    void _stop_match();
    void _on_pause_toggled(bool paused);
    void _check_goal();
    void _start_goal_celebration(std::string_view team_id);
    void _update_celebration(double dt);
    void _start_countdown(CountdownType type, double duration);
    void _update_countdown(double dt);
    int _countdown_number() const { return countdown_number(_countdown_time); }
    bool _gameplay_frozen() const { return _countdown_active; }
    void _reset_ball_and_realign();
    void _end_match();
    void _show_match_end_message();
    // The clock as the HUD shows it, "mm:ss" of the time left.
    std::string _time_text() const { return time_left_text(_match_time_limit, match_time); }

    // ================= Frame step (match.cpp) =================

    // The host's part of one frame: celebration and countdown, clock, ticks with a snapshot
    // after each, and the full state every FULL_STATE_INTERVAL.
    void _host_frame(double dt, const LocalInput& input);
    // Host and client: the end message's timer; on the host its end stops the match.
    void _update_match_end_timer(double dt);
    // One frame of the match: `_host_frame` on the host, then the end timer.
    void update(double dt, const LocalInput& input);

  private:
    MatchEvents& _notify() const;
    MatchEvents* _events = nullptr;
};

} // namespace kw
