/*
 * Turns the state of the match into one bot's steering and kick. decide_bot_move sets the ball
 * back by the reaction delay, sorts the players into mates and rivals, picks a chaser and a
 * presser by distance, and then steers either at the ball or to a spot that fits the role. Each
 * bot works this out for its whole side; ties fall by id, so bots with the same delay agree on who
 * chases without exchanging anything. BotAi::think keeps the last decision between fresh ones and
 * turns a wanted kick into separate presses.
 */
#include "game/arena/bot/bot_ai.h"

#include "game/arena/match/match.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kw {

namespace {

// Distances run from centre to centre, so this is where the two circles just meet.
constexpr double TOUCH_DISTANCE = PLAYER_RADIUS + BALL_RADIUS;
constexpr double KICK_REACH = TOUCH_DISTANCE + PLAYER_RANGE;
constexpr size_t MAX_SIDE = 64; // players of one side a bot looks at

struct BotLevelRow {
    BotLevel level;
    std::string_view name;
    BotSkill skill;
};
// The skill columns are delay in seconds, aiming error in radians and frames per decision. An easy
// bot sees a ball moving at 200 pixels a second 60 pixels behind its real place. The normal row
// must stay second, because bot_skill and bot_level_name fall back to index 1.
constexpr std::array<BotLevelRow, 3> BOT_LEVELS{{
    {BotLevel::EASY, "easy", {0.30, 0.35, 12}},
    {BotLevel::NORMAL, "normal", {0.12, 0.15, 5}},
    {BotLevel::HARD, "hard", {0.0, 0.04, 1}},
}};

// FNV-1a in 32 bits, where the unsigned overflow is part of the method. The cast keeps the result
// the same whether char is signed or not.
uint32_t hash_id(std::string_view id) {
    uint32_t h = 2166136261u;
    for (const char c : id)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// A number in [-1, 1] from the three inputs, the same on every machine.
double noise(uint32_t seed, uint32_t id_hash, uint32_t bucket) {
    uint32_t z = seed * 0x9E3779B9u ^ id_hash ^ bucket * 0x85EBCA6Bu;
    z = (z ^ (z >> 16)) * 0x7FEB352Du;
    z = (z ^ (z >> 15)) * 0x846CA68Bu;
    z ^= z >> 16;
    // Maps the full 32-bit range evenly: 0 gives -1 and 4294967295 gives 2 - 1 = 1.
    return static_cast<double>(z) / 2147483647.5 - 1.0;
}

// Returns a unit vector, or zero once close enough. That stops a bot from jittering about its goal
// and keeps a zero-length vector from being normalised.
Vec2 toward(Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    if (d.length() <= BOT_ARRIVED_DISTANCE)
        return {};
    return d.normalized();
}

// Round the ball rather than push it the wrong way when on the side it should go to;
// from behind, run through it, which carries it along `aim`.
Vec2 chase(Vec2 me, Vec2 ball, Vec2 aim) {
    const Vec2 behind = ball - aim * TOUCH_DISTANCE;
    const Vec2 from_ball = me - ball;
    // `aim` must be a unit vector, so the dot product tells how far the player is past the ball in
    // that direction. Even a player slightly behind the ball still has to go round. With aim (1,
    // 0) and the player 30 ahead of the ball and 10 below, side is 1, and it heads for a point
    // behind the ball and further below, passing on the side it is already on.
    if (from_ball.dot(aim) > -PLAYER_RADIUS * 0.5) {
        const Vec2 across{-aim.y, aim.x};
        const double side = from_ball.dot(across) < 0.0 ? -1.0 : 1.0;
        return toward(me, behind + across * (side * (TOUCH_DISTANCE + PLAYER_RADIUS)));
    }
    return toward(me, ball);
}

// The margin must not exceed half the field's width or height, since std::clamp is undefined when
// its lower bound is above the upper.
Vec2 inside(const FieldGeometry& f, Vec2 p, double margin) {
    return {std::clamp(p.x, f.left + margin, f.right - margin),
            std::clamp(p.y, f.top + margin, f.bottom - margin)};
}

// The id is a view of text owned elsewhere, so a SideView is meant to last for one decision and
// not be stored.
struct Mate {
    std::string_view id;
    Vec2 pos;
};

// The side's picture as one player of it sees it.
struct SideView {
    std::array<Mate, MAX_SIDE> mates; // the own side, self included
    size_t mate_count = 0;
    std::array<Vec2, MAX_SIDE> rivals;
    size_t rival_count = 0;
    int rank = 0;         // own place in id order
    size_t me = NONE;     // index in `mates`
    size_t keeper = NONE; // index in `mates`; none for a side of one
    // One past the last valid index, so it can never be mistaken for a player.
    static constexpr size_t NONE = MAX_SIDE;
};

SideView look_at_sides(const Match& match, const PlayerRecord& own, std::string_view my_id) {
    SideView v;
    for (const auto& [id, record] : match.players) {
        if (is_spectator(record))
            continue;
        if (record.team == own.team) {
            // Mates past the limit are left out. If the player itself is among them, `me` stays
            // NONE and decide_bot_move lets it stand.
            if (v.mate_count == MAX_SIDE)
                continue;
            // Compares addresses, so `own` must be the record inside this very table and not a
            // copy. The rank counts mates with a smaller id, so the table's order does not matter:
            // among a, c and b, player c has rank 2.
            if (&record == &own)
                v.me = v.mate_count;
            else if (id < my_id)
                ++v.rank;
            // Keeps the smallest id, the same player role_for calls keeper at rank 0.
            if (v.keeper == SideView::NONE || id < v.mates[v.keeper].id)
                v.keeper = v.mate_count;
            v.mates[v.mate_count++] = {id, record.pos};
        } else if (v.rival_count < MAX_SIDE) {
            v.rivals[v.rival_count++] = record.pos;
        }
    }
    // A lone player must be free to chase the ball anywhere, which a keeper is not.
    if (v.mate_count < 2)
        v.keeper = SideView::NONE;
    return v;
}

double nearest_rival(const SideView& v, Vec2 p) {
    // With no rivals this huge value is returned, so everyone counts as free.
    double best = 1e18;
    for (size_t i = 0; i < v.rival_count; ++i)
        best = std::min(best, v.rivals[i].distance_to(p));
    return best;
}

// Nearer, or as near and first by id; any player is nearer than none.
bool closer(const SideView& v, size_t i, double d, size_t best, double best_d) {
    if (best == SideView::NONE)
        return true;
    return d < best_d || (d == best_d && v.mates[i].id < v.mates[best].id);
}

// Which lengthwise share of the field each outfield role holds, following the ball.
Vec2 shape_spot(const Match& match, BotRole role, int index, int count, Vec2 ball, double ball_u,
                bool home) {
    // `u` runs from 0 at the own goal line to 1 at the rival one, whichever way the side plays.
    const FieldGeometry& f = match.field;
    double u = 0.5;
    switch (role) {
    case BotRole::DEFENDER:
        // The second bound keeps defenders on the goal side of the ball. At ball_u 0.5 the first
        // gives 0.335 and wins; at 0.2 it gives 0.23, but the second holds them at 0.14.
        u = std::min(std::clamp(0.16 + 0.35 * ball_u, 0.10, 0.45), std::max(0.08, ball_u - 0.06));
        break;
    case BotRole::MIDFIELDER:
        u = std::clamp(0.28 + 0.40 * ball_u, 0.20, 0.70);
        break;
    case BotRole::ATTACKER:
    // Keepers are placed by decide_bot_move and do not reach this; the case only completes the
    // switch.
    case BotRole::KEEPER:
        u = std::clamp(0.42 + 0.42 * ball_u, 0.40, 0.86);
        break;
    }
    // Spreads a role evenly over the width: three players get -0.5, 0 and 0.5, a single one gets
    // 0. The shift towards the ball can push the spot off the field, so the caller clamps it.
    const double across = (static_cast<double>(index + 1) / (count + 1)) * 2.0 - 1.0;
    const double y = f.centerY + across * 0.38 * f.height + (ball.y - f.centerY) * 0.35;
    return {home ? f.left + u * f.width : f.right - u * f.width, y};
}

// Where the player on the ball plays it: out along the line from a corner, else to a free
// team mate further forward when pressed or deep in its half, else at the goal.
Vec2 aim_point(const Match& match, const SideView& v, Vec2 me, Vec2 ball, bool home,
               double ball_u) {
    const FieldGeometry& f = match.field;
    const double attack_x = home ? f.right : f.left;
    const bool on_touch = ball.y - f.top < BOT_WALL_ZONE || f.bottom - ball.y < BOT_WALL_ZONE;
    const bool on_end = ball.x - f.left < BOT_WALL_ZONE || f.right - ball.x < BOT_WALL_ZONE;
    const bool near_end = ball.x - f.left < BOT_CORNER_ZONE || f.right - ball.x < BOT_CORNER_ZONE;
    const bool near_touch = ball.y - f.top < BOT_CORNER_ZONE || f.bottom - ball.y < BOT_CORNER_ZONE;
    const bool attacking_end = std::abs(ball.x - attack_x) < BOT_CORNER_ZONE;
    // A ball touching both lines in the own corner fails this test and is played up the touch line
    // below, not across the own goal mouth.
    if (on_end && near_touch && (attacking_end || !on_touch))
        return {ball.x, f.centerY}; // along the end line, across the goal mouth
    if (on_touch && near_end)
        return {f.centerX, ball.y}; // along the touch line, out of the corner

    if (nearest_rival(v, me) < BOT_FREE_DISTANCE || ball_u < 0.35) {
        // A mate must be clearly further forward, and each hit raises the bar, so the most
        // advanced free one wins. With ball_u 0.30 the bar is 0.38: a mate at 0.36 is skipped, one
        // at 0.45 is taken, and one at 0.60 replaces it.
        double best_u = ball_u + 0.08;
        const Mate* best = nullptr;
        for (size_t i = 0; i < v.mate_count; ++i) {
            const Mate& m = v.mates[i];
            const double u = home ? (m.pos.x - f.left) / f.width : (f.right - m.pos.x) / f.width;
            const double d = m.pos.distance_to(ball);
            if (u > best_u && d > 90.0 && d < 360.0 &&
                nearest_rival(v, m.pos) > BOT_FREE_DISTANCE) {
                best_u = u;
                best = &m;
            }
        }
        if (best)
            return best->pos;
    }
    // Aims off centre towards the ball's side, by at most 30% of the goal's height. For a goal of
    // 100 and a ball 200 below the centre, 80 is cut to 30.
    const double goal_h = f.goalBottomY - f.goalTopY;
    return {attack_x,
            f.centerY + std::clamp((ball.y - f.centerY) * 0.4, -0.3 * goal_h, 0.3 * goal_h)};
}

} // namespace

// The four counts add up to `size`. Five players give 1 keeper, 2 defenders, 1 midfielder and 1
// attacker; eleven give 1, 4, 4 and 2. There is at least one attacker, and a lone player is one.
TeamShape team_shape(int size) {
    if (size <= 0)
        return {};
    if (size == 1)
        return {0, 0, 0, 1};
    const int rest = size - 1;
    const int attackers = std::max(1, rest / 4);
    const int defenders = (rest - attackers + 1) / 2;
    return {1, defenders, rest - attackers - defenders, attackers};
}

// Ranks fill the roles from the back: in a side of five, rank 0 keeps goal, 1 and 2 defend, 3 is
// in midfield and 4 attacks.
BotRole role_for(int rank, int size) {
    const TeamShape s = team_shape(size);
    if (rank < s.keepers)
        return BotRole::KEEPER;
    if (rank < s.keepers + s.defenders)
        return BotRole::DEFENDER;
    if (rank < s.keepers + s.defenders + s.midfielders)
        return BotRole::MIDFIELDER;
    return BotRole::ATTACKER;
}

BotSkill bot_skill(BotLevel level) {
    for (const BotLevelRow& row : BOT_LEVELS) {
        if (row.level == level)
            return row.skill;
    }
    return BOT_LEVELS[1].skill;
}

std::string_view bot_level_name(BotLevel level) {
    for (const BotLevelRow& row : BOT_LEVELS) {
        if (row.level == level)
            return row.name;
    }
    return BOT_LEVELS[1].name;
}

// The match is exact, upper and lower case included. An unknown name gives nullopt, which leaves
// the choice to the caller.
std::optional<BotLevel> parse_bot_level(std::string_view name) {
    for (const BotLevelRow& row : BOT_LEVELS) {
        if (row.name == name)
            return row.level;
    }
    return std::nullopt;
}

BotDecision decide_bot_move(const Match& match, std::string_view my_id, const BotSkill& skill,
                            uint32_t seed) {
    const PlayerRecord* own = match.players.find(my_id);
    // The default decision has no direction and no kick; its role is merely the default and says
    // nothing about this player.
    if (!own || is_spectator(*own) || match.flow.stopped || match.gameplay_frozen())
        return {};
    const FieldGeometry& f = match.field;
    const bool home = own->team == HOME_TEAM_ID;
    const Vec2 own_goal{home ? f.left : f.right, f.centerY};
    const Vec2 me = own->pos;
    const auto u_of = [&](Vec2 p) {
        return home ? (p.x - f.left) / f.width : (f.right - p.x) / f.width;
    };
    // Seen late: where the ball was `reaction_delay` ago.
    const Vec2 ball =
        inside(f, match.ball.pos - match.ball.vel * skill.reaction_delay, BALL_RADIUS);
    // Taken from the late ball, so a slow bot also judges the keeper's zone, the shape and passing
    // by old news.
    const double ball_u = u_of(ball);

    const SideView v = look_at_sides(match, *own, my_id);
    if (v.me == SideView::NONE)
        return {}; // a side beyond MAX_SIDE players
    const int size = static_cast<int>(v.mate_count);
    const bool keeper_claims = ball_u < BOT_KEEPER_ZONE;
    // The one on the ball, and the one pressing behind it.
    size_t chaser = SideView::NONE, presser = SideView::NONE;
    double chaser_d = 0.0, presser_d = 0.0;
    for (size_t i = 0; i < v.mate_count; ++i) {
        const bool is_keeper = i == v.keeper;
        if (is_keeper && !keeper_claims)
            continue;
        const double d = v.mates[i].pos.distance_to(ball);
        if (closer(v, i, d, chaser, chaser_d)) {
            // A nearer player pushes the old chaser down to presser, unless that was the keeper,
            // who never presses. With distances 50, 30 and 40, the first chases, then the second
            // takes over and the first presses, and finally the third takes the pressing.
            if (chaser != SideView::NONE && chaser != v.keeper) {
                presser = chaser;
                presser_d = chaser_d;
            }
            chaser = i;
            chaser_d = d;
        } else if (!is_keeper && closer(v, i, d, presser, presser_d)) {
            presser = i;
            presser_d = d;
        }
    }

    BotDecision decision;
    decision.role = role_for(v.rank, size);
    const uint32_t id_hash = hash_id(my_id);
    if (chaser == v.me) {
        decision.chasing = true;
        // Run to where the ball is going, the further away the more ahead.
        const double lead = std::clamp(chaser_d / PLAYER_MAX_SPD, 0.0, 0.5) * 0.6;
        const Vec2 meet = inside(f, ball + match.ball.vel * lead, BALL_RADIUS);
        const Vec2 aim_at = aim_point(match, v, me, ball, home, ball_u);
        // The whole division keeps one error for 45 ticks at a time. A new one each tick would
        // make the aim tremble.
        const double error =
            skill.kick_error * noise(seed, id_hash, static_cast<uint32_t>(match.sim_tick / 45));
        const Vec2 aim = (aim_at - ball).normalized().rotated(error);
        decision.target = meet;
        decision.direction = chase(me, meet, aim);
        // Reach is measured to the ball's real place and not the late one. An alignment of 0.8
        // allows about 37 degrees between approach and aim.
        const Vec2 to_ball = match.ball.pos - me;
        decision.kick =
            to_ball.length() <= KICK_REACH && to_ball.normalized().dot(aim) >= BOT_KICK_ALIGNMENT;
        // Leaves before the wander and the push away from mates, which would steer the chaser off
        // the ball.
        return decision;
    }

    Vec2 spot;
    double drift = BOT_DRIFT;
    // In a side of two the second player keeps its role's place instead of pressing. In larger
    // sides pressing replaces that place with a point between ball and own goal.
    if (presser == v.me && size >= 3) {
        spot = ball + (own_goal - ball).normalized() * BOT_PRESS_DISTANCE;
    } else if (decision.role == BotRole::KEEPER) {
        // At most half way to the ball, so the keeper does not step past it: a ball 60 pixels from
        // the goal brings it out 30, one at 200 the full 44.
        const double out = std::min(BOT_KEEPER_DEPTH, own_goal.distance_to(ball) * 0.5);
        const Vec2 line = (ball - own_goal).normalized();
        // Shuffling across the line to the ball at a steady pace.
        const double t = static_cast<double>(match.sim_tick) * TICK_DT;
        // A triangle wave with a period of three seconds: 1 at t = 0, -1 at 1.5 and 1 again at 3.
        const double sway = std::abs(std::fmod(t / 1.5, 2.0) - 1.0) * 2.0 - 1.0; // steady -1..1
        spot = own_goal + line * out + Vec2{-line.y, line.x} * (BOT_DRIFT * sway);
        // The sway already keeps the keeper moving, so the wander below is switched off.
        drift = 0.0;
    } else {
        const TeamShape s = team_shape(size);
        // Starts out as the defenders' range and moves on for the other roles, so that the rank
        // becomes a place within its role. In a side of five, rank 3 is the midfielder: first is
        // 3, count 1 and index 0.
        int first = s.keepers, count = s.defenders;
        if (decision.role == BotRole::MIDFIELDER) {
            first += s.defenders;
            count = s.midfielders;
        } else if (decision.role == BotRole::ATTACKER) {
            first += s.defenders + s.midfielders;
            count = s.attackers;
        }
        spot = shape_spot(match, decision.role, v.rank - first, count, ball, ball_u, home);
    }
    // A slow wander about the spot, so that nobody stands rooted while play runs.
    const double t = static_cast<double>(match.sim_tick) * TICK_DT;
    // Gives a phase from 0 to 6.282, almost a full turn, so that bots with different ids wander
    // out of step.
    const double phase = static_cast<double>(id_hash % 6283u) / 1000.0;
    spot += Vec2{std::sin(0.9 * t + phase), std::cos(0.7 * t + 1.3 * phase)} * drift;
    // Clamped after the wander, which could otherwise carry a spot near the edge out of the field.
    spot = inside(f, spot, PLAYER_RADIUS);
    decision.target = spot;

    Vec2 crowd_push;
    for (size_t i = 0; i < v.mate_count; ++i) {
        if (i == v.me)
            continue;
        const Vec2 away = me - v.mates[i].pos;
        const double d = away.length();
        // The push grows as a mate gets nearer. At 32 pixels it is 32, which the scaling below
        // turns into 1, as strong as the pull to the spot. At distance zero there is no direction
        // to divide out, so a fixed one is used.
        if (d < BOT_CROWD_DISTANCE)
            crowd_push += (d > 0.0 ? away / d : Vec2{0.0, 1.0}) * (BOT_CROWD_DISTANCE - d);
    }
    const Vec2 steer = toward(me, spot) + crowd_push / BOT_CROWD_DISTANCE * 2.0;
    // Pull and push can cancel out; the check avoids normalising a vector of almost no length.
    decision.direction = steer.length() > 1e-9 ? steer.normalized() : Vec2{};
    return decision;
}

// Defined here because the header only declares Match and cannot look inside it.
std::string_view BotAi::_own_id(const Match& match) {
    return match.identity.my_id;
}

void BotAi::think(const Match& match, std::string_view id) {
    const PlayerRecord* own = match.players.find(id);
    const bool playing =
        own && !is_spectator(*own) && !match.flow.stopped && !match.gameplay_frozen();
    // Out of play it decides every frame and resets the wait, so the first frame of play brings a
    // fresh decision. With 5 decision ticks, the next one then comes five frames later.
    if (!playing || --_wait <= 0) {
        _decision = decide_bot_move(match, id, _skill, _seed);
        _wait = playing ? _skill.decision_ticks : 0;
    }
    // Runs every frame, even between decisions, so one lasting wish to kick gives true, false,
    // true and so on.
    _kick_held = _decision.kick && !_kick_held;
}

} // namespace kw
