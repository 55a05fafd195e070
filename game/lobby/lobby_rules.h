#pragma once

// The lobby's decisions, apart from its screen: which request may go out, what a typed
// profile or room name amounts to, and what a relay message means for the request that is
// pending. The lobby scene carries them out (alerts, the create button, the scene change).

#include "game/global/player_limits.h"
#include "game/global/relay_message.h"
#include "game/lobby/room_entry.h"

#include <optional>
#include <string>
#include <string_view>

namespace kw {

inline constexpr size_t MIN_NAME_CHARS = 2; // nicknames and room names
inline constexpr size_t NICKNAME_MAX_CHARS = PLAYER_NAME_MAX_CHARS;
inline constexpr size_t LABEL_MAX_CHARS = PLAYER_LABEL_MAX_CHARS;

inline constexpr const char* NICKNAME_FOR_JOIN_ALERT =
    "You need to set a nickname before joining a room.";
inline constexpr const char* NICKNAME_FOR_CREATE_ALERT =
    "You need to set a nickname before creating a room.";
inline constexpr const char* ROOM_FULL_ALERT = "Room is full.";
inline constexpr const char* ROOM_NAME_ALERT = "Room name is required.";
inline constexpr const char* WRONG_PASSWORD_ALERT = "Wrong password.";
inline constexpr const char* ROOM_VANISHED_ALERT = "That room no longer exists.";
inline constexpr const char* CONNECTION_LOST_ALERT = "Connection lost.";

// Why a room row may not be joined, checked in this order: the nickname, then a full room.
std::optional<std::string> join_refusal(std::string_view player_name, int peer_count);
// Why the create popup may not open.
std::optional<std::string> create_refusal(std::string_view player_name);
// The room name as the create popup's field holds it, trimmed; nothing when too short.
std::optional<std::string> room_name_from_field(std::string_view field_text);

// What the profile popup's two fields amount to: trimmed, the nickname at least two
// characters (else nothing is stored), both cut to their lengths.
struct ProfileEntry {
    bool accepted = false;
    std::string nickname;
    std::string label; // may be empty
};
ProfileEntry read_profile_fields(std::string_view nickname_field, std::string_view label_field);

// `text` cut to its first `chars` characters (UTF-8).
std::string first_characters(std::string_view text, size_t chars);

// The create or join the lobby has sent and the relay has not answered yet.
enum class RoomRequest { None, Create, Join };

// What the lobby does with one relay message.
struct LobbyReaction {
    enum class Do {
        Nothing,
        RenderRooms,       // "rooms-list"
        OpenArena,         // the answer to the pending request
        LeaveVanishedRoom, // a join created a room: the room was gone; leave it and refresh
        ShowRefusal,       // "error": the request is over; `alert` says why
    };
    Do what = Do::Nothing;
    std::string alert;
    bool wrong_password = false; // the refusal was a wrong password: empty the field
};
LobbyReaction lobby_reaction(RoomRequest pending, const RelayMessage& message);

} // namespace kw
