#pragma once

// The client's picture of the match: recent snapshots in a buffer, a fractional render tick
// that moves through them at the simulation rate a few ticks behind the newest, and the
// positions shown for players and ball, blended between the two snapshots around that tick.
// The delay adapts to gaps in the stream; large jumps are shown as jumps, not slides.
//
// On a real link the stream also arrives late and in bursts (TCP holds everything back behind
// a lost segment). In the adaptive mode, the default, the delay also covers the lateness
// measured lately (growing at once, sinking slowly), a buffer that runs dry anyway is bridged
// by extrapolating for a bounded time (the ball with the match's friction, players along
// their last velocity), and the picture then slides back to the truth over a short time
// instead of snapping. On a clean link both modes show the same picture.
//
// The buffer writes into the match: pushing stores the latest received ball and player
// positions (the "truth"). The shown ball and player positions, which the render queries
// answer from on a client, stay here.

#include "engine/core/vec2.h"
#include "game/arena/net/arrival_lateness.h"
#include "game/arena/net/smoothness_counters.h"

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
// A full state of the newest tick that puts the ball or a player this much further (world
// pixels) than the snapshot did: the host moved it without a tick.
inline constexpr double REFRESH_MOVE_DIST = 1.0;
// Adaptive mode.
inline constexpr double LATENESS_MARGIN_TICKS = 1.0; // delay beyond the peak lateness
// The delay stays within the plain picture's bounds, so that the picture is never far behind
// the host; a stall longer than it covers is bridged by the guess.
inline constexpr double ADAPTIVE_DELAY_MAX = INTERP_DELAY_MAX; // ticks
inline constexpr double EXTRAPOLATE_MAX_TICKS = 8.0; // how far past the newest the picture guesses
// Behind its target by more than SNAP_RESYNC_ERROR the render tick runs up to this much
// faster; only beyond ADAPTIVE_RESYNC_ERROR does it jump.
inline constexpr double ADAPTIVE_CATCH_UP = 0.25;
inline constexpr double ADAPTIVE_RESYNC_ERROR = 30.0; // ticks
// A guessed picture's error fades with this time constant (seconds), never faster than
// CORRECTION_MAX_SPEED (pixels per second); an error over CORRECTION_MAX_DIST is shown as a jump.
inline constexpr double CORRECTION_TIME = 0.15;
inline constexpr double CORRECTION_MAX_SPEED = 300.0;
inline constexpr double CORRECTION_MAX_DIST = 160.0;
// Ball velocities of neighbouring snapshots this far apart (pixels per second): a kick or a
// contact, not friction.
inline constexpr double KICK_VELOCITY_CHANGE = 30.0;

enum class Smoothing {
    PLAIN,    // the delay grows on gaps only; a dry buffer shows the newest snapshot
    ADAPTIVE, // the delay also covers late arrivals; a dry buffer is extrapolated
};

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
    explicit SnapshotBuffer(Smoothing smoothing = Smoothing::ADAPTIVE) : _smoothing(smoothing) {}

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
    Smoothing smoothing() const { return _smoothing; }
    void set_smoothing(Smoothing smoothing) { _smoothing = smoothing; }

    // Since the last take; taking starts them over.
    const SmoothnessCounters& smoothness() const { return _counters; }
    SmoothnessCounters take_smoothness();

  private:
    struct Picture {
        Vec2 ball, ball_vel;
        PositionSet players;
        bool ball_hard = false; // the ball is shown where it is, without a slide
        bool kicked = false;    // the ball's velocity changed within the bracket
    };

    // The host stopped ticking but still refreshes its newest tick (paused, stopped,
    // counting down): nothing to extrapolate.
    bool _host_holding_tick() const;
    void _update_delay();
    void _advance_render_tick(double delta);
    Picture _picture_at(const MatchState& match, double render_tick) const;
    Picture _extrapolated(const MatchState& match, double ahead_ticks) const;
    // The error between what is shown and `picture` slides off from now on.
    void _slide_from_shown(const Picture& picture);
    void _show(const MatchState& match, const Picture& picture, double delta);
    // A bounce, a hard contact or a kick between two snapshots within these render ticks.
    bool _ball_turned_within(double from_tick, double to_tick) const;
    void _count_frame(const Picture& picture, Vec2 previous_ball, double previous_tick,
                      double delta, bool resynced);

    Smoothing _smoothing;
    ArrivalLateness _lateness;
    double _gap_delay = INTERP_DELAY_TICKS; // the delay from gaps alone
    double _clock = 0.0;                    // seconds of client updates
    double _last_arrival = -1.0;            // when the newest tick arrived, on _clock
    bool _resync_counts = false;            // a resync now is a jump worth counting
    bool _was_idle = false;
    bool _newest_refreshed = false; // a full state of the newest tick tells of a hold
    int _newest_refreshes = 0;      // full states of the newest tick since it came
    bool _guess_withdrawn = false;  // this frame's render tick fell back to the newest
    double _render_limit = 0.0;     // how far this frame's render tick could go
    bool _correct_next = false;     // new snapshots came while the picture was guessed
    bool _jumped = false;           // this frame's render tick jumped
    bool _restarted = false;        // a push restarted the render tick from the held picture
    Vec2 _ball_correction;          // shown less true, sliding to zero
    PositionSet _player_corrections;
    SmoothnessCounters _counters;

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
