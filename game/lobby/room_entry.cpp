/*
 * Reads the relay's room list into entries and turns an entry's fields into the texts of its row.
 * read_room_entries walks the array and passes its objects to read_room_entry, which limits the
 * peer count and otherwise stores what the JSON readers return. The text functions work from the
 * stored entry and return new strings, so decoding never changes it.
 */
#include "game/lobby/room_entry.h"

#include "engine/core/utf8.h"

#include <limits>

namespace kw {

namespace {

constexpr std::string_view ESCAPED_HASH = "%23";

int clamp_to_int(int64_t v) {
    // Both ends saturate: -3 becomes 0 and 5000000000 becomes the largest int, where a plain cast
    // would give an unrelated number.
    if (v < 0)
        return 0;
    return v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                               : static_cast<int>(v);
}

} // namespace

RoomEntry read_room_entry(const Json& entry) {
    RoomEntry room;
    room.key = read_string(entry, "key", "");
    room.peer_count = clamp_to_int(read_int(entry, "peerCount", 0));
    const Json metadata = read_object(entry, "metadata");
    room.name = optional_string(metadata, "name");
    room.locked = read_bool(metadata, "locked", false);
    room.host_lat = optional_float(metadata, "host_lat");
    room.host_lon = optional_float(metadata, "host_lon");
    return room;
}

std::vector<RoomEntry> read_room_entries(const Json& rooms) {
    std::vector<RoomEntry> out;
    if (!rooms.is_array())
        return out;
    for (const Json& entry : rooms) {
        if (entry.is_object())
            out.push_back(read_room_entry(entry));
    }
    return out;
}

std::string display_text(std::string_view wire_text) {
    std::string decoded;
    decoded.reserve(wire_text.size());
    for (size_t i = 0; i < wire_text.size();) {
        // substr shortens near the end of the text, so a trailing "%2" simply fails the match and
        // is copied as it stands.
        if (wire_text.substr(i, ESCAPED_HASH.size()) == ESCAPED_HASH) {
            decoded += '#';
            i += ESCAPED_HASH.size();
        } else {
            decoded += wire_text[i++];
        }
    }
    return utf8::sanitize_line(decoded);
}

std::string room_name_text(const RoomEntry& room) {
    return room.name ? display_text(*room.name) : "Unnamed";
}

std::string online_text(const RoomEntry& room) {
    return std::to_string(room.peer_count) + "/" + std::to_string(MAX_PLAYERS_PER_ROOM);
}

} // namespace kw
