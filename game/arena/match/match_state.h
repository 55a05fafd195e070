#pragma once

// The match as plain data: the field, the players, the ball, the score, where the match stands
// (its flow) and its settings. The host's simulation writes it; on a client the replication
// writes it from the host's messages. The full state carries every member under the names in
// parentheses.

#include "engine/core/vec2.h"
#include "game/arena/match/field_geometry.h"
#include "game/arena/match/match_constants.h"
#include "game/arena/match/match_rules.h"
#include "game/arena/match/players_table.h"
#include "game/arena/match/team_catalogue.h"

#include <map>
#include <string>

namespace kw {

template <typename V> using IdMap = std::map<std::string, V, std::less<>>;

struct BallState {
    Vec2 pos;
    Vec2 vel; // pixels per second
    // The ball moved discontinuously during this tick (bounce, hard contact, reset).
    bool hard_snap = false;
};

// Set by the host while the match is stopped; clients take them from full states.
struct MatchSettings {
    std::string field_mode{DEFAULT_FIELD_MODE}; // "field_size"
    double time_limit = DEFAULT_TIME_LIMIT;     // seconds ("time_limit")
    int goal_limit = DEFAULT_GOAL_LIMIT;        // "goal_limit"
    bool auto_assign = false;                   // host only, never sent
    bool self_assign = false;                   // "self_assign"
};

// Stopped, countdown, running, celebration, ended, with pause as a flag over all but stopped.
struct FlowState {
    bool stopped = true;      // "match_stopped"
    bool paused = false;      // "match_paused"
    bool ended = false;       // "match_ended"
    double end_timer = 0.0;   // seconds left of the end message ("match_end_timer")
    double time = 0.0;        // seconds played ("match_time")
    std::string scoring_team; // side of the last goal, until the next start or stop
    bool celebration_active = false;
    double celebration_timer = 0.0; // seconds left ("celebration_t")
    bool countdown_active = false;
    double countdown_time = 0.0; // seconds left
    CountdownType countdown_type = CountdownType::NONE;
};

struct MatchState {
    FieldGeometry field;
    TeamCatalogue teams;
    // Every id in `players` is in `player_team` with the record's team, and only those.
    PlayersTable players;
    IdMap<std::string> player_team;
    BallState ball;
    Score score;
    FlowState flow;
    MatchSettings settings;
    // Ticks run since the scene started; never reset ("tick", "t").
    long long sim_tick = 0;
};

} // namespace kw
