/*
 * Decides from text, counts and relay messages alone: the functions keep no state and touch no
 * control. A refusal comes back as the alert's text, and an empty optional means go ahead.
 * lobby_reaction gets the pending request by value, so the caller must carry out the reaction and
 * end the request itself.
 */
#include "game/lobby/lobby_rules.h"

#include "engine/core/text.h"
#include "engine/core/utf8.h"

namespace kw {

namespace {

bool too_short(std::string_view name) {
    // Counts characters, not bytes: a lone "é" takes two bytes in UTF-8 and is still too short.
    return utf8::length(name) < MIN_NAME_CHARS;
}

} // namespace

std::optional<std::string> join_refusal(std::string_view player_name, int peer_count) {
    if (too_short(player_name))
        return NICKNAME_FOR_JOIN_ALERT;
    if (peer_count >= MAX_PLAYERS_PER_ROOM)
        return ROOM_FULL_ALERT;
    return std::nullopt;
}

std::optional<std::string> create_refusal(std::string_view player_name) {
    if (too_short(player_name))
        return NICKNAME_FOR_CREATE_ALERT;
    return std::nullopt;
}

std::optional<std::string> room_name_from_field(std::string_view field_text) {
    const std::string_view name = trim_ascii_space(field_text);
    if (too_short(name))
        return std::nullopt;
    return std::string(name);
}

std::string first_characters(std::string_view text, size_t chars) {
    // The character count becomes a byte offset first, so the cut cannot fall inside a multi-byte
    // character.
    return std::string(text.substr(0, utf8::offset_of(text, chars)));
}

ProfileEntry read_profile_fields(std::string_view nickname_field, std::string_view label_field) {
    ProfileEntry entry;
    // Trimming comes before measuring and cutting, so outer spaces neither help a name pass nor
    // use up its length: "  Al  " is accepted as "Al", " A " is refused.
    const std::string_view nickname = trim_ascii_space(nickname_field);
    // A refused nickname drops the label too: both strings stay empty and `accepted` stays false.
    if (too_short(nickname))
        return entry;
    entry.accepted = true;
    entry.nickname = first_characters(nickname, NICKNAME_MAX_CHARS);
    entry.label = first_characters(trim_ascii_space(label_field), LABEL_MAX_CHARS);
    return entry;
}

LobbyReaction lobby_reaction(RoomRequest pending, const RelayMessage& message) {
    LobbyReaction r;
    switch (message.type) {
    case RelayType::RoomsList:
        r.what = LobbyReaction::Do::RenderRooms;
        break;
    case RelayType::RoomCreated:
        // The relay makes a room for a key it does not know: a join answered so found the
        // room gone, and must not leave the player hosting a stranger's name.
        if (pending == RoomRequest::Join) {
            r.what = LobbyReaction::Do::LeaveVanishedRoom;
            r.alert = ROOM_VANISHED_ALERT;
        } else if (pending == RoomRequest::Create) {
            r.what = LobbyReaction::Do::OpenArena;
        }
        break;
    case RelayType::RoomJoined:
        // An answer with nothing pending is ignored, so it cannot pull the player into the arena.
        if (pending != RoomRequest::None)
            r.what = LobbyReaction::Do::OpenArena;
        break;
    case RelayType::Error:
        r.what = LobbyReaction::Do::ShowRefusal;
        if (read_string(message.fields, "code", "") == "wrong_password") {
            r.wrong_password = true;
            r.alert = WRONG_PASSWORD_ALERT;
        } else {
            r.alert = "Server error: " + read_string(message.fields, "message", "unknown");
        }
        break;
    default:
        break;
    }
    return r;
}

} // namespace kw
