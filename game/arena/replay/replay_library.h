#pragma once

// The folder of automatic replays in the per-user data directory: a fresh name for each new
// recording, the list newest first, and the cap that deletes the oldest ones.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kw {

inline constexpr int DEFAULT_REPLAYS_KEPT = 20;
inline constexpr int DEFAULT_REPLAYS_MAX_MB = 200;

struct ReplayRetention {
    size_t keep = DEFAULT_REPLAYS_KEPT; // files
    uint64_t max_bytes = uint64_t(DEFAULT_REPLAYS_MAX_MB) << 20;
};

// "replays" beside the settings file.
std::filesystem::path replays_dir(const std::filesystem::path& settings_path);

// "YYYY-MM-DD_HH-MM-SS.kwreplay" of the UTC time `unix_seconds` in `dir`, with "-2", "-3"
// ... before the extension when that name is taken.
std::filesystem::path new_replay_path(const std::filesystem::path& dir, int64_t unix_seconds);
// "YYYY-MM-DDTHH:MM:SSZ".
std::string utc_date_text(int64_t unix_seconds);

struct ReplayListEntry {
    std::filesystem::path path;
    uint64_t bytes = 0;
    std::filesystem::file_time_type written;
};

// The replay files of `dir`, newest first (by time written, then by name).
std::vector<ReplayListEntry> list_replays(const std::filesystem::path& dir);

// Deletes the oldest replays of `dir` until at most `keep` remain and they hold at most
// `max_bytes` together; `spare` (the recording just finished) is never deleted. Returns the
// files deleted.
std::vector<std::filesystem::path> prune_replays(const std::filesystem::path& dir,
                                                 const ReplayRetention& retention,
                                                 const std::filesystem::path& spare = {});

} // namespace kw
