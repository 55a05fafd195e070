// Match: the fixed-step physics of players and ball (host only).

#include "game/arena/match/collision.h"
#include "game/arena/match/match.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kw {

namespace {

constexpr double PLAYER_BALL_DIST = PLAYER_RADIUS + BALL_RADIUS;
constexpr double TOUCH_DIST = PLAYER_BALL_DIST + PLAYER_BALL_CONTACT_EPSILON;
constexpr double KICK_REACH = PLAYER_RADIUS + PLAYER_RANGE + BALL_RADIUS;
constexpr double PLAYER_PLAYER_DIST = 2.0 * PLAYER_RADIUS;
constexpr double PLAYER_POST_DIST = PLAYER_RADIUS + POST_RADIUS;
constexpr double BALL_POST_DIST = BALL_RADIUS + POST_RADIUS;
constexpr double INV_PLAYER_MASS = 1.0 / PLAYER_MASS;
constexpr double INV_BALL_MASS = 1.0 / BALL_MASS;
constexpr double INV_MASS_SUM = INV_PLAYER_MASS + INV_BALL_MASS;

double slow_factor(bool slowed) {
    return slowed ? PLAYER_SLOW_MULT : 1.0;
}

// One axis of a line: keeps `pos` on the inner side of `limit` (`sign` -1 for a lower bound,
// +1 for an upper one). Returns true when the position was corrected.
bool clamp_to_line(double& pos, double& vel, double limit, double sign, bool& hard_snap) {
    if ((pos - limit) * sign <= 0.0)
        return false;
    pos = limit;
    const double approach = vel * sign; // positive: moving out through the line
    if (approach > 0.0) {
        if (approach > BALL_WALL_REST_THRESHOLD) {
            vel = -vel * BALL_RESTITUTION;
            hard_snap = true;
        } else {
            vel = 0.0;
        }
    }
    return true;
}

// Bounces or stops `vel` against a surface with outward normal `n` (nets and posts).
void bounce_off(Vec2& vel, Vec2 n, double approach, bool& hard_snap) {
    if (approach >= 0.0)
        return;
    if (approach < -BALL_POST_REST_THRESHOLD) {
        vel -= n * ((1.0 + BALL_RESTITUTION) * approach);
        hard_snap = true;
    } else {
        vel -= n * approach;
    }
}

} // namespace

void Match::capture_prev() {
    stepping.capture(*this);
    ball.hard_snap = false;
}

bool Match::is_player_touching_ball(const PlayerRecord& record) const {
    if (is_spectator(record))
        return false;
    return (ball.pos - record.pos).length_squared() <= TOUCH_DIST * TOUCH_DIST;
}

void Match::simulate(double dt) {
    for (auto& [id, p] : players) {
        if (is_spectator(p)) {
            p.vel = {};
            p.input = {};
            continue;
        }
        const Vec2 steer = p.input.limit_length(1.0);
        if (steer.length() > INPUT_DEAD_ZONE) {
            const bool slowed = p.kick_pressed || is_player_touching_ball(p);
            p.vel = steer * (PLAYER_MAX_SPD * slow_factor(slowed));
            p.facing = steer.normalized();
        } else {
            p.vel = {};
        }
        p.pos += p.vel * dt;
    }

    for (auto& entry : players)
        host_try_apply_kick(entry.record);

    ball.pos += ball.vel * dt;
    ball.vel *= std::pow(BALL_FRICTION, dt * 60.0);
    if (ball.vel.length() < BALL_SLEEP_SPEED)
        ball.vel = {};

    resolve_player_walls();
    resolve_player_posts();
    resolve_player_player();
    resolve_ball_walls();

    bool post_struck = false;
    for (int pass = 0; pass < SOLVER_ITERATIONS; ++pass) {
        resolve_player_ball(pass == 0);
        resolve_player_player();
        resolve_ball_net();
        post_struck = resolve_ball_goals() || post_struck;
        resolve_ball_walls();
    }
    // A ball held against a post meets it on every pass: one sound per tick at most.
    if (post_struck)
        _notify().sound_cued("post");

    // The loop ends on the lines, so this pass only acts when a later fix is added above.
    resolve_ball_walls(true);
    resolve_player_walls();
    resolve_player_posts();

    if (!flow.ended)
        check_goal();
}

void Match::resolve_player_walls() {
    const double max_x = field.world_w - PLAYER_RADIUS, max_y = field.world_h - PLAYER_RADIUS;
    for (auto& [id, p] : players) {
        if (is_spectator(p))
            continue;
        const double x = std::clamp(p.pos.x, PLAYER_RADIUS, max_x);
        const double y = std::clamp(p.pos.y, PLAYER_RADIUS, max_y);
        if (x != p.pos.x)
            p.vel.x = 0.0;
        if (y != p.pos.y)
            p.vel.y = 0.0;
        p.pos = {x, y};
    }
}

void Match::resolve_player_posts() {
    const std::array<Vec2, 4> posts = field.posts();
    for (auto& [id, p] : players) {
        if (is_spectator(p))
            continue;
        for (const Vec2 post : posts) {
            const Vec2 d = p.pos - post;
            const double len = d.length();
            if (len >= PLAYER_POST_DIST || len == 0.0)
                continue;
            const Vec2 n = d / len;
            p.pos += n * (PLAYER_POST_DIST - len);
            const double into = p.vel.dot(n);
            if (into < 0.0)
                p.vel -= n * into;
        }
    }
}

void Match::resolve_player_player() {
    const size_t count = players.size();
    for (size_t i = 0; i < count; ++i) {
        PlayerRecord& a = players[i].record;
        if (is_spectator(a))
            continue;
        for (size_t j = i + 1; j < count; ++j) {
            PlayerRecord& b = players[j].record;
            if (is_spectator(b))
                continue;
            const Vec2 d = b.pos - a.pos;
            const double len_sq = d.length_squared();
            if (len_sq >= PLAYER_PLAYER_DIST * PLAYER_PLAYER_DIST || len_sq == 0.0)
                continue;
            const double len = std::sqrt(len_sq);
            const Vec2 shift = d * ((PLAYER_PLAYER_DIST - len) * PLAYER_PUSH_SHARE * 0.5 / len);
            a.pos -= shift;
            b.pos += shift;
        }
    }
}

void Match::resolve_player_ball(bool first_pass) {
    for (auto& [id, p] : players) {
        if (is_spectator(p))
            continue;
        const Vec2 d = ball.pos - p.pos;
        const double len = d.length();
        if (len >= PLAYER_BALL_DIST)
            continue;
        const Vec2 n = len > 0.0001 ? d / len : p.facing;
        const double overlap = PLAYER_BALL_DIST - len;
        ball.pos += n * (overlap * (INV_BALL_MASS / INV_MASS_SUM));
        p.pos -= n * (overlap * (INV_PLAYER_MASS / INV_MASS_SUM));

        const double closing = (ball.vel - p.vel).dot(n);
        if (closing < -0.001) {
            const double e = closing < -PLAYER_BALL_REST_THRESHOLD ? PLAYER_BALL_RESTITUTION : 0.0;
            const double j = -(1.0 + e) * closing / INV_MASS_SUM;
            ball.vel += n * (j * INV_BALL_MASS);
            p.vel -= n * (j * INV_PLAYER_MASS * PLAYER_BALL_IMPACT_TRANSFER);
            p.vel = p.vel.limit_length(PLAYER_IMPULSE_MAX_SPD);
        }
        if (closing < -BALL_CONTACT_HARD_IMPACT || overlap > BALL_CONTACT_HARD_DEPTH) {
            ball.hard_snap = true;
        }

        // Dribbling: the ball is pushed along the contact normal towards the running speed.
        if (!first_pass || p.input.length() <= INPUT_DEAD_ZONE)
            continue;
        const Vec2 steer = p.input.limit_length(1.0);
        if (steer.length() <= INPUT_DEAD_ZONE ||
            steer.normalized().dot(n) <= PLAYER_BALL_SIDE_STICK_DOT) {
            continue;
        }
        const bool slowed = p.kick_pressed || is_player_touching_ball(p);
        const double target = (steer * (PLAYER_MAX_SPD * slow_factor(slowed))).dot(n);
        const double current = ball.vel.dot(n);
        if (target > current) {
            ball.vel += n * std::clamp((target - current) * PLAYER_BALL_CONDUCT_PULL, 0.0,
                                       PLAYER_BALL_CONDUCT_MAX);
        }
    }
}

void Match::resolve_ball_walls(bool along_friction) {
    const bool in_mouth = ball.pos.y > field.goalTopY && ball.pos.y < field.goalBottomY;
    const double keep = along_friction ? 1.0 - BALL_WALL_FRICTION : 1.0;
    if (clamp_to_line(ball.pos.y, ball.vel.y, field.top + BALL_RADIUS, -1.0, ball.hard_snap) ||
        clamp_to_line(ball.pos.y, ball.vel.y, field.bottom - BALL_RADIUS, 1.0, ball.hard_snap)) {
        ball.vel.x *= keep;
    }
    if (in_mouth)
        return;
    if (clamp_to_line(ball.pos.x, ball.vel.x, field.left + BALL_RADIUS, -1.0, ball.hard_snap) ||
        clamp_to_line(ball.pos.x, ball.vel.x, field.right - BALL_RADIUS, 1.0, ball.hard_snap)) {
        ball.vel.y *= keep;
    }
}

void Match::resolve_ball_net() {
    const double reach = BALL_RADIUS + NET_THICKNESS * 0.5;
    const double top = field.goalTopY, bottom = field.goalBottomY;
    // Each net: back, upper side, lower side. A ball farther than `reach` from the box the
    // three segments span cannot touch them, which spares the tests almost every tick.
    const auto resolve_net = [&](double line_x, double back_x) {
        const double min_x = std::min(line_x, back_x) - reach;
        const double max_x = std::max(line_x, back_x) + reach;
        if (ball.pos.x <= min_x || ball.pos.x >= max_x || ball.pos.y <= top - reach ||
            ball.pos.y >= bottom + reach) {
            return;
        }
        const std::array<std::array<Vec2, 2>, 3> segments{{
            {{{back_x, top}, {back_x, bottom}}},
            {{{back_x, top}, {line_x, top}}},
            {{{back_x, bottom}, {line_x, bottom}}},
        }};
        for (const auto& [a, b] : segments) {
            const SegmentHit hit = segment_vs_circle(a, b, ball.pos, BALL_RADIUS, NET_THICKNESS);
            if (!hit.hit)
                continue;
            ball.pos += hit.normal * hit.depth;
            bounce_off(ball.vel, hit.normal, ball.vel.dot(hit.normal), ball.hard_snap);
        }
    };
    resolve_net(field.left, field.left - field.goalDepth);
    resolve_net(field.right, field.right + field.goalDepth);
}

bool Match::resolve_ball_goals() {
    bool struck = false;
    for (const Vec2 post : field.posts()) {
        const Vec2 d = ball.pos - post;
        const double len = d.length();
        if (len <= 0.0 || len >= BALL_POST_DIST)
            continue;
        const Vec2 n = d / len;
        ball.pos = post + n * BALL_POST_DIST;
        const double approach = ball.vel.dot(n); // negative: towards the post
        bounce_off(ball.vel, n, approach, ball.hard_snap);
        struck = struck || approach < -POST_SFX_MIN_IMPACT;
    }
    return struck;
}

void Match::host_update_kick_state(PlayerRecord& record, bool pressed, int seq) {
    if (is_spectator(record)) {
        record.kick_armed = false;
        return;
    }
    if (seq >= 0 && seq != record.last_kick_seq) {
        record.last_kick_seq = seq;
        if (pressed)
            record.kick_armed = true;
    }
    if (!pressed)
        record.kick_armed = false;
}

void Match::host_try_apply_kick(PlayerRecord& record) {
    if (is_spectator(record) || !record.kick_armed)
        return;
    const Vec2 d = ball.pos - record.pos;
    const double len = d.length();
    // Out of reach the kick stays armed and fires when the ball comes close.
    if (len > KICK_REACH || len == 0.0)
        return;
    const Vec2 dir = d / len;
    ball.vel = (ball.vel + dir * KICK_POWER).limit_length(BALL_MAX_SPD);
    if (len < PLAYER_BALL_DIST)
        ball.pos += dir * (PLAYER_BALL_DIST - len);
    record.kick_armed = false;
    _notify().sound_cued("kick");
}

} // namespace kw
