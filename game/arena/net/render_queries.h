#pragma once

// The three render queries, on host and client alike: where each player and the ball are
// drawn this frame. The host blends from the position before its last tick to the current
// one by `stepping.tick_alpha`; a client shows what its snapshot buffer interpolated.

#include "engine/core/vec2.h"
#include "game/arena/match/render_positions.h"

#include <string_view>

namespace kw {

class Match;
class SnapshotBuffer;

Vec2 get_render_player_pos(const Match& match, const SnapshotBuffer& buffer, std::string_view id);
Vec2 get_render_ball_pos(const Match& match, const SnapshotBuffer& buffer);
Vec2 get_render_ball_vel(const Match& match, const SnapshotBuffer& buffer);

// The same queries behind the interface that drawing, camera and 3D ball use.
class ReplicatedRenderPositions : public RenderPositions {
  public:
    ReplicatedRenderPositions(const Match& match, const SnapshotBuffer& buffer)
        : _match(match), _buffer(buffer) {}
    Vec2 player_pos(std::string_view id) const override {
        return get_render_player_pos(_match, _buffer, id);
    }
    Vec2 ball_pos() const override { return get_render_ball_pos(_match, _buffer); }
    Vec2 ball_vel() const override { return get_render_ball_vel(_match, _buffer); }

  private:
    const Match& _match;
    const SnapshotBuffer& _buffer;
};

} // namespace kw
