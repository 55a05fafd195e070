#pragma once

// One room of the relay's "rooms-list", as the lobby reads it, and the texts its row shows.
//
// The entry keeps what the wire gave: the name as received ("%23" for each "#"), the host's
// position only where both coordinates were numbers. What the row shows is made from it
// here: names are decoded and made one line for display only.

#include "engine/core/json_read.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

inline constexpr int MAX_PLAYERS_PER_ROOM = 12; // a room with this many peers counts as full

struct RoomEntry {
    std::string key;
    int peer_count = 0;
    std::optional<std::string> name; // absent: the row reads "Unnamed"
    bool locked = false;             // the relay asks for a password to join
    std::optional<double> host_lat;  // degrees
    std::optional<double> host_lon;  // degrees

    bool operator==(const RoomEntry&) const = default;
};

// An entry of "rooms"; fields that are absent or of the wrong kind take their fallbacks.
RoomEntry read_room_entry(const Json& entry);
// Every object of `rooms` (anything else in the array is skipped); none for a non-array.
std::vector<RoomEntry> read_room_entries(const Json& rooms);

// A name or nickname as a row shows it: "%23" back to "#", line breaks and control
// characters made one line.
std::string display_text(std::string_view wire_text);
// The NAME cell: the decoded name, "Unnamed" only when the entry has none.
std::string room_name_text(const RoomEntry& room);
// The ONLINE cell: "7/12".
std::string online_text(const RoomEntry& room);

} // namespace kw
