/*
 * Turns a running arena into a JSON summary, keeps the counters and ball tracks behind it, and
 * writes it to disk. Between summaries the counters and tracks fill up, and advance(), called once
 * per frame, tells when a summary is due. Then take_rates() and take_smoothness() fill an
 * ArenaSummaryContext, make_arena_summary() joins it with the Match, and write() stores the
 * result. take_rates() starts the counters over, so it belongs once to each summary. The context
 * only points to the tracks, so it must be turned into JSON while their owner is alive.
 */
#include "game/arena/arena_state_dump.h"

#include "engine/core/clock.h"
#include "game/arena/match/match.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace kw {

namespace {

Json xy(Vec2 v) {
    return Json::array({v.x, v.y});
}

Json smoothness_summary(const ClientSmoothness& smooth) {
    const SmoothnessCounters& c = smooth.counters;
    Json drawn = Json::array();
    // Without a track the key is still written, with an empty array. In the result below, the
    // longest gap is converted from seconds to milliseconds: 0.05 becomes 50.
    if (smooth.drawn_track) {
        for (const DrawnBallPoint& point : *smooth.drawn_track)
            drawn.push_back(Json::array({point.render_tick, point.pos.x, point.pos.y}));
    }
    return Json{{"frames", c.frames},
                {"play_frames", c.play_frames},
                {"dry_frames", c.dry_frames},
                {"held_frames", c.held_frames},
                {"idle_holds", c.idle_holds},
                {"resync_jumps", c.resync_jumps},
                {"ball_jumps", c.ball_jumps},
                {"stalls", c.stalls},
                {"longest_gap_ms", c.longest_gap_s * 1000.0},
                {"max_lateness_ticks", c.max_lateness_ticks},
                {"interp_delay_ticks", smooth.interp_delay},
                {"render_tick", smooth.render_tick},
                {"drawn_track", drawn}};
}

} // namespace

Json make_arena_summary(const Match& match, const ArenaSummaryContext& context) {
    Json players = Json::array();
    for (const auto& [id, record] : match.players) {
        players.push_back({{"id", id},
                           {"name", record.name},
                           {"label", record.label},
                           {"team", record.team},
                           {"input", xy(record.input)}});
    }
    Json score{{"home", match.score.home}, {"away", match.score.away}};
    // The countdown type goes out as its enum number, so reordering that enum changes what readers
    // of the dump see.
    Json state{{"stopped", match.flow.stopped},
               {"paused", match.flow.paused},
               {"ended", match.flow.ended},
               {"countdown_active", match.flow.countdown_active},
               {"countdown_type", static_cast<int>(match.flow.countdown_type)},
               {"celebration", match.flow.celebration_active},
               {"match_time", match.flow.time},
               {"score", score},
               {"field_size", match.settings.field_mode},
               {"time_limit", match.settings.time_limit},
               {"goal_limit", match.settings.goal_limit},
               {"self_assign", match.settings.self_assign}};
    Json track = Json::array();
    if (context.ball_track) {
        for (const BallTrackPoint& point : *context.ball_track)
            track.push_back(Json::array({point.tick, point.pos.x, point.pos.y}));
    }
    Json summary{{"my_id", match.identity.my_id},
                 {"is_host", match.identity.is_host},
                 {"host_id", context.host_id},
                 {"leaving", context.leaving},
                 {"window", context.window},
                 {"last_error", context.last_error},
                 {"players", players},
                 {"ball", xy(match.ball.pos)},
                 {"ball_drawn", xy(context.ball_drawn)},
                 {"tick", context.tick},
                 {"match", state},
                 {"snaps_per_s", context.snaps_per_second},
                 {"states_per_s", context.states_per_second},
                 {"ball_track", track},
                 {"sent", {{"messages", context.sent_messages}, {"bytes", context.sent_bytes}}},
                 {"ping_ms", context.ping_ms}};
    summary["fps"] = context.frames_per_second;
    summary["mono_ms"] = context.monotonic_ms;
    // The key is missing altogether when there is no smoothness, so a reader has to test for it.
    if (context.smoothness)
        summary["smooth"] = smoothness_summary(*context.smoothness);
    return summary;
}

bool write_json_atomically(const std::string& path, const Json& summary) {
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename. Without it, the
        // file could take its final name while text was still in the buffer.
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return false;
        out << dump_json(summary) << '\n';
        if (!out)
            return false;
    }
    // The temporary file lies beside the target, so the rename stays within one directory. Until
    // it succeeds, an earlier summary at the path is left as it was.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

ArenaStateDump ArenaStateDump::from_environment() {
    const char* path = std::getenv(STATE_DUMP_ENV);
    // getenv gives null for an unset variable, and a std::string must not be built from null; the
    // empty path means off.
    return ArenaStateDump(path ? path : "");
}

Smoothing ArenaStateDump::smoothing_from_environment() {
    const char* value = std::getenv(SMOOTHING_ENV);
    // Only the exact lower-case word counts: "Plain" or an unset variable gives adaptive.
    return value && std::string_view(value) == "plain" ? Smoothing::PLAIN : Smoothing::ADAPTIVE;
}

// With frames of 0.4 s the wait runs 0.6, 0.2, -0.2, so the third frame is due, after 1.2 s. The
// wait then restarts at the full interval without making up the overshoot, so one very long frame
// gives one summary, not several.
bool ArenaStateDump::advance(double dt) {
    ++_frames;
    _since_write += dt;
    _until_due -= dt;
    if (_until_due > 0.0)
        return false;
    _until_due = STATE_DUMP_INTERVAL;
    return true;
}

void ArenaStateDump::take_rates(ArenaSummaryContext& context) {
    // Divides by the time that really passed: 3 frames in 1.2 s give 2.5 per second. The interval
    // stands in when no time has passed since the last take, which avoids a division by zero.
    const double span = _since_write > 0.0 ? _since_write : STATE_DUMP_INTERVAL;
    context.snaps_per_second = static_cast<double>(_snaps) / span;
    context.states_per_second = static_cast<double>(_states) / span;
    context.frames_per_second = static_cast<double>(_frames) / span;
    context.monotonic_ms = SystemClock::instance().monotonic_ms();
    _snaps = 0;
    _states = 0;
    _frames = 0;
    _since_write = 0.0;
}

void ArenaStateDump::note_ball(long long tick, Vec2 pos) {
    // Only the newest point is compared: several calls within one tick leave one point with the
    // last position.
    if (!_ball_track.empty() && _ball_track.back().tick == tick) {
        _ball_track.back().pos = pos;
        return;
    }
    _ball_track.push_back({tick, pos});
    // Each call adds at most one point, so dropping one is enough to hold the limit.
    if (_ball_track.size() > BALL_TRACK_TICKS)
        _ball_track.pop_front();
}

// Unlike note_ball(), repeated ticks are kept: a picture that stands still shows up as several
// points with the same render tick.
void ArenaStateDump::note_drawn(double render_tick, Vec2 pos) {
    _drawn_track.push_back({render_tick, pos});
    if (_drawn_track.size() > BALL_TRACK_TICKS)
        _drawn_track.pop_front();
}

// Const for the dump, but not for the buffer, whose counters start over here.
void ArenaStateDump::take_smoothness(SnapshotBuffer& buffer, ArenaSummaryContext& context) const {
    context.smoothness = ClientSmoothness{buffer.take_smoothness(), buffer.interp_delay(),
                                          buffer.render_tick(), &_drawn_track};
}

bool ArenaStateDump::write(const Json& summary) const {
    // False means either that the dump is off, in which case the disk is not touched, or that
    // writing failed.
    return enabled() && write_json_atomically(_path, summary);
}

} // namespace kw
