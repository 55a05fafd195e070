#include "game/arena/net/render_queries.h"

#include "game/arena/match/match.h"
#include "game/arena/net/snapshot_buffer.h"

namespace kw {

Vec2 _get_render_player_pos(const Match& match, const SnapshotBuffer& /*buffer*/,
                            std::string_view id) {
    const PlayerRecord* record = match.players.find(id);
    if (match.identity.is_host) {
        auto prev = match._prev_players.find(id);
        if (record && prev != match._prev_players.end())
            return Vec2::lerp(prev->second, record->pos, match._tick_alpha);
        return record ? record->pos : Vec2{};
    }
    if (auto shown = match._visual_players_pos.find(id); shown != match._visual_players_pos.end())
        return shown->second;
    return record ? record->pos : Vec2{};
}

Vec2 _get_render_ball_pos(const Match& match, const SnapshotBuffer& buffer) {
    if (!match.identity.is_host)
        return buffer.render_ball_pos();
    // A bounce or a reset during the last tick is shown where it ended, not slid through.
    if (match._ball_hard_snap || match._prev_ball.distance_to(match.ball_pos) > BALL_HARD_SNAP_DIST)
        return match.ball_pos;
    return Vec2::lerp(match._prev_ball, match.ball_pos, match._tick_alpha);
}

Vec2 _get_render_ball_vel(const Match& match, const SnapshotBuffer& buffer) {
    return match.identity.is_host ? match.ball_vel : buffer.render_ball_vel();
}

} // namespace kw
