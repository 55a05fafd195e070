#pragma once

// What a client's match takes from the host's full state, as the message carries it: the
// settings, applied before the players table, and the score and flow, applied after it. An
// absent optional keeps the receiver's current value. The full state message is made of
// these (net/peer_messages.h), so the names are those of the wire.

#include "game/arena/match/match_rules.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kw {

struct FullStateSettings {
    std::optional<std::string> field_size;
    std::optional<double> time_limit; // seconds
    std::optional<int64_t> goal_limit;
    std::optional<bool> self_assign;
};

struct FullStateFlow {
    std::optional<Score> score; // absent when "score" is not an object
    bool celebration = false;
    std::optional<double> celebration_t;
    std::optional<std::string> scoring_team;
    std::optional<double> match_time;
    bool match_ended = false;
    std::optional<double> match_end_timer;
    std::optional<bool> match_paused;
    std::optional<bool> match_stopped;
    bool countdown_active = false;
    double countdown_time = 0.0;
    CountdownType countdown_type = CountdownType::NONE;
};

} // namespace kw
