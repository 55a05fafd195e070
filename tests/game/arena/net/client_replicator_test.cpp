/*
 * Feeds relay messages to a protocol object acting as a client and checks what they change: the
 * match record, the snapshot buffer behind the picture, and the calls noted by the recording
 * hooks. A full state creates and removes players and carries the settings and the match flow,
 * while a snap moves players that a state has already introduced. Events come from comparing a
 * message with what the match held before, so many tests send a first state, clear the recorded
 * calls and then look at what the next message raises.
 */
#include "game/arena/net/peer_protocol.h"

#include "game/arena/match/match.h"
#include "tests/game/arena/net/recording_hooks.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// A complete player entry; tests erase or shorten one key of it to get a malformed one. The kick
// is pressed and the facing is (0, 1), so a value taken from the host can be told from one set
// locally.
Json entry(const std::string& id, double x, std::string team = std::string(HOME_TEAM_ID)) {
    return {{"id", id},
            {"x", x},
            {"y", 10.0},
            {"c", {1.0, 0.5, 0.0}},
            {"team", team},
            {"name", "N-" + id},
            {"kick_pressed", true},
            {"fx", 0.0},
            {"fy", 1.0}};
}

// A running match's state with the given players.
Json state_with(Json players, int64_t tick = 5) {
    // The countdown, celebration and end keys are left out, and tests rely on their absence
    // reading as off. Two states built without a tick both carry tick 5.
    return {{"kind", "state"},
            {"players", std::move(players)},
            {"tick", tick},
            {"ball", {{"x", 100.0}, {"y", 50.0}, {"vx", 1.0}, {"vy", 2.0}}},
            {"score", {{"home", 1}, {"away", 0}}},
            {"match_stopped", false},
            {"match_paused", false},
            {"match_time", 12.0}};
}

class ClientReplicatorTest : public ::testing::Test {
  protected:
    // The hooks point back at the match and the buffer, so these are set in the body, once both
    // exist. Naming h as the host is what lets its messages through.
    ClientReplicatorTest()
        : match(LocalIdentity{"me", false, "Me", "ME"}, &hooks), proto(match, hooks) {
        hooks.host = "h";
        hooks.buffer = &proto.snapshots();
        hooks.match = &match;
    }

    void from(const std::string& sender, Json payload) {
        proto.on_relay_message(
            {{"type", "data"}, {"sender", sender}, {"payload", std::move(payload)}});
    }
    void host(Json payload) { from("h", std::move(payload)); }

    // Declared first because members are built in this order: the match takes a pointer to the
    // hooks, and the protocol takes both by reference.
    test::RecordingHooks hooks;
    Match match;
    PeerProtocol proto;
};

TEST_F(ClientReplicatorTest, AcceptsOnlyTheHost) {
    from("intruder", state_with({entry("x", 1)}));
    from("intruder", {{"kind", "sfx"}, {"name", "kick"}});
    EXPECT_TRUE(match.players.empty());
    EXPECT_TRUE(hooks.calls.empty());
    hooks.host.clear(); // the host is not known yet
    // The empty sender equals the empty host id here, and that match must not count as coming from
    // the host.
    from("", state_with({entry("x", 1)}));
    EXPECT_TRUE(match.players.empty());
}

TEST_F(ClientReplicatorTest, StateBuildsTheTableAndSkipsMalformedEntries) {
    Json no_name = entry("bad1", 1);
    no_name.erase("name");
    Json short_colour = entry("bad2", 1);
    short_colour["c"] = {1, 1};
    // Of six elements three survive: the string, the entry without a name and the one with a
    // two-number colour are dropped singly, and the rest keep the order of the message.
    host(state_with({entry("h", 1), "garbage", no_name, short_colour, entry("me", 2, ""),
                     entry("c", 3, std::string(AWAY_TEAM_ID))}));
    ASSERT_EQ(match.players.size(), 3u);
    EXPECT_EQ(match.players[0].id, "h");
    EXPECT_EQ(match.players[1].id, "me");
    EXPECT_EQ(match.players[2].id, "c");
    const PlayerRecord& c = *match.players.find("c");
    EXPECT_EQ(c.pos, Vec2(3, 10));
    EXPECT_EQ(c.name, "N-c");
    EXPECT_EQ(c.color, (Color{1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(c.facing, Vec2(0, 1));
    EXPECT_TRUE(c.kick_pressed);
    EXPECT_EQ(c.last_kick_seq, -1);
    EXPECT_EQ(match.team_of("c"), AWAY_TEAM_ID);
    EXPECT_EQ(match.team_of("me"), "");
    // The test has not advanced the interpolation, yet a player new to the table is already shown
    // at its position.
    EXPECT_EQ(proto.snapshots().shown_players().at("c"), Vec2(3, 10));
    // The rest of the message applied.
    EXPECT_EQ(match.score, (Score{1, 0}));
    EXPECT_EQ(match.ball.pos, Vec2(100, 50));
    EXPECT_EQ(proto.snapshots().newest_tick(), 5);
}

TEST_F(ClientReplicatorTest, StateWithoutAnIdRemovesThatPlayer) {
    host(state_with({entry("h", 1), entry("c", 2)}));
    proto.snapshots().update_client_interpolation(match, 1.0 / 60.0);
    ASSERT_TRUE(proto.snapshots().shown_players().contains("c"));
    // Leaving c out has to clear three places: the record, the team assignment and the shown
    // position.
    host(state_with({entry("h", 1)}, 6));
    EXPECT_FALSE(match.players.contains("c"));
    EXPECT_FALSE(match.player_team.contains("c"));
    EXPECT_FALSE(proto.snapshots().shown_players().contains("c"));
}

TEST_F(ClientReplicatorTest, OwnFacingAndKickFollowTheLocalInputNotTheHost) {
    host(state_with({entry("me", 1)}));
    // The reference is read again after two more messages, so the test relies on both updating the
    // record in place instead of rebuilding the table.
    PlayerRecord& me = *match.players.find("me");
    // Both values are the opposite of what the host sends next: its state and its snap say facing
    // (0, 1) with the kick pressed.
    me.facing = {-1, 0};
    me.kick_pressed = false;
    host(state_with({entry("me", 1)}));
    host({{"kind", "snap"}, {"t", 6}, {"b", {0, 0, 0, 0}}, {"p", {{"me", {4, 5, 0, 1, 1}}}}});
    EXPECT_EQ(me.facing, Vec2(-1, 0));
    EXPECT_FALSE(me.kick_pressed);
    EXPECT_EQ(me.pos, Vec2(4, 5)); // the body follows the host
}

TEST_F(ClientReplicatorTest, SnapUpdatesKnownPlayersOnly) {
    host(state_with({entry("c", 1)}));
    // The ball is x, y, vx, vy, and a player is x, y, the two parts of the facing, then the kick
    // flag. Neither ghost nor bad is in the table, and a snap must not add them.
    host({{"kind", "snap"},
          {"t", 6},
          {"b", {7, 8, 9, 10}},
          {"hb", 1},
          {"p", {{"c", {4, 5, -1, 0, 0}}, {"ghost", {1, 1, 1, 0, 1}}, {"bad", {1}}}}});
    EXPECT_EQ(match.players.size(), 1u);
    const PlayerRecord& c = *match.players.find("c");
    EXPECT_EQ(c.pos, Vec2(4, 5));
    EXPECT_EQ(c.facing, Vec2(-1, 0));
    EXPECT_FALSE(c.kick_pressed);
    EXPECT_EQ(match.ball.vel, Vec2(9, 10));
    EXPECT_TRUE(proto.snapshots().entries().back().hb);
    // Two ball numbers instead of four discard the whole snap, so the newest tick stays 6.
    host({{"kind", "snap"}, {"t", 7}, {"b", {7, 8}}, {"p", {}}}); // dropped
    EXPECT_EQ(proto.snapshots().newest_tick(), 6);
}

TEST_F(ClientReplicatorTest, StopTransitionResetsScoreAndTimersWhateverTheStateCarried) {
    host(state_with({entry("c", 1)}));
    hooks.clear();
    // The record at (33, 44) differs from the shown (0, 0) and from the (1, 10) in the state, so
    // the check on the shown position tells that the stop puts the picture on the record.
    match.players.find("c")->pos = {33, 44};
    proto.snapshots().show_player("c", {0, 0});
    Json stop = state_with({entry("c", 1)}, 9);
    stop.erase("ball"); // keeps the record position as it is
    stop["match_stopped"] = true;
    // From here on each value differs from what a stop leaves behind, so one applied after the
    // reset would show, for example as a score of 3:3 or a time of 99.
    stop["score"] = {{"home", 3}, {"away", 3}};
    stop["match_time"] = 99.0;
    stop["match_paused"] = true;
    stop["match_ended"] = true;
    stop["match_end_timer"] = 2.0;
    host(stop);
    EXPECT_TRUE(match.flow.stopped);
    EXPECT_EQ(match.score, (Score{0, 0}));
    EXPECT_EQ(match.flow.time, 0.0);
    EXPECT_EQ(match.flow.end_timer, 0.0);
    EXPECT_FALSE(match.flow.paused);
    EXPECT_FALSE(match.flow.ended);
    EXPECT_EQ(proto.snapshots().shown_players().at("c"), Vec2(33, 44));
    EXPECT_FALSE(match.message().shown());
    // Only the stop: what it cleared raises nothing of its own.
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"match_stopped"});

    hooks.clear();
    host(state_with({entry("c", 1)}, 10)); // running again
    EXPECT_FALSE(match.flow.stopped);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"match_started"});
}

TEST_F(ClientReplicatorTest, MessageAndEventsFollowTheMatchState) {
    host(state_with({entry("me", 1)}));
    Json st = state_with({entry("me", 1)});
    st["celebration"] = true;
    st["scoring_team"] = std::string(AWAY_TEAM_ID);
    host(st);
    const std::string goal = "goal_scored:" + std::string(AWAY_TEAM_ID);
    EXPECT_EQ(match.message(),
              (MatchMessage{"GOAL", match.teams.get_team_primary_color(AWAY_TEAM_ID)}));
    EXPECT_EQ(hooks.count(goal), 1);
    host(st); // still celebrating: no second goal
    EXPECT_EQ(hooks.count(goal), 1);

    // The celebration is still set in this state, so the pause text has to win over the goal text;
    // further down the end text has to win over both.
    st["match_paused"] = true;
    host(st);
    EXPECT_EQ(match.message(), (MatchMessage{PAUSED_TEXT, Color::white()}));
    EXPECT_EQ(hooks.count("pause_changed:on"), 1);

    st["match_ended"] = true;
    // The local player is on the home side, so 5:2 reads as a victory.
    st["score"] = {{"home", 5}, {"away", 2}};
    host(st);
    EXPECT_EQ(match.message().text, "VICTORY");
    EXPECT_TRUE(match.flow.ended);
    EXPECT_EQ(hooks.count("match_ended"), 1);

    hooks.clear();
    // The absent keys end the pause, the celebration and the finished match together. The first
    // two raise a call each, in this order, while leaving the ended state raises none.
    host(state_with({entry("me", 1)}));
    EXPECT_FALSE(match.message().shown());
    EXPECT_FALSE(match.flow.ended);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"pause_changed:off", "celebration_ended"}));
}

TEST_F(ClientReplicatorTest, SettingsFromTheState) {
    host(state_with({entry("c", 1)}, 5));
    ASSERT_FALSE(proto.snapshots().entries().empty());
    Json st = state_with({entry("c", 1)}, 6);
    st["field_size"] = "large";
    st["time_limit"] = 300.0;
    st["goal_limit"] = 9;
    st["self_assign"] = true;
    // Without a ball the state adds no snapshot of its own, so the buffer stays empty after the
    // reset that the new field size causes.
    st.erase("ball");
    host(st);
    EXPECT_EQ(match.settings.field_mode, "large");
    EXPECT_EQ(match.field.width, find_field_mode("large")->width);
    EXPECT_TRUE(proto.snapshots().entries().empty()); // the reset emptied the buffer
    EXPECT_EQ(match.settings.time_limit, 300.0);
    EXPECT_EQ(match.settings.goal_limit, 9);
    EXPECT_EQ(hooks.count("self_assign_changed:on"), 1);

    hooks.clear();
    // An unknown size, a zero time and a negative goal limit are each ignored and the earlier
    // values stay. No ball reset may follow, as the field has not changed.
    st["field_size"] = "huge";
    st["time_limit"] = 0;
    st["goal_limit"] = -2;
    host(st);
    EXPECT_EQ(match.settings.field_mode, "large");
    EXPECT_EQ(match.settings.time_limit, 300.0);
    EXPECT_EQ(match.settings.goal_limit, 9);
    EXPECT_EQ(hooks.count("ball_reset"), 0);
    EXPECT_EQ(hooks.count("self_assign_changed:on"), 0); // unchanged
}

TEST_F(ClientReplicatorTest, PartialBallAndCountdownChanges) {
    host(state_with({entry("c", 1)}, 5));
    hooks.clear();
    // A ball without a position keeps the current one; a missing velocity is zero.
    Json st = state_with({entry("c", 1)}, 6);
    // The ball was at (100, 50) moving at (1, 2): x stays 100, y becomes 70 and the velocity drops
    // to zero.
    st["ball"] = {{"y", 70.0}};
    st["countdown_active"] = true;
    st["countdown_time"] = 4.5;
    st["countdown_type"] = 1;
    host(st);
    EXPECT_EQ(match.ball.pos, Vec2(100, 70));
    EXPECT_EQ(match.ball.vel, Vec2(0, 0));
    EXPECT_TRUE(match.flow.countdown_active);
    EXPECT_EQ(match.flow.countdown_type, CountdownType::KICKOFF);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"countdown_changed:on"});

    host(st); // no change: no event
    EXPECT_EQ(hooks.calls.size(), 1u);

    // The countdown keys absent: over.
    host(state_with({entry("c", 1)}, 7));
    EXPECT_FALSE(match.flow.countdown_active);
    EXPECT_EQ(match.flow.countdown_time, 0.0);
    EXPECT_EQ(match.flow.countdown_type, CountdownType::NONE);
    EXPECT_EQ(hooks.count("countdown_changed:off"), 1);
}

TEST_F(ClientReplicatorTest, ChatLogAndSoundGoToTheirSinks) {
    host({{"kind", "chat"},
          {"sender", "c"},
          {"name", "Ann"},
          {"text", "hi"},
          {"c", {1, 0, 0}},
          {"tc", {0, 0, 1}}});
    host({{"kind", "chat"}});
    host({{"kind", "chat_log"}, {"event", "join"}, {"name", "Bob"}});
    host({{"kind", "sfx"}, {"name", "post"}});
    // A pong must leave no trace in the chats, the logs or the recorded calls.
    host({{"kind", "pong"}, {"seq", 1}});
    ASSERT_EQ(hooks.chats.size(), 2u);
    EXPECT_EQ(hooks.chats[0].name, "Ann");
    EXPECT_EQ(hooks.chats[0].nick_color, (Color{1, 0, 0}));
    EXPECT_EQ(hooks.chats[0].text_color, (Color{0, 0, 1}));
    EXPECT_EQ(hooks.chats[1].name, "Player");
    EXPECT_EQ(hooks.chats[1].nick_color, Color::white());
    EXPECT_FALSE(hooks.chats[1].text_color);
    EXPECT_EQ(hooks.logs, (decltype(hooks.logs){{"join", "Bob"}}));
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"sound_cued:post"});
}

TEST_F(ClientReplicatorTest, OwnPeerLeftDropsTheRecordWithoutANotice) {
    host(state_with({entry("h", 1), entry("c", 2)}));
    hooks.clear();
    // The relay's own message removes the player but logs and sends nothing; a notice here as well
    // would report the same departure twice.
    proto.on_relay_message({{"type", "peer-left"}, {"peerId", "c"}});
    EXPECT_FALSE(match.players.contains("c"));
    EXPECT_TRUE(hooks.logs.empty());
    EXPECT_TRUE(hooks.sent.empty());
    // The one notice comes from the host.
    host({{"kind", "chat_log"}, {"event", "leave"}, {"name", "N-c"}});
    EXPECT_EQ(hooks.logs.size(), 1u);
}

TEST_F(ClientReplicatorTest, HelloGoesToTheKnownHost) {
    proto.client().send_hello();
    ASSERT_EQ(hooks.sent.size(), 1u);
    EXPECT_EQ(hooks.sent[0].peer, "h");
    // The name and label are those of the local identity given to the match in the fixture.
    EXPECT_EQ(hooks.sent[0].payload, Json({{"kind", "hello"}, {"name", "Me"}, {"label", "ME"}}));
    hooks.clear();
    // With no host known there is nobody to address, so the call sends nothing.
    hooks.host.clear();
    proto.client().send_hello();
    EXPECT_TRUE(hooks.sent.empty());
}

} // namespace
} // namespace kw
