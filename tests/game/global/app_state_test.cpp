/*
 * Tests AppState against a real relay on loopback, against a scripted server that sends chosen
 * frames and records what it receives, and with no link at all. A typical test calls an action on
 * a Peer, runs frames until an event or message count shows that the answer came, and then checks
 * the fields the answer should have changed. The order of the recorded events matters as much as
 * their presence, since handlers rely on it. The last tests cover the choice of relay URL, the
 * reason given for a failed link, and two AppStates sharing one settings file.
 */
#include "engine/core/log.h"
#include "game/global/app_state.h"
#include "game/global/local_relay_process.h"
#include "relay/embedded_relay.h"
#include "tests/engine/net/reserved_port.h"
#include "tests/game/global/app_state_support.h"

#include <gtest/gtest.h>

#include <iterator>

#include <chrono>

#include <thread>

#include <fstream>

#include <algorithm>
#include <set>

namespace kw {
namespace {

using test::Peer;
using test::run_frames;
using test::test_config;
using test::TestServer;

std::string relay_url(const relay::EmbeddedRelay& r) {
    return "ws://127.0.0.1:" + std::to_string(r.port());
}

// The id comes with the server's welcome message, so this turns true later than the link opening
// does.
bool welcomed(const Peer& p) {
    return !p.app.my_id.empty();
}

// Gives the position of the first match, or -1. The result is signed so that callers can test it
// with >= 0 and step to the event right after it.
long index_of(const std::vector<std::string>& events, const std::string& e) {
    auto it = std::find(events.begin(), events.end(), e);
    return it == events.end() ? -1 : static_cast<long>(it - events.begin());
}

class AppStateRelay : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // Port 0 lets the system pick a free port; relay_url reads the real number back from the
        // running relay.
        _relay = relay::EmbeddedRelay::start(0, &error);
        ASSERT_TRUE(_relay) << error;
        a = std::make_unique<Peer>(test_config(relay_url(*_relay)));
        b = std::make_unique<Peer>(test_config(relay_url(*_relay)));
        a->app.connect_to_server();
        b->app.connect_to_server();
        // Both ids must be known before a test body starts, because the tests address messages by
        // my_id.
        ASSERT_TRUE(run_frames({a.get(), b.get()}, [&] { return welcomed(*a) && welcomed(*b); }));
    }

    // a creates a room, b joins it.
    void meet(const Json& create_metadata = Json::object()) {
        // The empty key makes join_room generate one. Only a needs frames until b joins, and b can
        // read the key from a's room_id.
        a->app.join_room("", "Cup #1", create_metadata);
        ASSERT_TRUE(run_frames({a.get()}, [&] { return a->count("room-created") == 1; }));
        b->app.join_room(a->app.room_id);
        ASSERT_TRUE(run_frames({a.get(), b.get()}, [&] {
            return b->count("room-joined") == 1 && a->count("peer-joined") == 1;
        }));
    }

    // Members are destroyed in reverse order, so both peers go before the relay they are connected
    // to.
    std::unique_ptr<relay::EmbeddedRelay> _relay;
    std::unique_ptr<Peer> a, b;
};

TEST_F(AppStateRelay, CreateJoinAndDataBothWays) {
    EXPECT_EQ(a->events.front(), "connected");
    // Index 1 means the welcome is the first message and comes directly after the connected
    // signal, with nothing recorded in between.
    EXPECT_EQ(index_of(a->events, "message:welcome"), 1);
    EXPECT_NE(a->app.my_id, b->app.my_id);

    meet();
    EXPECT_TRUE(a->app.is_host);
    EXPECT_EQ(a->app.host_id, a->app.my_id);
    EXPECT_EQ(a->app.room_id.size(), 6u);
    // The name goes out escaped, and the reply's metadata brings the escaped form back.
    EXPECT_EQ(a->app.room_name, "Cup %231");
    EXPECT_EQ(a->app.room_metadata["name"], "Cup %231");

    EXPECT_FALSE(b->app.is_host);
    EXPECT_EQ(b->app.host_id, a->app.my_id);
    EXPECT_EQ(b->app.room_id, a->app.room_id);
    EXPECT_EQ(b->app.room_name, "Cup %231");
    EXPECT_EQ(read_string(*a->last("peer-joined"), "peerId", ""), b->app.my_id);

    a->app.send_to(b->app.my_id, Json{{"kind", "snap"}, {"tick", 1}});
    a->app.send_to(b->app.my_id, Json{{"kind", "snap"}, {"tick", 2}});
    b->app.send_to(a->app.my_id, Json{{"kind", "input"}});
    // Waiting for exact counts makes the checks below definite: with both snaps received in order,
    // the last data message at b is tick 2.
    ASSERT_TRUE(run_frames({a.get(), b.get()},
                           [&] { return b->count("data") == 2 && a->count("data") == 1; }));
    const Json* to_b = b->last("data");
    EXPECT_EQ(read_string(*to_b, "sender", ""), a->app.my_id);
    EXPECT_EQ((*to_b)["payload"]["tick"], 2);
    EXPECT_EQ(read_string(*a->last("data"), "sender", ""), b->app.my_id);
    EXPECT_EQ((*a->last("data"))["payload"]["kind"], "input");
}

TEST_F(AppStateRelay, QueuedDataFollowsTheJoinAConnectedHandlerSends) {
    b->app.join_room("", "Home");
    ASSERT_TRUE(run_frames({b.get()}, [&] { return b->count("room-created") == 1; }));
    // The relay drops data from a peer outside the room, so b only gets it when the
    // handler's join went out ahead of the queued message.
    Peer late(test_config(relay_url(*_relay)));
    // There is no link yet, so this message waits in the outbox until connect_to_server has opened
    // one.
    late.app.send_to(b->app.my_id, Json{{"kind", "queued"}});
    // This handler runs while connected is being signalled, which is before the outbox is flushed.
    // If the flush came first, the relay would see data from a peer outside the room and b would
    // never count one.
    auto on_open = late.app.connected.connect([&] { late.app.join_room(b->app.room_id); });
    late.app.connect_to_server();
    ASSERT_TRUE(run_frames({&late, b.get()}, [&] { return b->count("data") == 1; }));
    EXPECT_EQ((*b->last("data"))["payload"]["kind"], "queued");
    EXPECT_EQ(read_string(*b->last("data"), "sender", ""), late.app.my_id);
}

TEST_F(AppStateRelay, HostLeavingNotifiesBeforeTheMessage) {
    meet();
    a->app.leave_room();
    EXPECT_TRUE(a->app.room_id.empty());
    EXPECT_TRUE(a->app.is_host); // only inbound messages change it
    ASSERT_TRUE(run_frames({a.get(), b.get()}, [&] { return b->count("host-disconnected") == 1; }));
    const long notified = index_of(b->events, "host_disconnected");
    ASSERT_GE(notified, 0);
    // Both events come from the same inbound frame: the signal is at position n and the raw
    // message at n + 1. A message handler therefore runs after the host_disconnected handlers.
    EXPECT_EQ(b->events[notified + 1], "message:host-disconnected");
    EXPECT_FALSE(b->app.is_host);
    EXPECT_EQ(b->app.host_id, "");
}

TEST_F(AppStateRelay, RefusedJoinLetsTheNextJoinGoOut) {
    a->app.join_room("", "Locked", Json{{"password", "secret"}});
    ASSERT_TRUE(run_frames({a.get()}, [&] { return a->count("room-created") == 1; }));
    b->app.join_room(a->app.room_id, "", Json{{"password", "wrong"}});
    ASSERT_TRUE(run_frames({a.get(), b.get()}, [&] { return b->count("error") == 1; }));
    // The error answers a join still waiting for its reply, so the recorded join is dropped. If it
    // stayed, the join_room below would send nothing, as a second join is ignored while one is
    // recorded.
    EXPECT_FALSE(b->app.joined_room());

    b->app.join_room(a->app.room_id, "", Json{{"password", "secret"}});
    ASSERT_TRUE(run_frames({a.get(), b.get()}, [&] { return b->count("room-joined") == 1; }));
    EXPECT_EQ(b->app.host_id, a->app.my_id);
    EXPECT_TRUE(b->app.joined_room());
}

TEST_F(AppStateRelay, LosingTheRelayGivesDisconnectedOnceAndForgetsTheJoin) {
    meet();
    _relay->stop();
    ASSERT_TRUE(run_frames({a.get(), b.get()}, [&] {
        // Each peer has to notice the loss in its own update(), so the wait covers both before any
        // state is checked.
        return index_of(a->events, "disconnected") >= 0 && index_of(b->events, "disconnected") >= 0;
    }));
    EXPECT_FALSE(a->app.joined_room());
    EXPECT_FALSE(a->app.is_link_open());
    // The link stays closed during these extra frames, so a signal raised on every closed frame,
    // rather than on the change, would push the count above 1.
    for (int i = 0; i < 20; ++i)
        a->app.update();
    EXPECT_EQ(std::count(a->events.begin(), a->events.end(), "disconnected"), 1);
    // Sends now wait for the next link.
    a->app.send_to("x", Json::object());
    EXPECT_EQ(a->app.outbox_size(), 1u);
}

TEST(AppStateEmbeddedRelay, FirstCopyStartsTheRelayAndTheSecondUsesIt) {
    uint16_t port;
    {
        // The probe takes a free port and releases it at the end of the block. A fixed number is
        // needed because both copies must be configured with the same port before either has
        // started a relay.
        TestServer probe(TestServer::Mode::Silent, false);
        port = probe.port();
    }
    auto config = [&] {
        // An empty server URL selects the local relay, so SERVER_URL is built from
        // embedded_relay_port, as the first check shows.
        AppStateConfig c = test_config("");
        c.embedded_relay_port = port;
        return c;
    };
    Peer first(config()), second(config());
    EXPECT_EQ(first.app.SERVER_URL, "ws://127.0.0.1:" + std::to_string(port));
    first.app.connect_to_server();
    second.app.connect_to_server();
    ASSERT_TRUE(run_frames({&first, &second}, [&] { return welcomed(first) && welcomed(second); }));
    // One call serves both roles: the first peer to name a key gets room-created and becomes host,
    // the next one with the same key gets room-joined.
    first.app.join_room("abc123");
    ASSERT_TRUE(run_frames({&first}, [&] { return first.count("room-created") == 1; }));
    second.app.join_room("abc123");
    ASSERT_TRUE(run_frames({&first, &second}, [&] { return second.count("room-joined") == 1; }));
    EXPECT_EQ(second.app.host_id, first.app.my_id);
}

// The first copy starts kickwire-relay as a process of its own: when that copy quits, a copy
// in another room keeps its link and its room; once nobody is connected the relay goes.
TEST(AppStateEmbeddedRelay, AsItsOwnProcessTheRelayOutlivesTheCopyThatStartedIt) {
    uint16_t port;
    {
        TestServer probe(TestServer::Mode::Silent, false);
        port = probe.port();
    }
    const std::filesystem::path log_file =
        std::filesystem::path(test::temp_settings_path()).parent_path() / "relay.log";
    auto config = [&] {
        AppStateConfig c = test_config("");
        c.embedded_relay_port = port;
        // The last value is the idle time in seconds after which the relay process stops; it is
        // the 1 in the log line expected at the end.
        c.local_relay = {KW_RELAY_BIN, log_file, 1.0};
        return c;
    };
    auto first = std::make_unique<Peer>(config());
    auto second = std::make_unique<Peer>(config());
    first->app.connect_to_server();
    // The first copy is welcomed before the second one connects, so the relay is already running
    // by then and belongs to the first copy.
    ASSERT_TRUE(run_frames({first.get()}, [&] { return welcomed(*first); }));
    second->app.connect_to_server();
    ASSERT_TRUE(run_frames({second.get()}, [&] { return welcomed(*second); }));
    // Separate rooms keep the first copy's exit from touching the second copy's room, so the
    // listing below can tell the two apart.
    first->app.join_room("aaaaaa");
    second->app.join_room("bbbbbb");
    ASSERT_TRUE(run_frames({first.get(), second.get()}, [&] {
        return first->count("room-created") == 1 && second->count("room-created") == 1;
    }));

    first.reset(); // the copy that started the relay quits
    // The other copy is still in its room on the same relay: a third copy sees it listed.
    auto third = std::make_unique<Peer>(config());
    third->app.connect_to_server();
    ASSERT_TRUE(run_frames({second.get(), third.get()}, [&] { return welcomed(*third); }));
    // The request is sent as a raw message. It names the same project and version that join_room
    // puts into its payload, so it asks for the rooms these copies opened.
    third->app.send(
        Json{{"type", "list-rooms"},
             {"payload", {{"project", AppState::PROJECT}, {"instance", third->app.VERSION}}}});
    ASSERT_TRUE(
        run_frames({second.get(), third.get()}, [&] { return third->count("rooms-list") == 1; }));
    const Json rooms = read_array(*third->last("rooms-list"), "rooms");
    // One entry is expected: room aaaaaa went with its only member, while bbbbbb still has the
    // second copy in it.
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(read_string(rooms[0], "key", ""), "bbbbbb");
    EXPECT_EQ(second->count("disconnected"), 0);

    // With nobody connected, the relay stops by itself after its idle second.
    second.reset();
    third.reset();
    // No peer is left to run frames for, and the relay is a separate process, so the test polls
    // the port in real time. Ten seconds leave ample room for the one idle second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (loopback_port_accepts(port) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(loopback_port_accepts(port));
    std::ifstream log(log_file);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // A closed port alone could also mean that the process crashed; the log line shows that it
    // stopped because it was idle.
    EXPECT_NE(text.find("No connections for 1 s: stopping"), std::string::npos) << text;
}

TEST(AppStateTls, WorksOverWssWithTheCertificateChecked) {
    relay::RelayConfig rc;
    rc.port = 0;
    rc.threads = 1;
    // With a certificate and key the relay speaks TLS. test_config makes the client trust the test
    // CA, so being welcomed shows that the certificate passed the check; an untrusted one ends in
    // a failed link, as the link failure test shows.
    rc.tls_cert = test::TestCertificates::get().cert_file;
    rc.tls_key = test::TestCertificates::get().key_file;
    std::string error;
    auto relay = relay::EmbeddedRelay::start(rc, &error);
    ASSERT_TRUE(relay) << error;
    Peer p(test_config("wss://127.0.0.1:" + std::to_string(relay->port()) + "/"));
    p.app.connect_to_server();
    ASSERT_TRUE(run_frames({&p}, [&] { return welcomed(p); }));
}

// --- against a scripted server: exact frames in, recorded frames out ---

class AppStateScripted : public testing::Test {
  protected:
    // The peer's config needs the server's URL, so server must stay declared before peer: members
    // are initialized in declaration order, not in the order of this list.
    AppStateScripted()
        : server(TestServer::Mode::WebSocket, false), peer(test_config(server.url("ws"))) {}

    void open() {
        peer.app.connect_to_server();
        ASSERT_TRUE(run_frames({&peer}, [&] { return peer.app.is_link_open(); }));
    }
    // Parses the recorded frames in arrival order. Each result is dereferenced directly, so this
    // is meant for frames that are valid JSON.
    std::vector<Json> sent() const {
        std::vector<Json> out;
        for (const auto& text : server.received())
            out.push_back(*parse_json(text));
        return out;
    }
    // Succeeds as soon as at least n frames have arrived. A test that must rule out further frames
    // has to run more updates and then check the exact count.
    bool wait_sent(size_t n) {
        return run_frames({&peer}, [&] { return server.received().size() >= n; });
    }

    TestServer server;
    Peer peer;
};

TEST_F(AppStateScripted, QueuedMessagesGoOutAfterWhatConnectedHandlersSend) {
    AppState& app = peer.app;
    app.send(Json{{"type", "list-rooms"}, {"payload", {{"project", AppState::PROJECT}}}});
    app.join_room("k00001", "Before");
    // Without a link both calls only queue: one entry for the list request and one for the join.
    EXPECT_EQ(app.outbox_size(), 2u);
    auto on_open = app.connected.connect([&] { app.send_to("peer", Json{{"kind", "hello"}}); });
    open();
    ASSERT_TRUE(wait_sent(3));
    const auto out = sent();
    // The handler's data message was created last but goes out first, because connected is
    // signalled before the queue is flushed. The two queued messages follow in the order of their
    // calls.
    EXPECT_EQ(out[0]["type"], "data");
    EXPECT_EQ(out[0]["target"], "peer");
    EXPECT_EQ(out[1]["type"], "list-rooms");
    EXPECT_EQ(out[2]["type"], "join-room");
    EXPECT_EQ(out[2]["payload"], (Json{{"project", "kw-63"},
                                       {"instance", app.VERSION},
                                       {"key", "k00001"},
                                       {"metadata", {{"name", "Before"}}}}));
    EXPECT_EQ(app.outbox_size(), 0u);
}

TEST_F(AppStateScripted, LeaveRoomSendsOnlyWithARecordedJoin) {
    open();
    AppState& app = peer.app;
    // The fields are filled by hand, without a join. leave_room still clears them but has no
    // recorded join to leave, so it sends nothing.
    app.room_id = "stale";
    app.room_name = "Stale";
    app.room_metadata = Json{{"a", 1}};
    app.leave_room();
    EXPECT_EQ(app.room_id, "");
    EXPECT_EQ(app.room_name, "");
    EXPECT_TRUE(app.room_metadata.empty());

    // The name argument wins over "name" in the metadata, and its # is escaped: "Cup#2" goes out
    // as "Cup%232". Other metadata keys pass through unchanged.
    app.join_room("k00002", "Cup#2", Json{{"name", "ignored"}, {"host_lat", 1.5}});
    app.join_room("other"); // a join is recorded: nothing goes out
    EXPECT_EQ(app.room_id, "k00002");
    app.leave_room();
    ASSERT_TRUE(wait_sent(2));
    // Ten more frames give a stray message time to show up, so the exact count of 2 also proves
    // that neither the first leave_room nor the join to "other" sent anything.
    for (int i = 0; i < 10; ++i)
        app.update();
    const auto out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]["payload"]["metadata"], (Json{{"name", "Cup%232"}, {"host_lat", 1.5}}));
    EXPECT_EQ(out[1], (Json{{"type", "leave-room"}, {"payload", {{"key", "k00002"}}}}));
    EXPECT_FALSE(app.joined_room());
}

TEST_F(AppStateScripted, OnlyJsonObjectsReachTheScreens) {
    open();
    for (const char* frame : {"[1,2]", "42", "not json", "\"text\"", "{\"no_type\":1}", "null",
                              "{\"type\":\"welcome\",\"id\":\"me\"}", "{\"type\":\"pong\"}"})
        server.send_text(frame);
    // The pong is sent last and frames arrive in order, so once it is counted the seven before it
    // have been handled too.
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.count("pong") == 1; }));
    // Of the eight frames three get through. The arrays, scalars, null and broken text vanish
    // without an event, while an object with no type is passed on with an empty one.
    EXPECT_EQ(peer.events, (std::vector<std::string>{"connected", "message:", "message:welcome",
                                                     "message:pong"}));
    EXPECT_EQ(peer.messages[0], (Json{{"no_type", 1}}));
    EXPECT_EQ(peer.app.my_id, "me");
    // A welcome without an id overwrites the old one with an empty string instead of keeping it.
    server.send_text("{\"type\":\"welcome\"}");
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.count("welcome") == 2; }));
    EXPECT_EQ(peer.app.my_id, "");
}

TEST_F(AppStateScripted, RoomRepliesMergeTheirMetadata) {
    open();
    AppState& app = peer.app;
    server.send_text(R"({"type":"welcome","id":"me"})");
    app.join_room("k00003", "Mine", Json{{"a", 1}, {"b", 2}});
    // No "key": the room id stays; the name and "b" are replaced, "a" stays.
    server.send_text(R"({"type":"room-joined","hostId":"h1","metadata":{"b":3,"name":"Theirs"}})");
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.count("room-joined") == 1; }));
    // The peer's own id is "me" and the reply names "h1" as host, so it is not the host.
    EXPECT_FALSE(app.is_host);
    EXPECT_EQ(app.host_id, "h1");
    EXPECT_EQ(app.room_id, "k00003");
    EXPECT_EQ(app.room_name, "Theirs");
    EXPECT_EQ(app.room_metadata, (Json{{"a", 1}, {"b", 3}, {"name", "Theirs"}}));

    // Empty or non-object metadata changes nothing; the key does.
    server.send_text(R"({"type":"room-created","key":"k00004","metadata":{}})");
    server.send_text(R"({"type":"room-joined","metadata":[1]})");
    // Waiting for the second room-joined covers the room-created sent before it as well.
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.count("room-joined") == 2; }));
    EXPECT_EQ(app.room_id, "k00004");
    EXPECT_EQ(app.host_id, ""); // "hostId" absent
    EXPECT_FALSE(app.is_host);
    EXPECT_EQ(app.room_name, "Theirs");
    // The three entries are a, b and name, just as the first reply left them.
    EXPECT_EQ(app.room_metadata.size(), 3u);
}

TEST_F(AppStateScripted, ErrorOutsideAPendingJoinKeepsTheJoin) {
    open();
    AppState& app = peer.app;
    app.join_room("k00005");
    // This reply settles the join. The error after it can no longer be a refusal of that join,
    // unlike in RefusedJoinLetsTheNextJoinGoOut, so the recorded join stays.
    server.send_text(R"({"type":"room-created","key":"k00005"})");
    server.send_text(R"({"type":"error","message":"Malformed message.","code":"bad_request"})");
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.count("error") == 1; }));
    EXPECT_TRUE(app.joined_room());
}

TEST_F(AppStateScripted, ReconnectSendsWhatWasQueuedWhileClosed) {
    open();
    server.drop_connection();
    // The client has to notice the closed link first; only then do the sends below go to the
    // outbox.
    ASSERT_TRUE(run_frames({&peer}, [&] { return !peer.app.is_link_open(); }));
    peer.app.send_to("p", Json{{"n", 1}});
    peer.app.send_to("p", Json{{"n", 2}});
    peer.app.connect_to_server();
    ASSERT_TRUE(wait_sent(2));
    const auto out = sent();
    EXPECT_EQ(out[0]["payload"]["n"], 1);
    EXPECT_EQ(out[1]["payload"]["n"], 2);
    EXPECT_EQ(std::count(peer.events.begin(), peer.events.end(), "connected"), 2);
    EXPECT_EQ(std::count(peer.events.begin(), peer.events.end(), "disconnected"), 1);
}

TEST(AppStateFrozenRelay, ASilentLinkEndsWithDisconnectedAndForgetsTheJoin) {
    TestServer server(TestServer::Mode::WebSocket, false);
    AppStateConfig config = test_config(server.url("ws"));
    // The short limit lets the silence be noticed well within the 5 seconds run_frames allows by
    // default.
    config.link_idle_timeout_s = 0.5;
    Peer peer(config);
    peer.app.connect_to_server();
    ASSERT_TRUE(run_frames({&peer}, [&] { return peer.app.is_link_open(); }));
    peer.app.join_room("abc123");
    server.freeze();
    ASSERT_TRUE(run_frames({&peer}, [&] { return index_of(peer.events, "disconnected") >= 0; }));
    EXPECT_FALSE(peer.app.is_link_open());
    EXPECT_FALSE(peer.app.joined_room());
}

// --- without a link ---

TEST(AppStateOffline, JoinRoomDefaultsAndKeys) {
    // The address is never contacted, because connect_to_server is not called. join_room still
    // fills in the room fields and queues its message.
    AppState app(test_config("ws://127.0.0.1:1/"));
    app.join_room();
    EXPECT_EQ(app.room_id.size(), 6u);
    EXPECT_EQ(app.room_name, "Room " + app.room_id);
    EXPECT_EQ(app.room_metadata, (Json{{"name", app.room_name}}));
    EXPECT_EQ(app.outbox_size(), 1u);

    std::set<std::string> keys;
    for (int i = 0; i < 200; ++i) {
        const std::string key = AppState::generate_room_id();
        ASSERT_EQ(key.size(), 6u);
        ASSERT_TRUE(std::all_of(key.begin(), key.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        })) << key;
        keys.insert(key);
    }
    // Six hex digits give 16^6 = 16,777,216 keys, and 200 draws form 19,900 pairs, so about 0.001
    // repeats are expected. Falling to 190 distinct keys would mean that the generator repeats
    // itself.
    EXPECT_GT(keys.size(), 190u);

    EXPECT_EQ(AppState::escape_room_name("#a##b"), "%23a%23%23b");
    // The percent sign is left alone, so a name that is already escaped does not get escaped a
    // second time.
    EXPECT_EQ(AppState::escape_room_name("%23 plain"), "%23 plain");
}

TEST(AppStateOffline, VersionStringsAndStartingState) {
    AppState app(test_config("ws://127.0.0.1:1/"));
    EXPECT_EQ(app.VERSION, std::string("v") + KW_VERSION);
#ifdef KW_DEBUG_BUILD
    const std::string build_type = "DEBUG";
#else
    const std::string build_type = "RELEASE";
#endif
    EXPECT_EQ(app.BUILD_TYPE, build_type);
    EXPECT_FALSE(app.PLATFORM.empty());
    EXPECT_EQ(app.FULL_VERSION, app.VERSION + "-" + build_type + " [" + app.PLATFORM + "]");
    EXPECT_EQ(AppState::PROJECT, "kw-63");
    EXPECT_EQ(app.player_label, "10");
    EXPECT_EQ(app.player_name, "");
    EXPECT_TRUE(app.room_metadata.is_object());
}

TEST(AppStateOffline, FailedStartIsLoggedAndSendsCollect) {
    test::LogCapture log(log::Level::Error);
    const std::vector<std::string>& errors = log.lines;
    // The scheme is rejected at the start, before any connection attempt. This path logs the error
    // but signals no connect_failed, unlike a link that fails while connecting.
    Peer p(test_config("http://not-a-websocket/"));
    p.app.connect_to_server();
    p.app.send_to("x", Json::object());
    for (int i = 0; i < 5; ++i)
        p.app.update();
    // Exactly one line after five updates shows that the failure is not logged again on each
    // frame.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("[AppState] Failed to connect: ", 0), 0u) << errors[0];
    EXPECT_TRUE(p.events.empty());
    EXPECT_EQ(p.app.outbox_size(), 1u);
    // The reason is there for whoever asks, without a notification.
    EXPECT_EQ(p.app.link_failure(),
              "Cannot reach the relay at http://not-a-websocket/: unsupported scheme \"http\" (use "
              "ws:// or wss://).");
}

TEST(AppStateOffline, SettingsGoThroughTheFileWithTheirKinds) {
    AppState app(test_config("ws://127.0.0.1:1/"));
    EXPECT_EQ(app.load_player_name(), "");
    app.save_player_name("Ana");
    app.save_player_label("7");
    app.save_setting("joystick_mode", 2); // an int literal is stored as an integer
    // 0.5 has an exact binary form, so the float compares equal to the double read back; a value
    // such as 0.3f would not.
    app.save_setting("sfx_volume", 0.5f); // a float as a float
    app.save_setting("camera_shake_enabled", false);
    // The touch controls save both positions together.
    app.save_settings({{"touch_joy_pos", Vec2{0.3, 0.6}}, {"touch_kick_pos", Vec2{0.7, 0.2}}});
    // A second object on the same file sees every value: there is no cache.
    AppStateConfig same = test_config("ws://127.0.0.1:1/");
    // test_config hands out a new path on each call, so the shared file has to be set explicitly.
    same.settings_path = app.SETTINGS_PATH;
    const AppState other(same);
    EXPECT_EQ(other.load_player_name(), "Ana");
    EXPECT_EQ(other.load_player_label(), "7");
    EXPECT_EQ(other.load_setting("joystick_mode"), SettingValue(int64_t{2}));
    EXPECT_EQ(other.load_setting("sfx_volume"), SettingValue(0.5));
    // The fallback is the opposite of the saved value, so getting false shows that it was read
    // from the file.
    EXPECT_EQ(other.load_setting("camera_shake_enabled", true), SettingValue(false));
    EXPECT_EQ(other.load_setting("touch_joy_pos"), SettingValue(Vec2{0.3, 0.6}));
    EXPECT_EQ(other.load_setting("touch_kick_pos", Vec2{0.4, 0.5}), SettingValue(Vec2{0.7, 0.2}));
    EXPECT_EQ(other.load_setting("touch_joy_size", 1.0), SettingValue(1.0));
}

TEST(RelayUrl, CommandLineThenEnvironmentThenEmbedded) {
    EXPECT_EQ(configured_relay_url("wss://a/", "wss://b/"), "wss://a/");
    EXPECT_EQ(configured_relay_url("", "wss://b/"), "wss://b/");
    EXPECT_EQ(configured_relay_url("", ""), "");
    // The second argument stands for an environment value, which is null when the variable is not
    // set; that counts as empty.
    EXPECT_EQ(configured_relay_url("", nullptr), "");
    // An empty URL selects the local relay on its default port, while a given URL means that no
    // relay is run here, even after prepare().
    RelayEndpoint embedded("");
    EXPECT_TRUE(embedded.is_embedded_default());
    EXPECT_EQ(embedded.url(), "ws://127.0.0.1:47863");
    RelayEndpoint given("wss://relay.example/");
    given.prepare();
    EXPECT_FALSE(given.runs_relay());
}

} // namespace
} // namespace kw

namespace kw {
namespace {

// The reason is given in the very update in which the link stops connecting, whatever the
// time: no waiting for an answer that cannot come.
TEST(AppStateLinkFailure, TellsWhyTheRelayCannotBeReachedWhenTheLinkFails) {
    TestServer tls_relay(TestServer::Mode::WebSocket, true);
    TestServer web_server(TestServer::Mode::Http, false);
    web_server.set_response(404, "no such page");
    const test::ReservedPort refusing;
    const std::string refused_url = "ws://127.0.0.1:" + std::to_string(refusing.port());
    struct Case {
        std::string url;
        std::string reason;
    };
    const Case cases[] = {
        {refused_url, "Cannot reach the relay at " + refused_url + ": connection refused."},
        {tls_relay.url("wss"),
         "Cannot reach the relay at " + tls_relay.url("wss") + ": TLS certificate not trusted."},
        {web_server.url("ws"), "Cannot reach the relay at " + web_server.url("ws") +
                                   ": the server answered HTTP 404, not a relay."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        AppStateConfig config = test_config(c.url);
        config.extra_ca_file.clear(); // the test CA is not trusted here
        Peer p(std::move(config));
        test::LogCapture errors(log::Level::Error);
        p.app.connect_to_server();
        // The condition is also evaluated before the first update and after each one. A frame in
        // which the link had already closed but no reason was recorded would fail the check
        // inside.
        ASSERT_TRUE(run_frames({&p}, [&] {
            if (p.events.empty()) {
                // Still no word: then the link is still connecting.
                EXPECT_EQ(p.app.link_state(), WebSocketClient::State::Connecting);
                return false;
            }
            return true;
        }));
        EXPECT_EQ(p.app.link_state(), WebSocketClient::State::Closed);
        // Comparing the whole list also shows that a link which never opened signals neither
        // connected nor disconnected.
        EXPECT_EQ(p.events, std::vector<std::string>{"connect_failed:" + c.reason});
        EXPECT_EQ(errors.lines,
                  std::vector<std::string>{"[AppState] Failed to connect: " + c.reason});
        // Once per link.
        for (int i = 0; i < 5; ++i)
            p.app.update();
        EXPECT_EQ(p.events.size(), 1u);
    }
}

TEST(AppStateProfile, ASecondCopyOnTheSameProfileSaysSoAndTheFileStaysWhole) {
    const std::string settings = test::temp_settings_path();
    AppStateConfig config = test_config("ws://127.0.0.1:1");
    config.settings_path = settings;
    test::LogCapture warnings(log::Level::Warning);
    // Held by pointer so that it can be ended before the test does. The capture above is already
    // active, so a warning from this first copy would be seen.
    auto first = std::make_unique<AppState>(config);
    EXPECT_TRUE(warnings.lines.empty());
    {
        AppState second(config);
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_EQ(warnings.lines[0], "[AppState] The settings file " + settings +
                                         " is in use by another running copy of the game: both "
                                         "read and write it, so the last save wins. Give each "
                                         "copy its own --profile NAME.");
        first->save_player_name("Ada");
        second.save_player_label("7");
        // Each copy saved a different key and both values survive, so a save keeps what the other
        // copy wrote in the file.
        EXPECT_EQ(first->load_player_name(), "Ada");
        EXPECT_EQ(first->load_player_label(), "7");
    }
    // The profile is free again once the copy that held it has ended.
    first.reset();
    AppState later(config);
    // Still the single warning from the second copy: the later one found the profile free.
    EXPECT_EQ(warnings.lines.size(), 1u);
    EXPECT_EQ(later.load_player_name(), "Ada");
}

} // namespace
} // namespace kw
