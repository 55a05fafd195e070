/*
 * Opens recorded games for the shell in two ways: a chosen file becomes the options of an arena
 * that plays it, and a folder becomes rows of text for the lobby. Playing uses the whole file,
 * while a row needs only the header. A file that cannot be opened gives its reason in the first
 * case and is passed over in the second.
 */
#include "game/replay_start.h"

#include "engine/core/log.h"
#include "game/arena/replay/replay_file.h"
#include "game/arena/replay/replay_library.h"

#include <cmath>

namespace kw {

namespace {

// "2026-12-30T12:03:02Z" as "2026-12-30 12:03 UTC"; anything else as it is.
std::string shown_date(const std::string& iso) {
    if (iso.size() != 20 || iso[10] != 'T' || iso.back() != 'Z')
        return iso;
    return iso.substr(0, 10) + " " + iso.substr(11, 5) + " UTC";
}

// Kilobytes are rounded up, so 1 byte shows as 1 KB. From 1 MiB on the tenth is cut: 1,572,864
// bytes leave 524,288, and that times 10, shifted by 20, is 5, giving "1.5 MB".
std::string shown_size(uint64_t bytes) {
    if (bytes < (1u << 20))
        return std::to_string((bytes + 1023) / 1024) + " KB";
    return std::to_string(bytes >> 20) + "." + std::to_string((bytes % (1u << 20)) * 10 >> 20) +
           " MB";
}

} // namespace

std::optional<ArenaOptions> replay_arena_options(const std::string& path, std::string& error) {
    ReplayOpenResult opened = open_replay(path);
    if (!opened.file) {
        error = opened.error;
        return std::nullopt;
    }
    if (opened.file->truncated)
        log::warning("[Replay] " + path + " ends early; it plays up to its last complete block");
    ArenaOptions options;
    // The file is moved out of `opened` here, so its `truncated` flag has to be read before this
    // line.
    options.replay = std::make_shared<const ReplayFile>(std::move(*opened.file));
    options.state_dump = ArenaStateDump::from_environment();
    return options;
}

std::vector<ReplayListing> replay_listings(const std::filesystem::path& dir) {
    std::vector<ReplayListing> out;
    for (const ReplayListEntry& entry : list_replays(dir)) {
        const ReplayOpenResult r = open_replay_header(entry.path);
        if (!r.file)
            continue;
        const ReplayHeader& h = r.file->header;
        ReplayListing listing;
        listing.path = entry.path.string();
        listing.title = h.room_name.empty() ? entry.path.stem().string() : h.room_name;
        // Players without a team are left out of the count.
        int on_sides = 0;
        for (const ReplayHeaderPlayer& p : h.players)
            on_sides += p.team.empty() ? 0 : 1;
        listing.detail = shown_date(h.date) + " \xC2\xB7 " + std::to_string(on_sides) +
                         (on_sides == 1 ? " player" : " players") + " \xC2\xB7 " +
                         shown_size(entry.bytes);
        out.push_back(std::move(listing));
    }
    return out;
}

} // namespace kw
