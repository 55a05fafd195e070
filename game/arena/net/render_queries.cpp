/*
 * Picks the drawn positions by role: the host computes them from the match on each call, while a
 * client reads what the buffer last stored, so the buffer's update must run before drawing.
 */
#include "game/arena/net/render_queries.h"

#include "game/arena/match/match.h"
#include "game/arena/net/snapshot_buffer.h"

namespace kw {

Vec2 get_render_player_pos(const Match& match, const SnapshotBuffer& buffer, std::string_view id) {
    const PlayerRecord* record = match.players.find(id);
    if (match.identity.is_host) {
        // A player without a previous position is drawn at its record, and an unknown id at the
        // origin.
        auto prev = match.stepping.prev_players.find(id);
        if (record && prev != match.stepping.prev_players.end())
            return Vec2::lerp(prev->second, record->pos, match.stepping.tick_alpha);
        return record ? record->pos : Vec2{};
    }
    const PositionSet& shown_players = buffer.shown_players();
    if (auto shown = shown_players.find(id); shown != shown_players.end())
        return shown->second;
    return record ? record->pos : Vec2{};
}

Vec2 get_render_ball_pos(const Match& match, const SnapshotBuffer& buffer) {
    if (!match.identity.is_host)
        return buffer.render_ball_pos();
    // A bounce or a reset during the last tick is shown where it ended, not slid through.
    if (match.ball.hard_snap ||
        match.stepping.prev_ball.distance_to(match.ball.pos) > BALL_HARD_SNAP_DIST)
        return match.ball.pos;
    // With x going from 100 to 104 and a `tick_alpha` of 0.25, the ball is drawn at 101.
    return Vec2::lerp(match.stepping.prev_ball, match.ball.pos, match.stepping.tick_alpha);
}

Vec2 get_render_ball_vel(const Match& match, const SnapshotBuffer& buffer) {
    // The host's velocity is the current one, not blended like the position.
    return match.identity.is_host ? match.ball.vel : buffer.render_ball_vel();
}

} // namespace kw
