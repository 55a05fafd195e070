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

// How much of a file a reader takes, so that a crafted one (blocks that decompress to
// gigabytes, millions of empty records) cannot exhaust the memory. The defaults hold over two
// hours of a 12-player match (37 MB and 42,000 records per 10 minutes).
struct ReplayLimits {
    uint64_t file_bytes = uint64_t(256) << 20;  // larger files are refused
    uint64_t total_bytes = uint64_t(512) << 20; // of all blocks decompressed
    size_t records = 2'000'000;
};

// Reads the preamble and blocks of `bytes` (a file's whole contents). Past a limit, the
// blocks read so far play and the file counts as truncated.
ReplayOpenResult read_replay(std::string_view bytes, const ReplayLimits& limits = {});
ReplayOpenResult open_replay(const std::filesystem::path& path, const ReplayLimits& limits = {});
// Only the preamble: for a list of replays, without reading the blocks.
ReplayOpenResult open_replay_header(const std::filesystem::path& path);

} // namespace kw
