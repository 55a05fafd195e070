#pragma once

// The client's picture of the match: recent snapshots in a buffer, a fractional render tick
// that moves through them at the simulation rate a few ticks behind the newest, and the
// positions shown for players and ball, blended between the two snapshots around that tick.
// The delay adapts to gaps in the stream; large jumps are shown as jumps, not slides.
//
// The buffer writes into the match: pushing stores the latest received ball and player
// positions (the "truth"). The shown ball and player positions, which the render queries
// answer from on a client, stay here.

#include "engine/core/vec2.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace kw {

class Match;
class PlayersTable;
struct MatchState;

inline constexpr double INTERP_DELAY_TICKS = 3.0;   // starting and smallest delay, ticks
inline constexpr double INTERP_DELAY_MAX = 5.0;     // ticks
inline constexpr double INTERP_DELAY_GROW = 0.25;   // per gap in the stream
inline constexpr double INTERP_DELAY_SHRINK = 0.02; // per consecutive snapshot
inline constexpr size_t SNAP_BUFFER_MAX = 40;
inline constexpr double SNAP_RESYNC_ERROR = 8.0; // ticks of error beyond which we jump
inline constexpr double SNAP_RATE_CORRECTION = 0.08;
inline constexpr double SNAP_RATE_GAIN = 0.035;     // rate correction per tick of error
inline constexpr double SNAP_IDLE_TIME = 0.12;      // seconds without a push: idle stream
inline constexpr double BALL_HARD_SNAP_DIST = 26.0; // world pixels
inline constexpr double TELEPORT_THRESHOLD = 80.0;  // world pixels, for neighbouring ticks
inline constexpr double TELEPORT_PER_TICK = 12.0;   // threshold growth per tick of span

using PositionSet = std::map<std::string, Vec2, std::less<>>;

struct SnapshotEntry {
    int64_t tick = 0;
    Vec2 ball;
    Vec2 bvel;
    PositionSet p;
    bool hb = false; // show the ball here without sliding to it
};

// The jump-aware blend: farther apart than the threshold for `span` ticks, the result is `a`
// below t = 0.5 and `b` from there; closer, the straight blend.
Vec2 snap_lerp(Vec2 a, Vec2 b, double t, double span);

class SnapshotBuffer {
  public:
    // Drops a negative tick or one older than the newest; a tick equal to the newest replaces
    // the newest entry. Stores the ball and every carried player that has a record into
    // `match` as the latest received values.
    void push_snapshot(MatchState& match, int64_t tick, Vec2 ball, Vec2 bvel,
                       const PositionSet& pdata, bool hard = false);
    // Once per client frame, `delta` seconds: advances the render tick and writes the shown
    // positions.
    void update_client_interpolation(const MatchState& match, double delta);
    // Part of resetting ball and line-up: empty, resynchronise on the next push, and show the
    // ball at `ball_pos` at rest.
    void reset(Vec2 ball_pos);

    // Drawn player positions. A record without one is drawn where the record stands.
    const PositionSet& shown_players() const { return _shown_players; }
    void show_player(const std::string& id, Vec2 pos) { _shown_players[id] = pos; }
    void forget_player(std::string_view id);
    void forget_players() { _shown_players.clear(); }
    // Every drawn position is rebuilt from its record (a stop).
    void show_records(const PlayersTable& players);
    // The players on the sides that are drawn are drawn where they stand (a line-up).
    void show_line_up(const MatchState& match);
    // After the match reset its ball and line-up: `reset` to the ball's spot, `show_line_up`.
    void reset_to_line_up(const MatchState& match);

    Vec2 render_ball_pos() const { return _render_ball_pos; }
    Vec2 render_ball_vel() const { return _render_ball_vel; }

    const std::deque<SnapshotEntry>& entries() const { return _snap_buffer; }
    int64_t newest_tick() const { return _snap_newest_tick; }
    double render_tick() const { return _render_tick; }
    double interp_delay() const { return _interp_delay; }
    double idle_seconds() const { return _snap_idle; }
    bool resync_pending() const { return _snap_resync; }

  private:
    std::deque<SnapshotEntry> _snap_buffer; // increasing ticks
    int64_t _snap_newest_tick = -1;
    double _snap_idle = 0.0; // seconds since the last push, while not empty
    double _tick_idle = 0.0; // seconds since the newest tick last changed, while not empty
    bool _snap_resync = true;
    double _render_tick = 0.0;
    double _interp_delay = INTERP_DELAY_TICKS;
    Vec2 _render_ball_pos;
    Vec2 _render_ball_vel;
    PositionSet _shown_players;
};

} // namespace kw
