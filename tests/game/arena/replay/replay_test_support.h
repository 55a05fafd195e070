#pragma once

// Replay files for tests: written through the real writer into a private folder, one
// record per host tick with a full state every sixth, as a host streams them.

#include "game/arena/replay/replay_writer.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace kw::test {

inline constexpr double TICK = 1.0 / 60.0;

struct ReplayScratch {
    explicit ReplayScratch(const std::string& tag)
        : dir(std::filesystem::temp_directory_path() /
              ("kw-replay-" + tag + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~ReplayScratch() { std::filesystem::remove_all(dir); }
    ReplayScratch(const ReplayScratch&) = delete;
    ReplayScratch& operator=(const ReplayScratch&) = delete;

    std::filesystem::path dir;
};

// Tick t a tick's time after tick t - 1 (times add up as a host's frame times do): a "snap"
// with the ball at x = t, and before every sixth a "state" of the same tick.
inline Json snap_at(int64_t tick) {
    return {{"kind", "snap"}, {"t", tick}, {"b", {double(tick), 0, 0, 0}}, {"p", Json::object()}};
}
inline Json state_at(int64_t tick) {
    return {{"kind", "state"}, {"tick", tick}, {"players", Json::array()}};
}

inline void write_ticks(ReplayWriter& writer, int64_t last) {
    double time = 0.0;
    for (int64_t t = 0; t <= last; ++t, time += TICK) {
        if (t % 6 == 0)
            writer.append(time, t, state_at(t));
        writer.append(time, t, snap_at(t));
    }
}

inline ReplayHeader test_header() {
    ReplayHeader h;
    h.game_version = "v9.9.9";
    h.date = "2026-12-30T12:00:00Z";
    h.room_name = "Test room";
    h.host_id = "hostpeer";
    h.field_size = "small";
    h.home_team = "home";
    h.away_team = "away";
    h.time_limit = 120.0;
    h.goal_limit = 3;
    h.players = {{"hostpeer", "Hosty", "HO", "home"}, {"p1", "Pia", "", ""}};
    return h;
}

} // namespace kw::test
