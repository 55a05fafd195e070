#pragma once

// One entry of the players table. Member names are the record's wire keys.

#include "engine/core/color.h"
#include "engine/core/vec2.h"

#include <cstdint>
#include <string>

namespace kw {

struct PlayerRecord {
    Vec2 pos;                     // body centre, world pixels
    Vec2 vel;                     // pixels per second; host physics only
    Vec2 input;                   // steering, length 0..1 (longer is cut by the physics)
    Color color = Color::white(); // the side's primary colour, white for a spectator
    std::string team;             // HOME_TEAM_ID, AWAY_TEAM_ID or "" (spectator)
    bool kick_pressed = false;    // the kick control is held
    bool kick_armed = false;      // host: a kick waits to be applied
    int last_kick_seq = -1;       // host: newest kick sequence number seen
    std::string name;
    std::string label;
    Vec2 facing{1.0, 0.0};       // unit direction of the last steering
    int64_t last_input_seq = -1; // host: "seq" of the newest accepted input; -1 when none
};

// A record with no team is a spectator: not simulated, not sent in snapshots, not drawn.
inline bool is_spectator(const PlayerRecord& record) {
    return record.team.empty();
}

} // namespace kw
