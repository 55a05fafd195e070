#pragma once

// A replay file read back whole: its header and every record of its complete blocks, in the
// order they were written. A file of another format version is refused with a message for
// the player; a file cut short is read up to its last complete block and says so.

#include "game/arena/replay/replay_format.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kw {

struct ReplayFile {
    ReplayHeader header;
    std::vector<ReplayRecord> records; // increasing time
    bool truncated = false;            // bytes after the last complete block were dropped
    size_t blocks = 0;                 // complete blocks read

    // Seconds from the first record to the last; 0 for an empty file.
    double duration() const { return records.empty() ? 0.0 : records.back().time; }
};

struct ReplayOpenResult {
    std::optional<ReplayFile> file;
    std::string error; // when `file` is absent: why, in words for the player
};

// Reads the preamble and blocks of `bytes` (a file's whole contents).
ReplayOpenResult read_replay(std::string_view bytes);
ReplayOpenResult open_replay(const std::filesystem::path& path);
// Only the preamble: for a list of replays, without reading the blocks.
ReplayOpenResult open_replay_header(const std::filesystem::path& path);

} // namespace kw
