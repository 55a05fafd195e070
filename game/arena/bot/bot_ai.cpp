#include "game/arena/bot/bot_ai.h"

#include "game/arena/match/match.h"

namespace kw {

namespace {

constexpr double TOUCH_DISTANCE = PLAYER_RADIUS + BALL_RADIUS;
constexpr double KICK_REACH = TOUCH_DISTANCE + PLAYER_RANGE;

Vec2 toward(Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    if (d.length() <= BOT_ARRIVED_DISTANCE)
        return {};
    return d.normalized();
}

// Whether a team mate is the one to go for the ball: clearly nearer, or about as near and
// first by id, so two equal bots never both stand back.
bool mate_takes_ball(std::string_view my_id, double my_distance, std::string_view mate_id,
                     double mate_distance) {
    if (mate_distance < my_distance - BOT_CHASE_MARGIN)
        return true;
    return mate_distance <= my_distance + BOT_CHASE_MARGIN && mate_id < my_id;
}

Vec2 chase(Vec2 me, Vec2 ball, Vec2 to_goal) {
    const Vec2 behind = ball - to_goal * TOUCH_DISTANCE;
    const Vec2 from_ball = me - ball;
    // On the goal side of the ball: go round it rather than push it home the wrong way.
    if (from_ball.dot(to_goal) > -PLAYER_RADIUS * 0.5) {
        const Vec2 across{-to_goal.y, to_goal.x};
        const double side = from_ball.dot(across) < 0.0 ? -1.0 : 1.0;
        return toward(me, behind + across * (side * (TOUCH_DISTANCE + PLAYER_RADIUS)));
    }
    // Behind it: run through the ball, which carries it goalwards.
    return toward(me, ball);
}

} // namespace

BotDecision decide_bot_move(const Match& match, std::string_view my_id) {
    const PlayerRecord* own = match.players.find(my_id);
    if (!own || is_spectator(*own) || match.flow.stopped || match.gameplay_frozen())
        return {};
    const FieldGeometry& f = match.field;
    const bool home = own->team == HOME_TEAM_ID;
    const Vec2 goal{home ? f.right : f.left, f.centerY};
    const Vec2 own_goal{home ? f.left : f.right, f.centerY};
    const Vec2 me = own->pos;
    const Vec2 ball = match.ball.pos;
    const double my_distance = me.distance_to(ball);

    bool mate_has_ball = false;
    Vec2 crowd_push;
    for (const auto& [id, record] : match.players) {
        if (id == my_id || record.team != own->team)
            continue;
        if (mate_takes_ball(my_id, my_distance, id, record.pos.distance_to(ball)))
            mate_has_ball = true;
        const Vec2 away = me - record.pos;
        const double d = away.length();
        if (d < BOT_CROWD_DISTANCE)
            crowd_push += (d > 0.0 ? away / d : Vec2{0.0, 1.0}) * (BOT_CROWD_DISTANCE - d);
    }

    BotDecision decision;
    if (mate_has_ball) {
        const Vec2 spot = ball + (own_goal - ball) * BOT_SUPPORT_SHARE;
        const Vec2 steer = toward(me, spot) + crowd_push / BOT_CROWD_DISTANCE * 2.0;
        decision.direction = steer.length() > 1e-9 ? steer.normalized() : Vec2{};
        return decision;
    }
    decision.chasing = true;
    const Vec2 to_goal = (goal - ball).normalized();
    decision.direction = chase(me, ball, to_goal);
    const Vec2 approach = (ball - me).normalized();
    decision.kick = my_distance <= KICK_REACH && approach.dot(to_goal) >= BOT_KICK_ALIGNMENT;
    return decision;
}

std::string_view BotAi::_own_id(const Match& match) {
    return match.identity.my_id;
}

void BotAi::think(const Match& match, std::string_view id) {
    _decision = decide_bot_move(match, id);
    _kick_held = _decision.kick && !_kick_held;
}

} // namespace kw
