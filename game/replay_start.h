#pragma once

// Replays from the shell's side: the arena options that play a file (--replay FILE, or a row
// of the lobby's list), and the lobby's list of the replays folder.

#include "game/arena/arena.h"
#include "game/lobby/replays_popup.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kw {

// The options of an arena that plays `path`; nothing, with the reason for the player in
// `error`, when the file cannot be played. A file cut short plays up to its last complete
// block, with a warning in the log.
std::optional<ArenaOptions> replay_arena_options(const std::string& path, std::string& error);

// The replays of `dir`, newest first, as the lobby lists them; files that are no replay of
// this format are left out.
std::vector<ReplayListing> replay_listings(const std::filesystem::path& dir);

} // namespace kw
