#pragma once

// The computer player. Each frame it looks at the match as this program knows it (the
// host's truth, or a client's latest snapshot) and steers one player: behind --bot the local
// player through the input sampler's override, on a host that runs bots their own records.
//
// Every player of a side takes a role from its place among the side's ids (sorted) and the
// side's size: the first is the keeper, then defenders, midfielders and attackers. Exactly
// one player of a side goes for the ball, the one nearest to it (the keeper only when the
// ball is near its goal); the next nearest presses a little behind the ball; the keeper
// stays between ball and goal and the others keep their places in the side's shape, which
// follows the ball. The one on the ball gets behind it and kicks it towards the goal it
// attacks, or to a free team mate further forward; a ball on a line in a corner is played
// along the line out of it. The skill sets how late the ball is seen, how true the kicks
// are and how often a bot makes up its mind. Pure: the same match, id, skill and seed give
// the same decision.

#include "engine/core/vec2.h"
#include "game/arena/net/local_input.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kw {

class Match;

inline constexpr double BOT_CROWD_DISTANCE = 64.0;  // world pixels kept from a team mate
inline constexpr double BOT_ARRIVED_DISTANCE = 6.0; // close enough to a spot to stand
inline constexpr double BOT_KICK_ALIGNMENT = 0.8;   // cosine between approach and aim
inline constexpr double BOT_KEEPER_DEPTH = 44.0;    // keeper's distance out from its goal
inline constexpr double BOT_KEEPER_ZONE = 0.22;     // share of the length the keeper claims
inline constexpr double BOT_PRESS_DISTANCE = 90.0;  // the presser's distance behind the ball
inline constexpr double BOT_WALL_ZONE = 36.0;       // a ball this near a line is on it
inline constexpr double BOT_CORNER_ZONE = 110.0;    // ... and this near a crossing line too
inline constexpr double BOT_DRIFT = 18.0;           // how far a bot wanders about its spot
inline constexpr double BOT_FREE_DISTANCE = 70.0;   // no rival this near: a free team mate

enum class BotRole { KEEPER, DEFENDER, MIDFIELDER, ATTACKER };

// How many of each role a side of `size` players fields.
struct TeamShape {
    int keepers = 0;
    int defenders = 0;
    int midfielders = 0;
    int attackers = 0;
};
TeamShape team_shape(int size);
// The role of the player at `rank` (0-based, in id order) in a side of `size`.
BotRole role_for(int rank, int size);

enum class BotLevel { EASY, NORMAL, HARD };
inline constexpr BotLevel DEFAULT_BOT_LEVEL = BotLevel::NORMAL;

struct BotSkill {
    double reaction_delay = 0.0; // seconds: the ball is seen where it was this long ago
    double kick_error = 0.0;     // radians: the largest aiming error
    int decision_ticks = 1;      // a fresh decision every this many frames
};
BotSkill bot_skill(BotLevel level);
std::string_view bot_level_name(BotLevel level);
std::optional<BotLevel> parse_bot_level(std::string_view name);

struct BotDecision {
    Vec2 direction; // zero or a unit vector
    bool kick = false;
    bool chasing = false; // assigned the ball
    BotRole role = BotRole::ATTACKER;
    Vec2 target; // where it heads
};

// What the player `my_id` should do now. Standing still while it has no record, watches
// from the stands, the match is stopped or a countdown freezes play.
BotDecision decide_bot_move(const Match& match, std::string_view my_id,
                            const BotSkill& skill = bot_skill(DEFAULT_BOT_LEVEL),
                            uint32_t seed = 0);

class BotAi final : public InputSource {
  public:
    explicit BotAi(BotSkill skill = bot_skill(DEFAULT_BOT_LEVEL), uint32_t seed = 0)
        : _skill(skill), _seed(seed) {}

    void set_skill(const BotSkill& skill) { _skill = skill; }
    const BotSkill& skill() const { return _skill; }

    // Once per frame, before the local input is sampled: the local player.
    void think(const Match& match) { think(match, _own_id(match)); }
    // The same for the player `id` (a bot the host runs for a player of its own making). A
    // fresh decision comes every `decision_ticks` frames, and at once when play stops.
    void think(const Match& match, std::string_view id);

    Vec2 direction() const override { return _decision.direction; }
    // Pulsed while a kick is wanted, so that every other frame counts as a new press.
    bool kick_held() const override { return _kick_held; }
    const BotDecision& decision() const { return _decision; }

  private:
    static std::string_view _own_id(const Match& match);
    BotSkill _skill;
    uint32_t _seed = 0;
    int _wait = 0; // frames until the next decision
    BotDecision _decision;
    bool _kick_held = false;
};

} // namespace kw
