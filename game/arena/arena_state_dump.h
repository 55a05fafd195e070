#pragma once

// A debug window into a running arena for tests and for whoever runs a dedicated host:
// with the environment variable KICKWIRE_STATE_DUMP=PATH the arena writes a small JSON
// summary to PATH once a second, and once more when it leaves. The file is replaced
// atomically (written beside it, then renamed), so a reader never sees half of it.
//
// The summary: who this program is in the room, every player (id, name, label, team), the
// ball (the latest known position and the drawn one), the tick, the match state and
// settings, the rates of snapshots and full states received (a client) or sent (the host)
// per second over the last interval, the ball's track: [tick, x, y] for the last ticks
// seen, so that host and clients can be compared tick by tick, what the program has sent
// to the relay so far (messages and bytes), a client's measured ping time to the host, the
// frame rate, and on a client how smooth its picture was over the interval (snapshot gaps,
// dry frames, holds, jumps, the interpolation delay) with the drawn ball's track: [render
// tick, x, y] for the last frames. See docs/dedicated-host.md.

#include "engine/core/json_read.h"
#include "engine/core/vec2.h"
#include "game/arena/net/smoothness_counters.h"
#include "game/arena/net/snapshot_buffer.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

class Match;

inline constexpr double STATE_DUMP_INTERVAL = 1.0; // seconds
inline constexpr const char* STATE_DUMP_ENV = "KICKWIRE_STATE_DUMP";
// "plain": a client draws the plain picture, for comparison runs.
inline constexpr const char* SMOOTHING_ENV = "KICKWIRE_SMOOTHING";
inline constexpr size_t BALL_TRACK_TICKS = 120; // two seconds of ticks

struct BallTrackPoint {
    long long tick = 0;
    Vec2 pos;
};

struct DrawnBallPoint {
    double render_tick = 0.0;
    Vec2 pos;
};

// A client's picture over the interval.
struct ClientSmoothness {
    SmoothnessCounters counters;
    double interp_delay = 0.0; // ticks, now
    double render_tick = 0.0;  // now
    const std::deque<DrawnBallPoint>* drawn_track = nullptr;
};

// What the summary takes from around the match.
struct ArenaSummaryContext {
    std::string host_id;
    std::string last_error;
    bool leaving = false;
    std::string window; // the in-match window shown (also while it closes); "" for none
    Vec2 ball_drawn;
    long long tick = 0; // the host's tick, or a client's newest snapshot tick
    double snaps_per_second = 0.0;
    double states_per_second = 0.0;
    double frames_per_second = 0.0;
    long long monotonic_ms = 0; // when the summary was made, on the machine's monotonic clock
    const std::deque<BallTrackPoint>* ball_track = nullptr;
    std::optional<ClientSmoothness> smoothness; // a client's
    // Relay messages this program has sent since it started, and their bytes of JSON.
    int64_t sent_messages = 0;
    int64_t sent_bytes = 0;
    // A client's mean ping time to the host in ms as its HUD shows it; -1 until measured and
    // on the host.
    int ping_ms = -1;
};

Json make_arena_summary(const Match& match, const ArenaSummaryContext& context);

// Writes `summary` to `path` through a temporary file; false when it cannot.
bool write_json_atomically(const std::string& path, const Json& summary);

// Counts snapshots and full states and keeps the once-a-second rhythm.
class ArenaStateDump {
  public:
    ArenaStateDump() = default; // off
    // An empty path turns it off.
    explicit ArenaStateDump(std::string path) : _path(std::move(path)) {}
    // The path from KICKWIRE_STATE_DUMP; off when unset or empty.
    static ArenaStateDump from_environment();
    // The smoothing KICKWIRE_SMOOTHING asks for; adaptive unless it says "plain".
    static Smoothing smoothing_from_environment();

    bool enabled() const { return !_path.empty(); }
    const std::string& path() const { return _path; }

    void count_snap() { ++_snaps; }
    void count_state() { ++_states; }
    // The ball as known at `tick`; one point per tick, the newest BALL_TRACK_TICKS kept.
    void note_ball(long long tick, Vec2 pos);
    const std::deque<BallTrackPoint>& ball_track() const { return _ball_track; }
    // A client's drawn ball this frame; the newest BALL_TRACK_TICKS frames kept.
    void note_drawn(double render_tick, Vec2 pos);
    // The smoothness of a client's picture since the last take (which starts it over).
    void take_smoothness(SnapshotBuffer& buffer, ArenaSummaryContext& context) const;

    // One frame of `dt` seconds; true once per STATE_DUMP_INTERVAL, when a summary is due.
    bool advance(double dt);
    // Rates over the time since the previous write; the counters start over.
    void take_rates(ArenaSummaryContext& context);
    bool write(const Json& summary) const;

  private:
    std::string _path;
    double _since_write = 0.0; // seconds
    double _until_due = STATE_DUMP_INTERVAL;
    long long _snaps = 0;
    long long _states = 0;
    long long _frames = 0;
    std::deque<BallTrackPoint> _ball_track;
    std::deque<DrawnBallPoint> _drawn_track;
};

} // namespace kw
