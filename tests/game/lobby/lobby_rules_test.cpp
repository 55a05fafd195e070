// The lobby's checks before a request, the profile's rules, and what relay messages mean
// for a pending create or join.

#include "game/lobby/lobby_rules.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Takes the JSON text of one relay message through the same type the lobby rules read. The text
// must be valid JSON, as Json::parse throws otherwise.
RelayMessage message(const char* json) {
    return read_relay_message(Json::parse(json));
}

TEST(LobbyRulesTest, JoinChecksComeInOrder) {
    // Both checks would fail here, a nickname of one character and a room with 12 players, and the
    // alert for the nickname wins.
    EXPECT_EQ(join_refusal("A", 12), NICKNAME_FOR_JOIN_ALERT); // the nickname first
    EXPECT_EQ(join_refusal("", 0), NICKNAME_FOR_JOIN_ALERT);
    EXPECT_EQ(join_refusal("Al", 12), ROOM_FULL_ALERT);
    EXPECT_EQ(join_refusal("Al", 40), ROOM_FULL_ALERT);
    // The limit is 12 players: 11 leave one place free, while 12 and anything above, such as 40,
    // count as full.
    EXPECT_EQ(join_refusal("Al", 11), std::nullopt);
    EXPECT_EQ(join_refusal("\xC3\xA9\xC3\xA9", 0), std::nullopt); // two characters, four bytes
    EXPECT_EQ(create_refusal("A"), NICKNAME_FOR_CREATE_ALERT);
    EXPECT_EQ(create_refusal("Al"), std::nullopt);
}

TEST(LobbyRulesTest, RoomNameIsTrimmedAndNeedsTwoCharacters) {
    // Three characters as typed but only one after trimming, so the length must be checked on the
    // trimmed text.
    EXPECT_EQ(room_name_from_field("  x"), std::nullopt);
    EXPECT_EQ(room_name_from_field("\t \n"), std::nullopt);
    EXPECT_EQ(room_name_from_field("  Friday Futsal "), "Friday Futsal");
}

TEST(LobbyRulesTest, ProfileFieldsAreTrimmedAndCut) {
    EXPECT_FALSE(read_profile_fields("  A  ", "10").accepted);
    // A nickname of two characters is enough, and the label may be empty.
    const ProfileEntry two = read_profile_fields("Al", "");
    EXPECT_TRUE(two.accepted);
    EXPECT_EQ(two.nickname, "Al");
    EXPECT_EQ(two.label, "");
    const ProfileEntry padded = read_profile_fields("  Alice  ", " 7 ");
    EXPECT_EQ(padded.nickname, "Alice");
    EXPECT_EQ(padded.label, "7");
    // Text that is too long is cut, not refused. The label is cut to two characters, not two
    // bytes: its first letter takes two bytes, so the result is three bytes long and keeps the
    // "x".
    const ProfileEntry long_one = read_profile_fields(std::string(10000, 'n'), "\xC3\xA9xyz");
    EXPECT_EQ(long_one.nickname, std::string(NICKNAME_MAX_CHARS, 'n'));
    EXPECT_EQ(long_one.label, "\xC3\xA9x");
}

TEST(LobbyRulesTest, AnswersToAPendingRequest) {
    using Do = LobbyReaction::Do;
    // Named variables, because Case holds the message by reference.
    const RelayMessage created = message(R"({"type":"room-created","key":"abc123"})");
    const RelayMessage joined = message(R"({"type":"room-joined","key":"abc123","hostId":"h"})");
    struct Case {
        RoomRequest pending;
        const RelayMessage& m;
        Do what;
    };
    // A pending create accepts either answer. A pending join does not: "room-created" means the
    // room to be joined was gone, so the player must leave the new one instead of entering its
    // arena. With nothing pending, neither answer opens an arena.
    for (const Case& c : {Case{RoomRequest::Create, created, Do::OpenArena},
                          Case{RoomRequest::Create, joined, Do::OpenArena},
                          Case{RoomRequest::Join, joined, Do::OpenArena},
                          Case{RoomRequest::Join, created, Do::LeaveVanishedRoom},
                          Case{RoomRequest::None, created, Do::Nothing},
                          Case{RoomRequest::None, joined, Do::Nothing}}) {
        EXPECT_EQ(lobby_reaction(c.pending, c.m).what, c.what)
            << static_cast<int>(c.pending) << " " << c.m.type_name;
    }
    EXPECT_EQ(lobby_reaction(RoomRequest::Join, created).alert, ROOM_VANISHED_ALERT);
    // A new room list is shown even with no request pending.
    EXPECT_EQ(lobby_reaction(RoomRequest::None, message(R"({"type":"rooms-list"})")).what,
              Do::RenderRooms);
    // A message that does not answer the request leaves a pending join as it is.
    EXPECT_EQ(lobby_reaction(RoomRequest::Join, message(R"({"type":"peer-joined"})")).what,
              Do::Nothing);
}

TEST(LobbyRulesTest, ErrorsEndTheRequestWithTheirText) {
    const LobbyReaction wrong = lobby_reaction(
        RoomRequest::Join,
        message(R"({"type":"error","message":"Wrong password.","code":"wrong_password"})"));
    EXPECT_EQ(wrong.what, LobbyReaction::Do::ShowRefusal);
    EXPECT_TRUE(wrong.wrong_password);
    // This code has an alert of its own, which takes the place of the server's text; other errors
    // show the server's message after a prefix.
    EXPECT_EQ(wrong.alert, WRONG_PASSWORD_ALERT);
    const LobbyReaction full = lobby_reaction(
        RoomRequest::Create,
        message(R"({"type":"error","message":"Server is full.","code":"server_full"})"));
    EXPECT_FALSE(full.wrong_password);
    EXPECT_EQ(full.alert, "Server error: Server is full.");
    // An error is shown even when nothing is pending, and a missing message reads as "unknown".
    EXPECT_EQ(lobby_reaction(RoomRequest::None, message(R"({"type":"error"})")).alert,
              "Server error: unknown");
}

} // namespace
} // namespace kw
