/*
 * Names, lists and thins out the replay files of one folder, and turns Unix seconds into UTC text.
 * File names and the date text share one formatter, so they agree on the same moment. Listing
 * sorts newest first, and pruning walks that order, spending a file budget and a byte budget as it
 * goes. Nothing is kept between calls: the folder is read afresh each time.
 */
#include "game/arena/replay/replay_library.h"

#include "game/arena/replay/replay_format.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kw {

namespace {

std::tm utc(int64_t unix_seconds) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

std::string format_utc(int64_t unix_seconds, const char* format) {
    const std::tm tm = utc(unix_seconds);
    // Both formats give at most 20 characters for a four-digit year; anything longer is cut off by
    // snprintf, not written past the end.
    char text[40];
    std::snprintf(text, sizeof text, format, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

} // namespace

std::filesystem::path replays_dir(const std::filesystem::path& settings_path) {
    return settings_path.parent_path() / "replays";
}

std::string utc_date_text(int64_t unix_seconds) {
    return format_utc(unix_seconds, "%04d-%02d-%02dT%02d:%02d:%02dZ");
}

std::filesystem::path new_replay_path(const std::filesystem::path& dir, int64_t unix_seconds) {
    const std::string stem = format_utc(unix_seconds, "%04d-%02d-%02d_%02d-%02d-%02d");
    std::filesystem::path path = dir / (stem + REPLAY_EXTENSION);
    // Two recordings begun in the same second would otherwise share a name, and the writer's "wb"
    // would empty the first.
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = dir / (stem + "-" + std::to_string(n) + REPLAY_EXTENSION);
    return path;
}

std::vector<ReplayListEntry> list_replays(const std::filesystem::path& dir) {
    std::vector<ReplayListEntry> out;
    std::error_code ec;
    // With the error code, a folder that is missing or cannot be opened yields an empty list
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != REPLAY_EXTENSION)
            continue;
        out.push_back({entry.path(), entry.file_size(ec), entry.last_write_time(ec)});
    }
    std::sort(out.begin(), out.end(), [](const ReplayListEntry& a, const ReplayListEntry& b) {
        if (a.written != b.written)
            return a.written > b.written;
        // The name settles equal write times, so which file gets pruned does not depend on the
        // directory's own order.
        return a.path.filename() > b.path.filename();
    });
    return out;
}

std::vector<std::filesystem::path> prune_replays(const std::filesystem::path& dir,
                                                 const ReplayRetention& retention,
                                                 const std::filesystem::path& spare) {
    const std::vector<ReplayListEntry> newest_first = list_replays(dir);
    std::vector<std::filesystem::path> deleted;
    size_t kept = 0;
    uint64_t bytes = 0;
    bool full = false; // from the first file that does not fit, every older one goes too
    for (const ReplayListEntry& e : newest_first) {
        std::error_code ec;
        // Compares the files themselves, not the spelling of their paths; an error counts as no
        // match.
        const bool is_spare = !spare.empty() && std::filesystem::equivalent(e.path, spare, ec);
        // With a limit of 200 MB and files of 150, 60 and 10 MB, the first stays, the second would
        // make 210 and sets full, and the third goes although it would fit.
        full = full || kept >= retention.keep || bytes + e.bytes > retention.max_bytes;
        // The spare file still counts towards both budgets, so keeping it can push older files
        // out.
        if (is_spare || !full) {
            ++kept;
            bytes += e.bytes;
            continue;
        }
        if (std::filesystem::remove(e.path, ec))
            deleted.push_back(e.path);
    }
    return deleted;
}

} // namespace kw
