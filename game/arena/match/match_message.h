#pragma once

// Which message shows over the match: one choice from the match state alone, so that the host
// and every client show the same one.

#include "game/arena/match/match_rules.h"

#include <string_view>

namespace kw {

struct MatchState;

// The first that holds: stopped, none; ended, the end message as the player on `local_team`
// ("" for a spectator) sees it; paused, PAUSED_TEXT in white; a goal celebration, "GOAL" in
// the scorer's primary colour (the home side's when none is known); otherwise none.
MatchMessage match_message(const MatchState& state, std::string_view local_team);

} // namespace kw
