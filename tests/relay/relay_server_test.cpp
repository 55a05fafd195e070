/*
 * Tests the relay over real sockets, from the welcome through rooms, passwords and data to its
 * limits, metrics and shutdown. Most tests connect clients through the fixture, send JSON and
 * compare the frames that come back. The relay works on several threads, so a test may not assume
 * that one client's message is handled before another's. It gets that order by waiting for an
 * answer or event first: a pong or a room list shows that the same client's earlier messages are
 * done. The last tests shorten the ping and idle times to see silent connections cut.
 */
#include "tests/relay/relay_fixture_support.h"

#include "relay/relay_hub.h"

#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace kw::test {
namespace {

using relay::RelayConfig;

// GoogleTest names a suite after its fixture class, so this empty class makes these tests report
// as RelayTest, apart from those further down that use RelayFixture directly.
class RelayTest : public RelayFixture {};

std::string type_of(const Json& m) {
    return read_string(m, "type", "");
}

TEST_F(RelayTest, WelcomeGivesEachConnectionADistinctIdOfTheRightAlphabet) {
    std::set<std::string> ids;
    // Keeps the connections open to the end, so the ids compared are those of eight clients
    // connected at the same time. A repeated id would leave the set smaller than this vector.
    std::vector<Joined> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(connect());
        const std::string& id = clients.back().id;
        ASSERT_EQ(id.size(), 12u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos)
            << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), clients.size());
}

TEST_F(RelayTest, CreateListAndJoinCountPeersAndTellTheHost) {
    auto host = connect();
    auto created = join(*host.client, "a1b2c3", {{"name", "Evening"}, {"lat", 1.5}});
    EXPECT_EQ(type_of(created), "room-created");
    EXPECT_EQ(read_string(created, "key", ""), "a1b2c3");
    EXPECT_EQ(created["metadata"], Json({{"name", "Evening"}, {"lat", 1.5}}));

    auto guest = connect();
    auto rooms = list(*guest.client);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0]["key"], "a1b2c3");
    EXPECT_EQ(rooms[0]["peerCount"], 1);
    EXPECT_EQ(rooms[0]["metadata"]["name"], "Evening");

    // The metadata of a later joiner is not taken over: the answer carries what the room was
    // created with.
    auto joined = join(*guest.client, "a1b2c3", {{"name", "ignored"}});
    EXPECT_EQ(type_of(joined), "room-joined");
    EXPECT_EQ(read_string(joined, "hostId", ""), host.id);
    EXPECT_EQ(joined["metadata"]["name"], "Evening");
    auto event = host.client->read_type("peer-joined");
    ASSERT_TRUE(event);
    EXPECT_EQ(read_string(*event, "peerId", ""), guest.id);

    EXPECT_EQ(list(*guest.client)[0]["peerCount"], 2);
}

TEST_F(RelayTest, ProjectsAndInstancesSeeOnlyTheirOwnRooms) {
    auto a = connect(), b = connect(), c = connect(), viewer = connect();
    // The same key opens three rooms, because a room is identified by project, instance and key
    // together. Had any two shared a room, the later join would have answered room-joined.
    EXPECT_EQ(type_of(join(*a.client, "k1", Json::object(), "kickwire", "1")), "room-created");
    EXPECT_EQ(type_of(join(*b.client, "k1", Json::object(), "kickwire", "2")), "room-created");
    EXPECT_EQ(type_of(join(*c.client, "k1", Json::object(), "other", "1")), "room-created");
    for (auto [project, instance] :
         {std::pair{"kickwire", "1"}, {"kickwire", "2"}, {"other", "1"}}) {
        auto rooms = list(*viewer.client, project, instance);
        ASSERT_EQ(rooms.size(), 1u) << project << instance;
        EXPECT_EQ(rooms[0]["peerCount"], 1);
    }
    EXPECT_TRUE(list(*viewer.client, "kickwire", "3").empty());
    // A missing instance is the empty one.
    viewer.client->send_json({{"type", "list-rooms"}, {"payload", {{"project", "kickwire"}}}});
    auto answer = viewer.client->read_type("rooms-list");
    ASSERT_TRUE(answer);
    EXPECT_TRUE((*answer)["rooms"].empty());
}

TEST_F(RelayTest, DataFlowsBothWaysInOrderWithTheRelaysSender) {
    auto host = connect(), guest = connect();
    join(*host.client, "room01");
    join(*guest.client, "room01");
    // This event has to be taken off first, or the loop below would read it in place of the first
    // data frame.
    ASSERT_TRUE(host.client->read_type("peer-joined"));

    constexpr int N = 300;
    for (int i = 0; i < N; ++i) {
        Json forged = data_to(host.id, {{"kind", "input"}, {"seq", i}});
        forged["sender"] = host.id; // a client cannot speak for another peer
        guest.client->send_json(forged);
        host.client->send_json(data_to(guest.id, {{"kind", "snap"}, {"tick", i}}));
    }
    // read_json() takes whatever frame comes next, so a lost, repeated or reordered message shows
    // up as a wrong number. The sender must be the id the relay gave the connection, although the
    // guest's frames named the host.
    for (int i = 0; i < N; ++i) {
        auto at_host = host.client->read_json();
        ASSERT_TRUE(at_host);
        EXPECT_EQ(type_of(*at_host), "data");
        EXPECT_EQ(read_string(*at_host, "sender", ""), guest.id);
        EXPECT_EQ((*at_host)["payload"]["seq"], i);
        auto at_guest = guest.client->read_json();
        ASSERT_TRUE(at_guest);
        EXPECT_EQ(read_string(*at_guest, "sender", ""), host.id);
        EXPECT_EQ((*at_guest)["payload"]["tick"], i);
    }
}

TEST_F(RelayTest, DataNeverCrossesRooms) {
    auto a = connect(), b = connect(), outsider = connect();
    join(*a.client, "roomA");
    join(*b.client, "roomB");
    a.client->send_json(data_to(b.id, {{"x", 1}}));
    outsider.client->send_json(data_to(a.id, {{"x", 2}}));
    // Once the senders' pings are answered their data has been handled, so anything
    // forwarded would already wait ahead of the receivers' own pongs.
    EXPECT_EQ(round_trip(*outsider.client), "pong");
    // The order of the three round trips matters. The outsider's pong shows that its data to a was
    // handled, so a's pong can prove that nothing arrived. The same pong shows that a's data to b
    // was handled, which b's then relies on.
    EXPECT_EQ(round_trip(*a.client), "pong");
    EXPECT_EQ(round_trip(*b.client), "pong");
}

TEST_F(RelayTest, LeaveAndSocketLossTellTheRestPeerLeft) {
    auto host = connect(), g1 = connect(), g2 = connect();
    join(*host.client, "room02");
    join(*g1.client, "room02");
    join(*g2.client, "room02");

    g1.client->send_json({{"type", "leave-room"}, {"payload", {{"key", "other"}}}});
    // The list is answered after the leave sent on the same connection, so the count of 3 already
    // reflects how that leave was handled.
    EXPECT_EQ(list(*g1.client)[0]["peerCount"], 3); // a leave naming another key is ignored
    g1.client->send_json({{"type", "leave-room"}, {"payload", {{"key", "room02"}}}});
    auto left = host.client->read_type("peer-left");
    ASSERT_TRUE(left);
    EXPECT_EQ(read_string(*left, "peerId", ""), g1.id);
    left = g2.client->read_type("peer-left");
    ASSERT_TRUE(left);
    EXPECT_EQ(read_string(*left, "peerId", ""), g1.id);

    g2.client->close();
    left = host.client->read_type("peer-left");
    ASSERT_TRUE(left);
    EXPECT_EQ(read_string(*left, "peerId", ""), g2.id);
    // The host has already been told that g2 left, so the loss of the socket has been dealt with
    // and only the host itself is counted.
    EXPECT_EQ(list(*g1.client)[0]["peerCount"], 1);
}

TEST_F(RelayTest, HostLeavingEndsTheRoom) {
    for (bool by_socket_loss : {false, true}) {
        // An instance per round: the last round's clients may not be gone from the relay yet.
        const std::string instance = by_socket_loss ? "2" : "1";
        const std::string key = "room03";
        auto host = connect(), g1 = connect(), g2 = connect();
        // The first to join opens the room, so the host has to come first in this list.
        for (auto* client : {host.client.get(), g1.client.get(), g2.client.get()})
            join(*client, key, Json::object(), "kickwire", instance);
        if (by_socket_loss)
            host.client->close();
        else
            host.client->send_json({{"type", "leave-room"}, {"payload", {{"key", key}}}});
        EXPECT_TRUE(g1.client->read_type("host-disconnected")) << by_socket_loss;
        EXPECT_TRUE(g2.client->read_type("host-disconnected")) << by_socket_loss;
        // Both guests have read host-disconnected by now, so the relay has ended the room before
        // it is asked for the list.
        EXPECT_TRUE(list(*g1.client, "kickwire", instance).empty());
        // The former members are in no room: their data goes nowhere, a new room can start.
        g1.client->send_json(data_to(g2.id, {{"x", 1}}));
        // A pong as the very next frame shows that g1's data was handled; g2's then shows that it
        // was not delivered.
        EXPECT_EQ(round_trip(*g1.client), "pong");
        EXPECT_EQ(round_trip(*g2.client), "pong");
        // The answer room-created, not room-joined, shows that nothing of the old room is left
        // under this key.
        EXPECT_EQ(type_of(join(*g2.client, key, Json::object(), "kickwire", instance)),
                  "room-created");
    }
}

TEST_F(RelayTest, JoiningASecondRoomLeavesTheFirst) {
    auto h1 = connect(), h2 = connect(), guest = connect();
    join(*h1.client, "first");
    join(*h2.client, "second");
    join(*guest.client, "first");
    ASSERT_TRUE(h1.client->read_type("peer-joined"));
    EXPECT_EQ(type_of(join(*guest.client, "second")), "room-joined");
    auto left = h1.client->read_type("peer-left");
    ASSERT_TRUE(left);
    EXPECT_EQ(read_string(*left, "peerId", ""), guest.id);
    h1.client->send_json(data_to(guest.id, {{"from", "first"}}));
    EXPECT_EQ(round_trip(*h1.client), "pong"); // h1's data is handled before h2 sends
    h2.client->send_json(data_to(guest.id, {{"from", "second"}}));
    // Data from h1 would have been queued ahead of h2's, so the first data frame naming the second
    // room shows that the guest no longer receives from the first.
    auto got = guest.client->read_type("data");
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["payload"]["from"], "second");
}

TEST_F(RelayTest, LockedRoomChecksThePasswordAndNeverSendsItBack) {
    const std::string secret = "s3cr3t-Pa55";
    auto host = connect(), guest = connect(), viewer = connect();
    // Collects answers, lists and events as text, to be searched at the end for the password
    // wherever it might have slipped in.
    std::vector<std::string> seen; // every frame the clients received
    auto created = join(*host.client, "locked", {{"name", "Mine"}, {"password", secret}});
    seen.push_back(created.dump());
    EXPECT_EQ(type_of(created), "room-created");
    // The relay takes the password out of the metadata and puts locked in its place, which is what
    // the list and the joiners see too.
    EXPECT_EQ(created["metadata"], Json({{"name", "Mine"}, {"locked", true}}));

    auto rooms = list(*viewer.client);
    seen.push_back(rooms.dump());
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0]["metadata"]["locked"], true);
    EXPECT_FALSE(rooms[0]["metadata"].contains("password"));

    // A wrong password and a missing one get the same answer.
    for (const Json& wrong : {Json({{"password", "guess"}}), Json::object()}) {
        auto answer = join(*guest.client, "locked", wrong);
        seen.push_back(answer.dump());
        EXPECT_EQ(
            answer,
            Json({{"type", "error"}, {"message", "Wrong password."}, {"code", "wrong_password"}}));
    }
    auto joined = join(*guest.client, "locked", {{"password", secret}});
    seen.push_back(joined.dump());
    EXPECT_EQ(type_of(joined), "room-joined");
    EXPECT_EQ(joined["metadata"], Json({{"name", "Mine"}, {"locked", true}}));
    auto event = host.client->read_type("peer-joined");
    ASSERT_TRUE(event);
    seen.push_back(event->dump());
    for (const auto& frame : seen)
        EXPECT_EQ(frame.find(secret), std::string::npos) << frame;
}

TEST_F(RelayTest, AHeldBackWrongPasswordAnswerKeepsTheConnectionsOrder) {
    auto host = connect(), guest = connect();
    join(*host.client, "locked", {{"password", "right"}});
    // The sixth wrong answer waits; what the guest sends meanwhile is handled after it.
    const Json wrong = {{"type", "join-room"},
                        {"payload",
                         {{"project", "kickwire"},
                          {"instance", "1"},
                          {"key", "locked"},
                          {"metadata", {{"password", "guess"}}}}}};
    // One attempt more than are answered at once, so the last answer is held back while the ping
    // behind it is already on its way.
    for (int i = 0; i < relay::FREE_WRONG_PASSWORDS + 1; ++i)
        guest.client->send_json(wrong);
    guest.client->send_json({{"type", "ping"}});
    // And one sent while the answer waits: reading goes on once the wait is over.
    std::this_thread::sleep_for(50ms);
    guest.client->send_json({{"type", "ping"}});
    // Reads whatever comes next without filtering, so a pong overtaking the held answer would fail
    // the code check. The 5 s leave ample room for the first delay of 250 ms.
    for (int i = 0; i < relay::FREE_WRONG_PASSWORDS + 1; ++i) {
        auto answer = guest.client->read_json(5s);
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(read_string(*answer, "code", ""), "wrong_password") << i;
    }
    for (int i = 0; i < 2; ++i) {
        auto pong = guest.client->read_json(5s);
        ASSERT_TRUE(pong) << i;
        EXPECT_EQ(type_of(*pong), "pong");
    }
}

TEST_F(RelayTest, OnlyTheRelaySaysLockedAndOpenRoomsIgnorePasswords) {
    auto host = connect(), guest = connect();
    // A client's own locked flag is dropped, and an empty password locks nothing, so the metadata
    // comes back empty.
    auto created = join(*host.client, "open", {{"locked", true}, {"password", ""}});
    EXPECT_EQ(created["metadata"], Json::object());
    EXPECT_EQ(list(*guest.client)[0]["metadata"], Json::object());
    EXPECT_EQ(type_of(join(*guest.client, "open", {{"password", "anything"}})), "room-joined");
}

TEST_F(RelayTest, JoinErrorsNameTheCause) {
    RelayConfig config;
    // With two members and two rooms at most, h1 and g1 fill one room, and h2's room takes the
    // last slot. That leaves g2 to meet the full room and g3 the full server.
    config.max_members = 2;
    config.max_rooms = 2;
    start_relay(config);
    auto h1 = connect(), h2 = connect(), g1 = connect(), g2 = connect(), g3 = connect();
    join(*h1.client, "full");
    join(*h2.client, "other");
    EXPECT_EQ(type_of(join(*g1.client, "full")), "room-joined");
    EXPECT_EQ(join(*g2.client, "full"),
              Json({{"type", "error"}, {"message", "Room is full."}, {"code", "room_full"}}));
    EXPECT_EQ(join(*g3.client, "third"),
              Json({{"type", "error"}, {"message", "Server is full."}, {"code", "server_full"}}));

    const Json invalid = {
        {"type", "error"}, {"message", "Invalid join request."}, {"code", "bad_request"}};
    const std::vector<Json> payloads = {
        Json("not an object"),
        {{"instance", "1"}, {"key", "k"}},                        // no project
        {{"project", "kickwire"}, {"instance", "1"}},             // no key
        {{"project", "kickwire"}, {"key", ""}},                   // empty key
        {{"project", "kickwire"}, {"key", std::string(65, 'k')}}, // key too long
        {{"project", 7}, {"key", "k"}},
        {{"project", "kickwire"}, {"instance", 1}, {"key", "k"}},
        {{"project", "kickwire"}, {"key", "k"}, {"metadata", "x"}},
        {{"project", "kickwire"}, {"key", "k"}, {"metadata", {{"password", 1234}}}},
    };
    // These joins follow each other without a pause and each gets its answer, so they are not held
    // to the one answer per second that malformed frames get.
    for (const Json& payload : payloads) {
        g2.client->send_json({{"type", "join-room"}, {"payload", payload}});
        auto answer = g2.client->read_json();
        ASSERT_TRUE(answer) << payload;
        EXPECT_EQ(*answer, invalid) << payload;
    }
    // 64 characters, not bytes: a key of 64 two-byte letters is fine.
    std::string wide;
    for (int i = 0; i < 64; ++i)
        wide += "\xc3\xa9";
    // h2 is the host of that room, so its leaving ends the room.
    h2.client->send_json({{"type", "leave-room"}, {"payload", {{"key", "other"}}}});
    // One connection's messages are handled in order: once h2's list is answered, its
    // leave has freed the room slot that g3's join needs.
    list(*h2.client);
    EXPECT_EQ(type_of(join(*g3.client, wide)), "room-created");
}

TEST_F(RelayTest, MalformedFramesAreAnsweredAndTheConnectionLives) {
    const Json malformed = {
        {"type", "error"}, {"message", "Malformed message."}, {"code", "bad_request"}};
    const std::vector<std::pair<std::string, bool>> frames = {
        {"not json", true},
        {"[1,2,3]", true},
        {"\"text\"", true},
        {std::string(65, '[') + std::string(65, ']'), true},
        {"{\"type\":\"teleport\"}", true},
        {"{\"type\":5}", true},
        {"{\"kind\":\"data\"}", true},
        {"{\"type\":\"data\",\"target\":5,\"payload\":{}}", true},
        {"{\"type\":\"data\",\"target\":\"x\"}", true},
        {"{\"type\":\"list-rooms\",\"payload\":[]}", true},
        {"{\"type\":\"leave-room\",\"payload\":{\"key\":3}}", true},
        {"\x01\x02 binary", false},
    };
    for (const auto& [frame, text] : frames) {
        // A new connection for each frame, because the limit on malformed answers would otherwise
        // silence the second case.
        auto peer = connect();
        if (text)
            peer.client->send_text(frame);
        else
            peer.client->send_binary(frame);
        auto answer = peer.client->read_json();
        ASSERT_TRUE(answer) << frame;
        EXPECT_EQ(*answer, malformed) << frame;
        // At most one such answer per second; the connection still works.
        peer.client->send_text(frame);
        peer.client->send_json({{"type", "ping"}});
        // The repeated frame was sent just before the ping. Reading the pong next shows that it
        // got no answer of its own.
        auto next = peer.client->read_json();
        ASSERT_TRUE(next) << frame;
        EXPECT_EQ(type_of(*next), "pong") << frame;
    }
}

TEST_F(RelayTest, OversizedFrameClosesWith1009) {
    RelayConfig config;
    config.max_frame_bytes = 4096;
    start_relay(config);
    auto peer = connect();
    // The text alone is 4096 bytes, so the JSON around it takes the frame over the limit. Close
    // code 1009 is WebSocket's message too big.
    peer.client->send_json(data_to("x", std::string(4096, 'a')));
    EXPECT_EQ(peer.client->wait_closed(), 1009);
    auto fine = connect(); // the relay carries on
    fine.client->send_json({{"type", "ping"}});
    EXPECT_TRUE(fine.client->read_type("pong"));
}

TEST_F(RelayTest, SlowConsumerIsClosedWhileTheRoomCarriesOn) {
    RelayConfig config;
    // 256 KiB is about 260 of the 1000-byte blobs sent below, on top of what the sockets buffer.
    // The rate limits are raised far out of the way so that the host is not cut for flooding
    // before the slow member is for falling behind.
    config.max_queued_bytes = 256 * 1024;
    config.rate_per_second = 1'000'000;
    config.rate_burst = 1'000'000;
    start_relay(config);
    auto host = connect();
    // A small receive buffer keeps the client's system from taking in much of the backlog, so it
    // builds up in the relay.
    auto slow = connect({.tls = false, .receive_buffer = 4096});
    auto fast = connect();
    join(*host.client, "slow");
    join(*slow.client, "slow");
    join(*fast.client, "slow");
    // Both arrivals are read here, so the host's later reads look only for the slow member's
    // departure.
    ASSERT_TRUE(host.client->read_type("peer-joined"));
    ASSERT_TRUE(host.client->read_type("peer-joined"));

    // The slow member reads nothing from here on; the fast one reads everything.
    const std::string blob(1000, 'x');
    std::optional<Json> left;
    // Up to 4000 rounds send about 4 MB to the slow member, many times its queue limit. Waiting
    // for the fast member's copy in each round paces the host and shows that the backlog does not
    // hold up the others.
    for (int i = 0; i < 4000 && !left; ++i) {
        host.client->send_json(data_to(slow.id, {{"blob", blob}}));
        host.client->send_json(data_to(fast.id, {{"n", i}}));
        auto got = fast.client->read_type("data", 20s);
        ASSERT_TRUE(got) << i;
        EXPECT_EQ((*got)["payload"]["n"], i);
        // A wait of 0 ms only looks at what is there, so the loop goes on sending until the relay
        // reports the slow member gone.
        left = host.client->read_type("peer-left", 0ms);
    }
    if (!left)
        left = host.client->read_type("peer-left", 20s);
    ASSERT_TRUE(left) << "the slow consumer was never dropped";
    EXPECT_EQ(read_string(*left, "peerId", ""), slow.id);
    // The relay cuts a closing peer that does not drain within a few seconds, so the slow
    // member takes its backlog and the close frame at once.
    EXPECT_EQ(slow.client->wait_closed(20s), 1008);
    host.client->send_json(data_to(fast.id, {{"n", "after"}}));
    auto after = fast.client->read_type("data", 20s);
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)["payload"]["n"], "after");
}

TEST_F(RelayTest, ConnectionLimitAnswers503AndHealthStaysUp) {
    RelayConfig config;
    config.max_connections = 1;
    start_relay(config);
    auto first = connect();
    WsClient second;
    std::string error;
    EXPECT_FALSE(second.connect(port(), {}, &error));
    EXPECT_NE(error.find("declined"), std::string::npos) << error;
    // The only place is still taken, so health checks have to be answered outside the connection
    // limit.
    EXPECT_EQ(http_get(port(), "/healthz").status, 200);
}

TEST_F(RelayTest, TheConnectionLimitCountsConnectionsFromTheirAccept) {
    RelayConfig config;
    config.max_connections = 2;
    start_relay(config);
    auto first = connect();
    // Accepted, not yet upgraded: it takes a place all the same.
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket waiting(ioc);
    waiting.connect({boost::asio::ip::make_address("127.0.0.1"), port()});
    // A probe that gets in is destroyed on return and gives its place back, so probing does not
    // use up the limit for good.
    auto refused = [this] {
        WsClient next;
        std::string error;
        return !next.connect(port(), {}, &error) && error.find("declined") != std::string::npos;
    };
    bool was_refused = false;
    // The relay accepts the raw socket in its own time, so the probe repeats for up to 200 rounds
    // with a 10 ms pause. The comma expression sleeps and then yields false, which keeps the loop
    // going.
    for (int i = 0; i < 200 && !was_refused; ++i)
        was_refused = refused() || (std::this_thread::sleep_for(10ms), false);
    EXPECT_TRUE(was_refused);
    waiting.close();
    bool let_in = false;
    // The same wait the other way round: the place is free only once the relay has noticed that
    // the raw socket closed.
    for (int i = 0; i < 200 && !let_in; ++i)
        let_in = !refused() || (std::this_thread::sleep_for(10ms), false);
    EXPECT_TRUE(let_in);
}

TEST_F(RelayTest, MetricsCountConnectionsRoomsAndTraffic) {
    auto host = connect(), guest = connect();
    join(*host.client, "metrics");
    join(*guest.client, "metrics");
    host.client->send_json(data_to("nobody", 2)); // handled before the next, so counted
    host.client->send_json(data_to(guest.id, 1));
    // Once the guest has its data, both of the host's messages are handled and counted: one
    // forwarded, and one dropped for want of a member called nobody.
    ASSERT_TRUE(guest.client->read_type("data"));
    auto metrics = http_get(port(), "/metrics");
    EXPECT_EQ(metrics.status, 200);
    // The line ends are part of the match, so that 2 does not also match 20. The request for the
    // metrics is not among the 2 connections.
    for (const char* line : {"kickwire_relay_connections 2\n", "kickwire_relay_rooms 1\n",
                             "kickwire_relay_messages_forwarded_total 1\n",
                             "kickwire_relay_messages_dropped_total 1\n"})
        EXPECT_NE(metrics.body.find(line), std::string::npos) << line << metrics.body;
    EXPECT_NE(metrics.body.find("kickwire_relay_bytes_in_total "), std::string::npos);
    EXPECT_NE(metrics.body.find("kickwire_relay_bytes_out_total "), std::string::npos);
    EXPECT_EQ(http_get(port(), "/healthz").body, "ok");
    EXPECT_EQ(http_get(port(), "/nothing").status, 404);
}

TEST(EmbeddedRelayTest, ReportsATakenPortAndStopsCleanly) {
    auto first = relay::EmbeddedRelay::start(0);
    ASSERT_TRUE(first);
    std::string error;
    // The first relay still holds the port it was given, so this start must return null and say
    // why.
    EXPECT_EQ(relay::EmbeddedRelay::start(first->port(), &error), nullptr);
    EXPECT_FALSE(error.empty());

    WsClient client;
    ASSERT_TRUE(client.connect(first->port()));
    EXPECT_FALSE(read_welcome(client).empty());
    first->stop();
    // Stopping has to end open connections as well as the listening. The second stop() below shows
    // that repeating it does no harm.
    EXPECT_TRUE(client.wait_closed(3s).has_value());
    first->stop();
    WsClient late;
    EXPECT_FALSE(late.connect(first->port()));
}

} // namespace
} // namespace kw::test

namespace kw::test {
namespace {

TEST_F(RelayFixture, PingsKeepAnsweringPeersAndSilentOnesAreClosed) {
    relay::RelayConfig config;
    config.ping_interval_ms = 50;
    config.idle_timeout_ms = 300;
    start_relay(config);
    auto answering = connect(), silent = connect();
    // Only a client that reads answers pings; "answering" sends nothing else for 900 ms.
    const auto until = std::chrono::steady_clock::now() + 900ms;
    // The 900 ms are three times the idle limit, so only the answers to pings can have kept this
    // connection open.
    while (std::chrono::steady_clock::now() < until)
        answering.client->read(20ms);
    // Waiting for the close reads from the connection, so it comes after the 900 ms; reading
    // earlier could have answered the pings and kept the client alive.
    EXPECT_TRUE(silent.client->wait_closed(2s).has_value());
    answering.client->send_json({{"type", "ping"}});
    EXPECT_TRUE(answering.client->read_type("pong"));
}

TEST_F(RelayFixture, ASilentPeerIsCutAtItsIdleDeadlineNotAtTheNextPing) {
    relay::RelayConfig config;
    // The first ping is not due for 20 s, so a close within the 3 s allowed below can only come
    // from the 300 ms idle deadline.
    config.ping_interval_ms = 20000;
    config.idle_timeout_ms = 300;
    start_relay(config);
    auto silent = connect();
    EXPECT_TRUE(silent.client->wait_closed(3s).has_value());
}

} // namespace
} // namespace kw::test
