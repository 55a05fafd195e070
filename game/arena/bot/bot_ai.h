#pragma once

// The computer player behind --bot. Each frame it looks at the match as this program knows
// it (the host's truth, or a client's latest snapshot) and steers the local player through
// the input sampler's override: the player of its side nearest the ball goes for it, gets
// behind it and kicks it towards the other side's goal; the others hold a supporting spot
// between the ball and their own goal, keeping clear of their team mates.

#include "engine/core/vec2.h"
#include "game/arena/net/local_input.h"

#include <string_view>

namespace kw {

class Match;

inline constexpr double BOT_CROWD_DISTANCE = 64.0;  // world pixels kept from a team mate
inline constexpr double BOT_CHASE_MARGIN = 24.0;    // a mate this much nearer the ball takes it
inline constexpr double BOT_SUPPORT_SHARE = 0.35;   // support spot: this share towards own goal
inline constexpr double BOT_ARRIVED_DISTANCE = 6.0; // close enough to a spot to stand
inline constexpr double BOT_KICK_ALIGNMENT = 0.7;   // cosine between approach and goal line

struct BotDecision {
    Vec2 direction; // zero or a unit vector
    bool kick = false;
    bool chasing = false; // going for the ball rather than supporting
};

// What the local player should do now. Standing still while it has no record, watches from
// the stands, the match is stopped or a countdown freezes play.
BotDecision decide_bot_move(const Match& match, std::string_view my_id);

class BotAi final : public InputSource {
  public:
    // Once per frame, before the local input is sampled.
    void think(const Match& match) { think(match, _own_id(match)); }
    // The same for the player `id` (a bot the host runs for a player of its own making).
    void think(const Match& match, std::string_view id);

    Vec2 direction() const override { return _decision.direction; }
    // Pulsed while a kick is wanted, so that every other frame counts as a new press.
    bool kick_held() const override { return _kick_held; }
    const BotDecision& decision() const { return _decision; }

  private:
    static std::string_view _own_id(const Match& match);
    BotDecision _decision;
    bool _kick_held = false;
};

} // namespace kw
