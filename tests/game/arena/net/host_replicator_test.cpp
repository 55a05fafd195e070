/*
 * Feeds relay messages into a host's PeerProtocol and checks what they change in the player table
 * and what the host sends in return. Incoming JSON passes through read_relay_message and
 * on_relay_message, as the fixture's helpers build it; outgoing traffic, chat notices and routed
 * chat end up in the recording hooks. Some tests skip the incoming side and call the broadcasts on
 * proto.host() directly. Joining a peer makes the host send as well, so tests that count messages
 * clear the hooks after their setup.
 */
#include "game/arena/net/peer_protocol.h"

#include "game/arena/match/match.h"
#include "game/arena/net/peer_messages.h"
#include "tests/game/arena/net/recording_hooks.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

class HostReplicatorTest : public ::testing::Test {
  protected:
    // Match and protocol both take the hooks while being built, so the hooks are declared before
    // them. The snapshot buffer belongs to the protocol and can be handed over only in the body.
    // The "room-created" message comes first, as it would before any peer joins.
    HostReplicatorTest()
        : match(LocalIdentity{"h", true, "Host", "HO"}, &hooks), proto(match, hooks) {
        hooks.buffer = &proto.snapshots();
        relay({{"type", "room-created"}, {"key", "abc123"}});
    }

    void relay(Json message) { proto.on_relay_message(read_relay_message(std::move(message))); }
    void data(const std::string& sender, Json payload) {
        relay({{"type", "data"}, {"sender", sender}, {"payload", std::move(payload)}});
    }
    // The "peer-joined" message has to go first, because it creates the record that is then
    // changed. The team is written both to the record and to player_team to keep the two in step;
    // an empty team makes the peer a spectator.
    void join(const std::string& id, std::string team = std::string(HOME_TEAM_ID)) {
        relay({{"type", "peer-joined"}, {"peerId", id}});
        match.players.find(id)->team = team;
        match.player_team[id] = team;
    }
    // Dereferences the lookup unchecked, so the id must be in the player table.
    PlayerRecord& rec(const std::string& id) { return *match.players.find(id); }

    test::RecordingHooks hooks;
    Match match;
    PeerProtocol proto;
};

// Each step sets the last accepted number, sends one input and checks whether it was taken. A
// number is accepted when it is higher than the last one, when it is missing, or when it lies 1000
// or more below: 1500 - 500 = 1000 passes as a restart, while 1500 - 501 = 999 is dropped as late.
TEST_F(HostReplicatorTest, InputStalenessWindow) {
    join("c");
    struct Step {
        Json seq; // null: no "seq"
        int64_t last_before;
        bool accepted;
        // An input without a number sets this back to -1, so the next numbered one is accepted
        // even if it is 0, as the step after it shows.
        int64_t last_after;
    } steps[] = {
        {10, -1, true, 10},
        {5, 10, false, 10},  // older than the last accepted
        {10, 10, false, 10}, // a repeat
        {11, 10, true, 11},
        {nullptr, 11, true, -1}, // no seq: always taken
        {0, -1, true, 0},
        {500, 1500, true, 500}, // 1000 below: the client restarted its count
        {501, 1500, false, 1500},
    };
    double x = 0.0;
    for (const Step& s : steps) {
        // Number and direction are set afresh, so no step depends on the one before it.
        rec("c").last_input_seq = s.last_before;
        rec("c").input = {};
        // A different direction for each step, 0.1 up to 0.8, tells a newly stored input from the
        // zero one and stays below unit length.
        x += 0.1;
        Json input = {{"kind", "input"}, {"dir", {x, 0.0}}};
        if (!s.seq.is_null())
            input["seq"] = s.seq;
        data("c", input);
        EXPECT_EQ(rec("c").input, s.accepted ? Vec2(x, 0) : Vec2()) << s.seq;
        EXPECT_EQ(rec("c").last_input_seq, s.last_after) << s.seq;
    }
}

TEST_F(HostReplicatorTest, InputSetsDirectionAndKickState) {
    join("c");
    data("c",
         {{"kind", "input"}, {"seq", 1}, {"dir", {0.0, -1.0}}, {"kick", true}, {"kick_seq", 3}});
    EXPECT_EQ(rec("c").input, Vec2(0, -1));
    EXPECT_TRUE(rec("c").kick_pressed);
    EXPECT_TRUE(rec("c").kick_armed);
    EXPECT_EQ(rec("c").last_kick_seq, 3);

    // A malformed "dir" drops the whole message, "seq" included.
    data("c", {{"kind", "input"}, {"seq", 2}, {"dir", {1.0}}, {"kick", false}});
    // Number 2 was not recorded, so a correct message with the same number could still be
    // accepted.
    EXPECT_EQ(rec("c").last_input_seq, 1);
    EXPECT_TRUE(rec("c").kick_armed);

    // No "dir" is [0, 0]; "kick" false disarms.
    data("c", {{"kind", "input"}, {"seq", 3}});
    EXPECT_EQ(rec("c").input, Vec2());
    EXPECT_FALSE(rec("c").kick_pressed);
    EXPECT_FALSE(rec("c").kick_armed);

    // A spectator's input leaves neither a direction nor an armed kick behind.
    join("s", "");
    data("s",
         {{"kind", "input"}, {"seq", 1}, {"dir", {1.0, 0.0}}, {"kick", true}, {"kick_seq", 1}});
    EXPECT_EQ(rec("s").input, Vec2());
    EXPECT_FALSE(rec("s").kick_armed);
}

TEST_F(HostReplicatorTest, HelloOnlyFromAJoinedPeer) {
    // Without a "peer-joined" first, a hello creates no record and gets no answer.
    data("c", {{"kind", "hello"}, {"name", "Ann"}, {"label", "AN"}});
    EXPECT_FALSE(match.players.contains("c"));
    EXPECT_TRUE(hooks.sent.empty());
    EXPECT_TRUE(hooks.logs.empty());

    relay({{"type", "peer-joined"}, {"peerId", "c"}});
    const std::string default_name = rec("c").name;
    EXPECT_EQ(default_name, "Player c");
    // The join alone already brings the newcomer a full state, before any hello has arrived.
    ASSERT_EQ(hooks.sent_of("state").size(), 1u);
    EXPECT_EQ(hooks.sent[0].peer, "c");

    hooks.clear();
    data("c", {{"kind", "hello"}, {"name", "Ann"}, {"label", "AN"}});
    EXPECT_EQ(rec("c").name, "Ann");
    EXPECT_EQ(rec("c").label, "AN");
    // With a single client there is one message of each sort: the state with the new name first,
    // then the join notice. The host's own log gets the same notice without the relay.
    ASSERT_EQ(hooks.sent.size(), 2u);
    EXPECT_EQ(hooks.sent[0].kind(), "state");
    EXPECT_EQ(hooks.sent[1].payload,
              Json({{"kind", "chat_log"}, {"event", "join"}, {"name", "Ann"}}));
    EXPECT_EQ(hooks.logs, (decltype(hooks.logs){{"join", "Ann"}}));

    // A repeated hello that only brings a label is announced the same way.
    hooks.clear();
    // A name that is not text leaves the old name in place, while the label in the same message
    // still counts.
    data("c", {{"kind", "hello"}, {"label", "XY"}, {"name", 42}});
    EXPECT_EQ(rec("c").name, "Ann");
    EXPECT_EQ(rec("c").label, "XY");
    EXPECT_EQ(hooks.sent_of("state").size(), 1u);
    EXPECT_EQ(hooks.logs.size(), 1u);

    // An empty name is announced as "Player", never as " joined".
    hooks.clear();
    data("c", {{"kind", "hello"}, {"name", ""}});
    EXPECT_EQ(hooks.logs, (decltype(hooks.logs){{"join", "Player"}}));
    EXPECT_EQ(hooks.sent_of("chat_log").at(0).payload["name"], "Player");

    // A hello's name and label are made one line and cut to 24 and 2 characters.
    data("c",
         {{"kind", "hello"}, {"name", "Ann\nof " + std::string(10000, 'x')}, {"label", "ABC"}});
    // The line break becomes a space, so "Ann of " takes 7 of the 24 characters and 17 are left
    // for the x's.
    EXPECT_EQ(rec("c").name, "Ann of " + std::string(17, 'x'));
    EXPECT_EQ(rec("c").label, "AB");
}

// The sender needs no record in the player table. The pong repeats the ping's number, or carries
// -1 when there was none.
TEST_F(HostReplicatorTest, PingIsAnsweredForAnySender) {
    data("stranger", {{"kind", "ping"}, {"seq", 7}});
    data("stranger", {{"kind", "ping"}});
    ASSERT_EQ(hooks.sent.size(), 2u);
    EXPECT_EQ(hooks.sent[0].peer, "stranger");
    EXPECT_EQ(hooks.sent[0].payload, Json({{"kind", "pong"}, {"seq", 7}}));
    EXPECT_EQ(hooks.sent[1].payload["seq"], -1);
}

TEST_F(HostReplicatorTest, TeamRequestOnlyWhileSelfAssignIsOn) {
    join("c", "");
    // Self-assignment is still off here, so the request leaves the spectator where it was.
    data("c", {{"kind", "team_request"}, {"team_id", std::string(AWAY_TEAM_ID)}});
    EXPECT_EQ(rec("c").team, "");
    match.settings.self_assign = true;
    data("c", {{"kind", "team_request"}, {"team_id", std::string(AWAY_TEAM_ID)}});
    EXPECT_EQ(rec("c").team, AWAY_TEAM_ID);
    // The match's own lookup has to agree with the record after a change of team.
    EXPECT_EQ(match.team_of("c"), AWAY_TEAM_ID);

    // Only the two sides and the grandstand: another id is ignored, not taken as a side.
    for (const char* bogus : {"red", "gb0hZ6 ", "GB0HZ6"}) {
        data("c", {{"kind", "team_request"}, {"team_id", bogus}});
        EXPECT_EQ(rec("c").team, AWAY_TEAM_ID) << bogus;
    }
    // An empty id is a valid request: it sends the player back to the grandstand.
    data("c", {{"kind", "team_request"}, {"team_id", ""}});
    EXPECT_EQ(rec("c").team, "");
}

// Spaces and tabs are trimmed before the length is checked, and the limit of 128 counts
// characters. Two spaces on either side of 128 letters make 132 characters and still pass; 129
// letters fail.
TEST_F(HostReplicatorTest, ChatIsTrimmedCheckedAndRoutedOnce) {
    join("c");
    // One character in two bytes of UTF-8, which tells a limit in characters from one in bytes.
    const std::string e_acute = "\xC3\xA9";
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        std::string text;
        bool routed;
        std::string expected;
    } cases[] = {
        {"  hello \t", true, "hello"},
        {repeat("a", 128), true, repeat("a", 128)},
        {"  " + repeat("a", 128) + "  ", true, repeat("a", 128)},
        {repeat("a", 129), false, ""},
        {repeat(e_acute, 128), true, repeat(e_acute, 128)}, // 256 bytes, 128 characters
        {repeat(e_acute, 129), false, ""},
        {"    ", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        hooks.routed.clear();
        data("c", {{"kind", "chat"}, {"text", c.text}});
        ASSERT_EQ(hooks.routed.size(), c.routed ? 1u : 0u) << c.text;
        if (c.routed) {
            EXPECT_EQ(hooks.routed[0].text, c.expected);
        }
    }

    hooks.routed.clear();
    // With an empty name in the record, the routed message has to fall back to "Player".
    rec("c").name.clear();
    data("c", {{"kind", "chat"},
               {"text", "gg"},
               {"team_only", true},
               {"c", {1, 0, 0}},
               {"tc", {0.0, 1.0, 0.5}}});
    ASSERT_EQ(hooks.routed.size(), 1u);
    EXPECT_EQ(hooks.routed[0].sender, "c");
    EXPECT_EQ(hooks.routed[0].name, "Player");
    EXPECT_TRUE(hooks.routed[0].team_only);
    EXPECT_EQ(hooks.routed[0].text_color, (Color{0.0f, 1.0f, 0.5f}));

    hooks.routed.clear();
    data("stranger", {{"kind", "chat"}, {"text", "hi"}});
    // A text colour with two numbers instead of three costs only the colour: the message is still
    // routed. The stranger's line before it is dropped, so one message remains.
    data("c", {{"kind", "chat"}, {"text", "hi"}, {"tc", {1, 1}}});
    ASSERT_EQ(hooks.routed.size(), 1u);
    EXPECT_FALSE(hooks.routed[0].text_color);
}

// Others are reached one by one in the order they joined, c2 before c1, so the order is not
// alphabetical. The host never sends to itself.
TEST_F(HostReplicatorTest, SnapAndStateGoToTheOthersInTableOrder) {
    // Only the host: nothing goes out.
    proto.host().broadcast_snap();
    proto.host().broadcast_state();
    EXPECT_TRUE(hooks.sent.empty());

    join("c2", "");
    join("c1", "");
    hooks.clear();
    // Every record a spectator (the host's own too): still a snap, with an empty "p".
    proto.host().broadcast_snap();
    ASSERT_EQ(hooks.sent.size(), 2u);
    EXPECT_EQ(hooks.sent[0].peer, "c2");
    EXPECT_EQ(hooks.sent[1].peer, "c1");
    EXPECT_TRUE(hooks.sent[0].payload["p"].empty());
    EXPECT_EQ(hooks.sent[0].payload, hooks.sent[1].payload);

    // Only the record's team changes, and that is enough to bring the player into the snapshot's
    // "p".
    rec("c1").team = std::string(AWAY_TEAM_ID);
    hooks.clear();
    proto.host().broadcast_snap();
    EXPECT_EQ(hooks.sent[0].payload["p"].size(), 1u);
    EXPECT_TRUE(hooks.sent[0].payload["p"].contains("c1"));

    hooks.clear();
    proto.host().broadcast_state();
    proto.host().broadcast_sfx("kick");
    // Two receivers for the state and two for the sound make four, so index 2 is the first sound
    // message. The state lists the host too, and lists it first.
    ASSERT_EQ(hooks.sent.size(), 4u);
    EXPECT_EQ(hooks.sent[0].payload["players"].size(), 3u);
    EXPECT_EQ(hooks.sent[0].payload["players"][0]["id"], "h");
    EXPECT_EQ(hooks.sent[2].payload, Json({{"kind", "sfx"}, {"name", "kick"}}));
    for (const test::Sent& s : hooks.sent)
        EXPECT_NE(s.peer, "h");
}

// With fan-out a broadcast becomes one message carrying a list of receivers, but only from two
// others upwards. Four broadcasts to three clients then cost 4 messages instead of 12.
TEST_F(HostReplicatorTest, ARelayThatFansOutGetsOneMessageForSeveralOthers) {
    hooks.fans_out = true;
    join("c1");
    hooks.clear();
    // One other: the plain form, whatever the relay offers.
    proto.host().broadcast_snap();
    ASSERT_EQ(hooks.sent.size(), 1u);
    EXPECT_EQ(hooks.sent[0].peer, "c1");

    join("c3");
    join("c2");
    hooks.clear();
    proto.host().broadcast_snap();
    proto.host().broadcast_state();
    proto.host().broadcast_sfx("post");
    proto.host().broadcast_chat_log("join", "Cleo");
    ASSERT_EQ(hooks.sent.size(), 4u);
    const std::vector<std::string> others{"c1", "c3", "c2"}; // table order
    for (const test::Sent& s : hooks.sent) {
        // A group send is recorded with its list in "peers" and leaves the single "peer" empty.
        EXPECT_EQ(s.peer, "");
        EXPECT_EQ(s.peers, others) << s.kind();
    }
    EXPECT_EQ(hooks.sent[0].kind(), "snap");
    EXPECT_EQ(hooks.sent[1].payload["players"].size(), 4u);
}

// The notice carries the name from the leaver's record, so the name has to be read before the
// record goes. Record and team entry both disappear, and the one client left gets the notice but
// no full state.
TEST_F(HostReplicatorTest, PeerLeftGivesOneNoticeAndTellsTheOthers) {
    join("c1");
    join("c2");
    rec("c1").name = "Ann";
    hooks.clear();
    relay({{"type", "peer-left"}, {"peerId", "c1"}});
    EXPECT_FALSE(match.players.contains("c1"));
    EXPECT_FALSE(match.player_team.contains("c1"));
    EXPECT_EQ(hooks.logs, (decltype(hooks.logs){{"leave", "Ann"}}));
    ASSERT_EQ(hooks.sent.size(), 1u);
    EXPECT_EQ(hooks.sent[0].peer, "c2");
    EXPECT_EQ(hooks.sent[0].payload,
              Json({{"kind", "chat_log"}, {"event", "leave"}, {"name", "Ann"}}));

    hooks.clear();
    // A second "peer-left" for the same id finds no record, and one without an id names nobody;
    // neither may produce a notice.
    relay({{"type", "peer-left"}, {"peerId", "c1"}});
    relay({{"type", "peer-left"}});
    EXPECT_TRUE(hooks.logs.empty());
    EXPECT_TRUE(hooks.sent.empty());
}

// Each message breaks a different expectation, from a missing payload to a missing sender. None
// may throw, cause a send or rename the player.
TEST_F(HostReplicatorTest, MalformedDataIsIgnored) {
    join("c");
    hooks.clear();
    const Json junk[] = {
        {{"type", "data"}, {"sender", "c"}},                                  // no payload
        {{"type", "data"}, {"sender", "c"}, {"payload", "hello"}},            // not an object
        {{"type", "data"}, {"sender", "c"}, {"payload", {{"kind", 5}}}},      // kind not text
        {{"type", "data"}, {"sender", "c"}, {"payload", {{"kind", "snap"}}}}, // not for the host
        {{"type", "data"}, {"payload", {{"kind", "hello"}, {"name", "X"}}}},  // no sender
    };
    for (const Json& m : junk)
        EXPECT_NO_THROW(relay(m));
    EXPECT_TRUE(hooks.sent.empty());
    EXPECT_NE(rec("c").name, "X");
}

} // namespace
} // namespace kw
