#pragma once

// The host's bookkeeping between frames and fixed ticks: time not yet simulated, time since
// the last full state, and the positions at the start of the current tick, from which the
// host draws its players and ball blended by `tick_alpha`.

#include "engine/core/vec2.h"
#include "game/arena/match/match_state.h"

namespace kw {

struct HostStepping {
    double sim_accum = 0.0;        // seconds not yet simulated
    double full_state_accum = 0.0; // seconds since the last full state
    double tick_alpha = 1.0;       // share of a tick left after the frame's ticks, 0..1
    // Each record's position, and the ball's, at the start of the current tick.
    IdMap<Vec2> prev_players;
    Vec2 prev_ball;

    void capture(const MatchState& state) {
        prev_players.clear();
        for (const auto& [id, record] : state.players)
            prev_players.emplace(id, record.pos);
        prev_ball = state.ball.pos;
    }
};

} // namespace kw
