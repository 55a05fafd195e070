/*
 * Checks how a join is passed on when a relay answers that the room is on another node.
 * RelayRedirect alone is tested first: join_sent() stores the join, and follow() gives the new URL
 * at most once for it. The later tests run a whole app against scripted nodes: the app joins on
 * `a`, is sent to `b`, and must repeat the join there without telling the screens. They also cover
 * a second redirect, which must end as an error, and a node that cannot be reached.
 */
#include "game/global/relay_redirect.h"
#include "tests/engine/net/reserved_port.h"
#include "tests/game/global/app_state_support.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::Peer;
using test::run_frames;
using test::test_config;
using test::TestServer;

// Builds the answer that follow() acts on; the code and the url decide, as the table below shows
// by varying them.
Json elsewhere(const std::string& url) {
    return Json{{"type", "error"},
                {"code", "room_elsewhere"},
                {"message", "The room is on another relay."},
                {"url", url}};
}

TEST(RelayRedirect, FollowsOnlyARoomElsewhereWithAUsableUrlOncePerJoin) {
    struct Case {
        const char* name;
        Json error;
        const char* link_url;
        bool follows;
    };
    // A link may move from ws to wss but not from wss to ws, so a redirect cannot take an
    // encrypted link down to plain text. The other refusals are a different code and a url that is
    // missing, of another scheme or not a string.
    const Case cases[] = {
        {"ws to ws", elsewhere("ws://node-b:47863"), "ws://node-a:47863", true},
        {"wss to wss", elsewhere("wss://node-b.example.org"), "wss://relay.example.org", true},
        {"ws to wss", elsewhere("wss://node-b.example.org"), "ws://127.0.0.1:1", true},
        {"wss to plain ws", elsewhere("ws://node-b.example.org"), "wss://relay.example.org", false},
        {"other code", Json{{"code", "room_full"}, {"url", "ws://node-b:1"}}, "ws://a:1", false},
        {"no url", Json{{"code", "room_elsewhere"}}, "ws://a:1", false},
        {"not a ws url", elsewhere("http://node-b/"), "ws://a:1", false},
        {"url not a string", Json{{"code", "room_elsewhere"}, {"url", 7}}, "ws://a:1", false},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, because a followed redirect uses up the one allowed for
        // its join.
        RelayRedirect redirect;
        redirect.join_sent(Json{{"type", "join-room"}});
        EXPECT_EQ(redirect.follow(c.error, c.link_url).has_value(), c.follows) << c.name;
    }

    RelayRedirect redirect;
    EXPECT_FALSE(redirect.follow(elsewhere("ws://b:1"), "ws://a:1")) << "no join sent yet";
    redirect.join_sent(Json{{"type", "join-room"}, {"n", 1}});
    EXPECT_EQ(redirect.follow(elsewhere("ws://b:1"), "ws://a:1"), "ws://b:1");
    EXPECT_FALSE(redirect.follow(elsewhere("ws://a:1"), "ws://b:1")) << "the same join again";
    // A new join renews the allowance, so the same move back to `a` that was refused just above is
    // now followed.
    redirect.join_sent(Json{{"type", "join-room"}, {"n", 2}});
    EXPECT_EQ(redirect.follow(elsewhere("ws://a:1"), "ws://b:1"), "ws://a:1");
    EXPECT_EQ(redirect.join()["n"], 2);
}

// Two scripted relay nodes: the join goes to `a`, which sends it on to `b`.
class AppStateRedirect : public testing::Test {
  protected:
    // Members are built in declaration order, so `a` must stay declared before `peer`: its URL
    // goes into the peer's config.
    AppStateRedirect()
        : a(TestServer::Mode::WebSocket, false), b(TestServer::Mode::WebSocket, false),
          peer(test_config(a.url("ws"))) {}

    // Leaves each test with the join already received by `b` and not yet answered there. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        peer.app.connect_to_server();
        ASSERT_TRUE(run_frames({&peer}, [&] { return peer.app.is_link_open(); }));
        peer.app.join_room("k00042", "", Json{{"password", "pw"}});
        ASSERT_TRUE(run_frames({&peer}, [&] { return a.received().size() == 1; }));
        a.send_text(elsewhere(b.url("ws")).dump());
        ASSERT_TRUE(run_frames({&peer}, [&] { return b.received().size() == 1; }));
    }

    TestServer a, b;
    Peer peer;
};

TEST_F(AppStateRedirect, TheLinkMovesToTheNamedNodeAndSendsTheSameJoinOnce) {
    EXPECT_EQ(*parse_json(b.received()[0]), *parse_json(a.received()[0]));
    // Checked apart from the equality above, which would also hold if both joins had lost the
    // password.
    EXPECT_EQ(read_string((*parse_json(b.received()[0]))["payload"]["metadata"], "password", ""),
              "pw");
    b.send_text(R"({"type":"welcome","id":"me-on-b"})");
    b.send_text(R"({"type":"room-joined","hostId":"host","key":"k00042"})");
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.count("room-joined") == 1; }));
    EXPECT_EQ(peer.app.my_id, "me-on-b");
    EXPECT_EQ(peer.app.host_id, "host");
    EXPECT_TRUE(peer.app.joined_room());
    // The move is invisible to the screens: one link opened, none lost, no error.
    EXPECT_EQ(peer.events,
              (std::vector<std::string>{"connected", "message:welcome", "message:room-joined"}));
    // The join reached `b` once, and the app did not connect to `a` again.
    EXPECT_EQ(b.received().size(), 1u);
    EXPECT_EQ(a.connections(), 1);
}

TEST_F(AppStateRedirect, ASecondRedirectOfTheSameJoinIsAnErrorAndNoLoop) {
    b.send_text(elsewhere(a.url("ws")).dump());
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.count("error") == 1; }));
    // Gives a wrongly followed redirect time to connect to `a` before the connections are counted.
    for (int i = 0; i < 20; ++i)
        peer.app.update();
    EXPECT_EQ(a.connections(), 1);
    EXPECT_EQ(b.received().size(), 1u);
    EXPECT_FALSE(peer.app.joined_room());
    // The error ends the join, not the link, which stays open on `b`.
    EXPECT_TRUE(peer.app.is_link_open());

    // The next join is a new one: it goes out on the link it has, and may move once again.
    peer.app.join_room("k00043");
    ASSERT_TRUE(run_frames({&peer}, [&] { return b.received().size() == 2; }));
    EXPECT_EQ(read_string((*parse_json(b.received()[1]))["payload"], "key", ""), "k00043");
}

TEST(AppStateRedirectFailure, ANodeThatCannotBeReachedLosesTheLink) {
    TestServer a(TestServer::Mode::WebSocket, false);
    Peer peer(test_config(a.url("ws")));
    peer.app.connect_to_server();
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.app.is_link_open(); }));
    peer.app.join_room("k00044");
    ASSERT_TRUE(run_frames({&peer}, [&] { return a.received().size() == 1; }));
    const test::ReservedPort closed;
    a.send_text(elsewhere("ws://127.0.0.1:" + std::to_string(closed.port())).dump());
    // The frame that reads the redirect starts the new link; it is connecting until a later
    // frame's poll finds the port closed.
    ASSERT_TRUE(run_frames(
        {&peer}, [&] { return peer.app.link_state() == WebSocketClient::State::Connecting; }));
    // back() needs a non-empty list; "connected" is already in it, since the link opened earlier.
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.events.back() == "disconnected"; }));
    // The redirect itself is not reported as an "error"; the screens see only the loss of the
    // link.
    EXPECT_EQ(peer.events, (std::vector<std::string>{"connected", "disconnected"}));
    EXPECT_FALSE(peer.app.joined_room());
    EXPECT_FALSE(peer.app.link_state() == WebSocketClient::State::Connecting);
}

} // namespace
} // namespace kw
