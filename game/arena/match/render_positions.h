#pragma once

// Where things are drawn this frame. Drawing, the camera and the 3D ball ask only through
// this interface, so the host (blended between its last two ticks) and a client
// (interpolated from snapshots) draw alike.

#include "engine/core/vec2.h"
#include "game/arena/match/players_table.h"

#include <string_view>

namespace kw {

class RenderPositions {
  public:
    virtual ~RenderPositions() = default;
    virtual Vec2 player_pos(std::string_view id) const = 0; // zero for an unknown id
    virtual Vec2 ball_pos() const = 0;
    virtual Vec2 ball_vel() const = 0; // pixels per second, spins the 3D ball
};

// The positions as the match data holds them, without blending.
class RecordRenderPositions : public RenderPositions {
  public:
    RecordRenderPositions(const PlayersTable& players, Vec2 ball_pos, Vec2 ball_vel = {})
        : _players(players), _ball_pos(ball_pos), _ball_vel(ball_vel) {}

    Vec2 player_pos(std::string_view id) const override {
        const PlayerRecord* r = _players.find(id);
        return r ? r->pos : Vec2{};
    }
    Vec2 ball_pos() const override { return _ball_pos; }
    Vec2 ball_vel() const override { return _ball_vel; }

  private:
    const PlayersTable& _players;
    Vec2 _ball_pos;
    Vec2 _ball_vel;
};

} // namespace kw
