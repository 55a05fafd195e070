/*
 * Tests how peer messages turn into JSON and back, comparing the outcome with literal values. The
 * input is either one shared host match, passed through the make and encode calls, or hand-written
 * JSON given straight to a decoder. The decoders differ in strictness: a snapshot or an input of
 * the wrong basic shape yields no message at all, while a bad player entry is skipped and the rest
 * of its message is kept. The last test feeds odd values to the decoders and expects defaults
 * instead of exceptions.
 */
#include "game/arena/net/peer_messages.h"

#include "game/arena/match/match.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Sets only team, position and facing; the rest of the record keeps its own defaults. The default
// facing (1, 0) is what player a shows as 1.0, 0.0 in the snapshot test.
PlayerRecord record_on(std::string team, Vec2 pos, Vec2 facing = {1, 0}) {
    PlayerRecord r;
    r.team = std::move(team);
    r.pos = pos;
    r.facing = facing;
    return r;
}

// One home player, one spectator (empty team) and one away player. The ball and both team players
// have values with more than two decimals, so a rounded message and an unrounded one give
// different results.
Match host_match() {
    Match m(LocalIdentity{"h", true, "Host", "HO"});
    // The insertion order h, s, a matters: the state test reads the entries back by index and
    // expects the spectator in the middle.
    m.players.insert("h",
                     record_on(std::string(HOME_TEAM_ID), {100.123, 200.456}, {0.70711, -0.70711}));
    m.players.insert("s", record_on("", {5, 5}));
    m.players.insert("a", record_on(std::string(AWAY_TEAM_ID), {300.005, 10.994}));
    m.players.find("a")->kick_pressed = true;
    // The match holds the team in two places, so player_team is filled from the records to make
    // them agree.
    for (const auto& [id, r] : m.players)
        m.player_team[id] = r.team;
    m.ball.pos = {420.016, 199.994};
    m.ball.vel = {-12.3456, 0.001};
    m.sim_tick = 77;
    m.ball.hard_snap = true;
    return m;
}

TEST(PeerMessages, QRoundsToHundredths) {
    // No input lies on a tie, so the results do not depend on how halves are rounded. -0.126
    // becomes -0.13, which shows rounding to the nearest hundredth; cutting towards zero would
    // give -0.12.
    const std::pair<double, double> cases[] = {
        {1.234, 1.23}, {1.236, 1.24}, {-0.126, -0.13}, {0.004, 0.0}, {12345.678, 12345.68}};
    for (auto [in, out] : cases)
        EXPECT_DOUBLE_EQ(_q(in), out) << in;
}

TEST(PeerMessages, SnapCarriesRoundedValuesAndNoSpectators) {
    const Json j = encode(make_snap_message(host_match()));
    EXPECT_EQ(j["kind"], "snap");
    EXPECT_EQ(j["t"], 77);
    EXPECT_EQ(j["hb"], 1);
    // The order is x, y, then the two velocity parts. -12.3456 becomes -12.35 and 0.001 vanishes
    // into 0.0, so a ball this slow reads as still on that axis.
    EXPECT_EQ(j["b"], Json::parse("[420.02, 199.99, -12.35, 0.0]"));
    ASSERT_TRUE(j["p"].is_object());
    EXPECT_EQ(j["p"].size(), 2u);
    EXPECT_FALSE(j["p"].contains("s"));
    // An entry is x, y, the two facing parts and the kick flag as 0 or 1. Only a has kick_pressed
    // set, hence its trailing 1 below.
    EXPECT_EQ(j["p"]["h"], Json::parse("[100.12, 200.46, 0.71, -0.71, 0]"));
    EXPECT_EQ(j["p"]["a"], Json::parse("[300.01, 10.99, 1.0, 0.0, 1]"));
}

TEST(PeerMessages, SnapOfOnlySpectatorsStillHasAnObjectP) {
    Match m = host_match();
    // Only the records lose their team; player_team still names the old ones. The empty p expected
    // below therefore depends on the snapshot going by the record's team.
    for (auto& [id, r] : m.players)
        r.team.clear();
    const Json j = encode(make_snap_message(m));
    // An empty p must still be an object, because decode_snap refuses a message whose p is missing
    // or of another type, and the ball would be lost with it.
    ASSERT_TRUE(j["p"].is_object());
    EXPECT_TRUE(j["p"].empty());
    EXPECT_EQ(j["b"].size(), 4u);
}

TEST(PeerMessages, SnapDecodeDropsUnusableMessages) {
    // Each text breaks one rule in an otherwise acceptable message. None has a "kind", and neither
    // do the accepted texts in the next test, so the decoder does not ask for it.
    const char* bad[] = {
        R"({"b":[1,2,3,4],"p":{}})",         // no tick
        R"({"t":-1,"b":[1,2,3,4],"p":{}})",  // negative tick
        R"({"t":"5","b":[1,2,3,4],"p":{}})", // tick not a number
        R"({"t":5,"b":[1,2,3],"p":{}})",     // short ball
        R"({"t":5,"b":[1,2,"x",4],"p":{}})", // ball not numbers
        R"({"t":5,"b":{"x":1},"p":{}})",     // ball not an array
        R"({"t":5,"b":[1,2,3,4],"p":[]})",   // p not an object
        R"({"t":5,"b":[1,2,3,4]})",          // no p
    };
    for (const char* text : bad)
        EXPECT_FALSE(decode_snap(Json::parse(text))) << text;
}

TEST(PeerMessages, SnapDecodeSkipsMalformedEntriesAndKeepsTheRest) {
    // Extra trailing elements are ignored, both the 99 in the ball and the 42 in c. An entry with
    // four elements, a string, or a non-number among its five is dropped alone. An hb of 7 counts
    // as set.
    const auto snap = decode_snap(Json::parse(R"({"t":9,"b":[1,2,3,4,99],"hb":7,"p":{
        "a":[1,2,0,1,1], "short":[1,2,3,4], "text":"x", "mixed":[1,"y",3,4,5],
        "c":[5,6,7,8,0,42]}})"));
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->tick, 9);
    EXPECT_EQ(snap->ball, Vec2(1, 2));
    EXPECT_EQ(snap->ball_vel, Vec2(3, 4));
    EXPECT_TRUE(snap->hard);
    ASSERT_EQ(snap->players.size(), 2u);
    EXPECT_EQ(snap->players[0].id, "a");
    EXPECT_EQ(snap->players[0].facing, Vec2(0, 1));
    EXPECT_TRUE(snap->players[0].kick);
    EXPECT_EQ(snap->players[1].id, "c");
    EXPECT_FALSE(snap->players[1].kick);
    // Without hb the flag is off, and an empty p is still a valid snapshot.
    EXPECT_FALSE(decode_snap(Json::parse(R"({"t":1,"b":[0,0,0,0],"p":{}})"))->hard);
}

TEST(PeerMessages, StateCarriesEveryFieldAndReadsBack) {
    Match m = host_match();
    m.players.find("h")->label = "HO";
    m.players.find("h")->color = Color{0.9f, 0.1f, 0.25f};
    m.score = {2, 3};
    m.flow.celebration_active = true;
    m.flow.celebration_timer = 1.5;
    m.flow.scoring_team = std::string(AWAY_TEAM_ID);
    m.flow.time = 61.25;
    m.flow.ended = true;
    m.flow.end_timer = 4.5;
    m.flow.paused = true;
    m.flow.stopped = false;
    m.flow.countdown_active = true;
    m.flow.countdown_time = 2.5;
    m.flow.countdown_type = CountdownType::GOAL;
    m.settings.field_mode = "large";
    m.settings.time_limit = 300;
    m.settings.goal_limit = 7;
    m.settings.self_assign = true;

    // The key list and the size check work together: 19 names plus "kind" make 20. A field added
    // to the message fails the size check until it is listed here too.
    const Json j = encode(make_state_message(m));
    for (const char* key :
         {"players", "tick", "ball", "score", "celebration", "celebration_t", "scoring_team",
          "match_time", "match_ended", "match_end_timer", "match_paused", "match_stopped",
          "countdown_active", "countdown_time", "countdown_type", "field_size", "time_limit",
          "goal_limit", "self_assign"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j.size(), 20u);           // the keys above and "kind"
    EXPECT_EQ(j["ball"]["x"], 420.016); // not rounded
    // Entry 0 is the host, as the first player inserted.
    const Json& host_entry = j["players"][0];
    EXPECT_EQ(host_entry.size(), 10u);
    // Colour channels go out as the shortest decimal of the float.
    EXPECT_NE(dump_json(host_entry["c"]).find("[0.9,0.1,0.25]"), std::string::npos);

    const StateMessage st = decode_state(j);
    ASSERT_EQ(st.players.size(), 3u); // spectators included, in table order
    EXPECT_EQ(st.players[0].id, "h");
    EXPECT_EQ(st.players[1].id, "s");
    EXPECT_EQ(st.players[2].id, "a");
    EXPECT_EQ(st.players[0].label, "HO");
    // Exact equality holds because the shortest decimal of a float converts back to that same
    // float.
    EXPECT_EQ(st.players[0].color, (Color{0.9f, 0.1f, 0.25f}));
    // The state keeps the full 0.70711, where the snapshot of the same match sends 0.71.
    EXPECT_EQ(st.players[0].facing, Vec2(0.70711, -0.70711));
    EXPECT_TRUE(st.players[2].kick_pressed);
    EXPECT_EQ(st.tick, 77);
    ASSERT_TRUE(st.ball);
    EXPECT_EQ(st.ball->x, 420.016);
    EXPECT_EQ(st.ball->vx, -12.3456);
    EXPECT_EQ(st.score, (Score{2, 3}));
    EXPECT_TRUE(st.celebration);
    EXPECT_EQ(st.celebration_t, 1.5);
    EXPECT_EQ(st.scoring_team, std::string(AWAY_TEAM_ID));
    EXPECT_EQ(st.match_time, 61.25);
    EXPECT_TRUE(st.match_ended);
    EXPECT_EQ(st.match_end_timer, 4.5);
    EXPECT_EQ(st.match_paused, true);
    // Compared with a value, because an empty optional is not equal to false. This tells a sent
    // false from an absent field, which stays empty as the next test shows.
    EXPECT_EQ(st.match_stopped, false);
    EXPECT_TRUE(st.countdown_active);
    EXPECT_EQ(st.countdown_time, 2.5);
    EXPECT_EQ(st.countdown_type, CountdownType::GOAL);
    EXPECT_EQ(st.field_size, "large");
    EXPECT_EQ(st.time_limit, 300.0);
    EXPECT_EQ(st.goal_limit, 7);
    EXPECT_EQ(st.self_assign, true);
}

TEST(PeerMessages, StateDecodeSkipsMalformedPlayersAndDefaultsTheRest) {
    // Each entry before the last fails for one reason: not an object, no id, no x, no team, a name
    // that is no string, or a colour with too few or non-numeric channels. The empty team is not
    // the reason, since it marks a spectator.
    const StateMessage st = decode_state(Json::parse(R"({"players":[
        7,
        {"x":1,"y":2,"c":[1,1,1],"team":"","name":"no id"},
        {"id":"nox","y":2,"c":[1,1,1],"team":"","name":"n"},
        {"id":"noteam","x":1,"y":2,"c":[1,1,1],"name":"n"},
        {"id":"badname","x":1,"y":2,"c":[1,1,1],"team":"","name":5},
        {"id":"shortc","x":1,"y":2,"c":[1,1],"team":"","name":"n"},
        {"id":"textc","x":1,"y":2,"c":[1,"1",1],"team":"","name":"n"},
        {"id":"ok","x":1.5,"y":2.5,"c":[0,0.5,1],"team":"t","name":"Okay"}
    ]})"));
    ASSERT_EQ(st.players.size(), 1u);
    const StatePlayer& p = st.players[0];
    EXPECT_EQ(p.id, "ok");
    EXPECT_EQ(p.pos, Vec2(1.5, 2.5));
    EXPECT_EQ(p.label, "");
    EXPECT_FALSE(p.kick_pressed);
    EXPECT_EQ(p.facing, Vec2(1, 0));
    // Everything absent: the keep-current fields stay empty, the rest take their defaults.
    EXPECT_EQ(st.tick, -1);
    EXPECT_FALSE(st.ball);
    EXPECT_FALSE(st.score);
    EXPECT_FALSE(st.match_stopped);
    EXPECT_FALSE(st.match_time);
    EXPECT_FALSE(st.match_ended);
    EXPECT_EQ(st.countdown_type, CountdownType::NONE);
}

TEST(PeerMessages, InputDecodeChecksDirAndDefaultsTheRest) {
    // A missing dir means no movement, but a dir that is present must be an array of exactly two
    // numbers; even null refuses the whole input. Sequence numbers are lenient: 4.9 is cut to 4,
    // and 1e12, too large for an int, gives -1 just like an absent one.
    struct Case {
        const char* text;
        bool accepted;
        Vec2 dir;
        int64_t seq;
        int kick_seq;
    } cases[] = {
        {R"({})", true, {0, 0}, -1, -1},
        {R"({"seq":4,"dir":[0.5,-1],"kick":true,"kick_seq":255})", true, {0.5, -1}, 4, 255},
        {R"({"seq":4.9,"kick_seq":1e12})", true, {0, 0}, 4, -1},
        {R"({"dir":[1]})", false, {}, 0, 0},
        {R"({"dir":[1,2,3]})", false, {}, 0, 0},
        {R"({"dir":[1,"2"]})", false, {}, 0, 0},
        {R"({"dir":"up"})", false, {}, 0, 0},
        {R"({"dir":null})", false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto in = decode_input(Json::parse(c.text));
        ASSERT_EQ(in.has_value(), c.accepted) << c.text;
        if (!in)
            continue;
        EXPECT_EQ(in->dir, c.dir) << c.text;
        EXPECT_EQ(in->seq, c.seq) << c.text;
        EXPECT_EQ(in->kick_seq, c.kick_seq) << c.text;
    }
}

TEST(PeerMessages, SmallKindsRoundTrip) {
    EXPECT_EQ(decode_ping(encode(PingMessage{12})).seq, 12);
    EXPECT_EQ(decode_pong(encode(PongMessage{-1})).seq, -1);
    EXPECT_EQ(decode_sfx(encode(SfxMessage{"post"})).name, "post");
    EXPECT_EQ(decode_team_request(encode(TeamRequestMessage{"x"})).team_id, "x");
    const ChatLogMessage log = decode_chat_log(encode(ChatLogMessage{"leave", "Ann"}));
    EXPECT_EQ(log.event, "leave");
    EXPECT_EQ(log.name, "Ann");
    const HelloMessage hello = decode_hello(encode(HelloMessage{"Ann", "AN"}));
    EXPECT_EQ(hello.name, "Ann");
    EXPECT_EQ(hello.label, "AN");
    // A hello without a name reads back as having none, not as an empty string.
    EXPECT_FALSE(decode_hello(encode(HelloMessage{})).name);

    const Json team_chat = encode(ClientChatMessage{"hi", true, Color{1, 0, 0}, Color{0, 1, 0}});
    EXPECT_EQ(team_chat["team_only"], true);
    EXPECT_EQ(decode_client_chat(team_chat).text_color, (Color{0, 1, 0}));
    // Colours belong to team lines only.
    const Json open_chat = encode(ClientChatMessage{"hi", false, Color{1, 0, 0}, Color{0, 1, 0}});
    // An open line leaves the key out instead of sending false, and drops the colours it was
    // given.
    EXPECT_FALSE(open_chat.contains("team_only"));
    EXPECT_FALSE(open_chat.contains("tc"));

    // The colour has two channels and the text colour is a string, so the first falls back to
    // white and the second to none. Name and text are absent and take their defaults.
    const HostChatMessage chat = decode_host_chat(Json::parse(R"({"c":[1,2],"tc":"red"})"));
    EXPECT_EQ(chat.name, "Player");
    EXPECT_EQ(chat.text, "");
    EXPECT_EQ(chat.nick_color, Color::white());
    EXPECT_FALSE(chat.text_color);
}

TEST(PeerMessages, DecodersTakeAnyJsonWithoutThrowing) {
    // Four values that are not objects, then an object whose known fields have the wrong type or
    // range.
    const Json odd[] = {Json(), Json::array({1, 2}), Json(3.5), Json("snap"),
                        Json::parse(R"({"t":[],"b":null,"p":7,"players":{"a":1},"ball":[1],
                            "score":"3-1","seq":"x","dir":{},"name":[],"c":{},"goal_limit":1e300,
                            "countdown_type":99,"match_stopped":1})")};
    // The checks inside hold for all five values: the first four have no fields to read, and the
    // last has a countdown type of 99 and a goal limit of 1e300, which are treated as not sent.
    for (const Json& j : odd) {
        EXPECT_NO_THROW({
            decode_hello(j);
            decode_input(j);
            decode_team_request(j);
            decode_client_chat(j);
            decode_ping(j);
            decode_host_chat(j);
            decode_chat_log(j);
            decode_sfx(j);
            decode_pong(j);
            decode_snap(j);
            const StateMessage st = decode_state(j);
            EXPECT_EQ(st.countdown_type, CountdownType::NONE);
            EXPECT_FALSE(st.match_stopped); // 1 is not a bool
            EXPECT_FALSE(st.goal_limit);    // out of range
        });
    }
}

} // namespace
} // namespace kw
