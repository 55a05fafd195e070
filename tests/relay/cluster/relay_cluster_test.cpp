// Two real kickwire-relay nodes sharing a real redis-server, with real WebSocket clients:
// one room list for both, joins sent to the node that hosts the room, a dead node's rooms
// leaving the list, and Redis lost and back while both nodes run.

#include "tests/integration/process_support.h"
#include "tests/relay/cluster/cluster_support.h"
#include "tests/relay/ws_client_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <optional>

namespace kw::test {
namespace {

std::string health(const RelayNode& node) {
    return http_get(node.port, "/healthz").body;
}

Json join_message(const std::string& key, const Json& metadata = Json::object()) {
    return Json{
        {"type", "join-room"},
        {"payload", {{"project", "kw"}, {"instance", "v1"}, {"key", key}, {"metadata", metadata}}}};
}

// A client with its welcome read.
std::unique_ptr<WsClient> client_of(uint16_t port, std::string* id = nullptr) {
    auto c = std::make_unique<WsClient>();
    if (!c->connect(port))
        return nullptr;
    const std::string welcome = read_welcome(*c);
    if (id)
        *id = welcome;
    return welcome.empty() ? nullptr : std::move(c);
}

using Rooms = std::map<std::string, int64_t>;

// The keys and peer counts of the rooms a node lists; nothing when no list came in time.
std::optional<Rooms> listed(WsClient& c) {
    c.send_json({{"type", "list-rooms"}, {"payload", {{"project", "kw"}, {"instance", "v1"}}}});
    auto list = c.read_type("rooms-list");
    if (!list)
        return std::nullopt;
    Rooms out;
    for (const Json& room : read_array(*list, "rooms"))
        out[read_string(room, "key", "")] = read_int(room, "peerCount", -1);
    return out;
}

// The next message that is not a room list (a list that came late is skipped).
std::optional<Json> read_answer(WsClient& c) {
    for (;;) {
        auto message = c.read_json();
        if (!message || read_string(*message, "type", "") != "rooms-list")
            return message;
    }
}

class RelayCluster : public testing::Test {
  protected:
    void SetUp() override {
        if (RedisServer::binary().empty())
            GTEST_SKIP() << "redis-server is not installed (Debian package redis-server)";
        ASSERT_TRUE(redis.start());
        a = std::make_unique<RelayNode>(dir, "node-a", redis.url());
        b = std::make_unique<RelayNode>(dir, "node-b", redis.url());
        ASSERT_TRUE(a->ready()) << a->log();
        ASSERT_TRUE(b->ready()) << b->log();
        for (RelayNode* n : {a.get(), b.get()})
            ASSERT_TRUE(wait_until(deadline_in(10), [&] {
                return health(*n) == "ok\nredis: up\n";
            })) << n->log();
    }

    // A host on node a with a locked room "cup001".
    void host_on_a() {
        host = client_of(a->port, &host_id);
        ASSERT_TRUE(host);
        host->send_json(join_message("cup001", {{"name", "Cup"}, {"password", "pw"}}));
        auto created = host->read_json();
        ASSERT_TRUE(created);
        ASSERT_EQ(read_string(*created, "type", ""), "room-created") << created->dump();
        EXPECT_EQ(read_object(*created, "metadata"), (Json{{"name", "Cup"}, {"locked", true}}));
    }

    TempDir dir{"kw-cluster"};
    RedisServer redis;
    std::unique_ptr<RelayNode> a, b;
    std::unique_ptr<WsClient> host;
    std::string host_id;
};

TEST_F(RelayCluster, ARoomOnOneNodeIsListedOnTheOtherAndItsJoinIsSentThere) {
    host_on_a();
    auto guest = client_of(b->port);
    ASSERT_TRUE(guest);
    EXPECT_EQ(listed(*guest), (Rooms{{"cup001", 1}}));
    guest->send_json(
        {{"type", "list-rooms"}, {"payload", {{"project", "kw"}, {"instance", "v1"}}}});
    auto list = guest->read_type("rooms-list");
    ASSERT_TRUE(list);
    // Only "locked" travels: the password stays on node a.
    EXPECT_EQ((*list)["rooms"][0]["metadata"], (Json{{"name", "Cup"}, {"locked", true}}));

    guest->send_json(join_message("cup001", {{"password", "pw"}}));
    auto refusal = guest->read_json();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(read_string(*refusal, "type", ""), "error");
    EXPECT_EQ(read_string(*refusal, "code", ""), "room_elsewhere");
    EXPECT_EQ(read_string(*refusal, "url", ""), a->url());

    std::string guest_id;
    auto moved = client_of(a->port, &guest_id);
    ASSERT_TRUE(moved);
    moved->send_json(join_message("cup001", {{"password", "pw"}}));
    auto joined = moved->read_type("room-joined");
    ASSERT_TRUE(joined);
    EXPECT_EQ(read_string(*joined, "hostId", ""), host_id);
    auto peer_joined = host->read_type("peer-joined");
    ASSERT_TRUE(peer_joined);
    EXPECT_EQ(read_string(*peer_joined, "peerId", ""), guest_id);

    // They play: data both ways, forwarded on node a.
    moved->send_json({{"type", "data"}, {"target", host_id}, {"payload", {{"kind", "input"}}}});
    auto at_host = host->read_type("data");
    ASSERT_TRUE(at_host);
    EXPECT_EQ(read_string(*at_host, "sender", ""), guest_id);
    host->send_json({{"type", "data"}, {"target", guest_id}, {"payload", {{"kind", "snap"}}}});
    auto at_guest = moved->read_type("data");
    ASSERT_TRUE(at_guest);
    EXPECT_EQ((*at_guest)["payload"]["kind"], "snap");

    // The count reaches node b's list within a batch; /metrics counts the cluster's rooms.
    EXPECT_TRUE(wait_until(deadline_in(10), [&] {
        return listed(*guest) == Rooms{{"cup001", 2}};
    }));
    EXPECT_TRUE(wait_until(deadline_in(10), [&] {
        return http_get(b->port, "/metrics").body.find("kickwire_relay_cluster_rooms 1\n") !=
               std::string::npos;
    }));

    // The same key created on node b is sent to node a as well: never two rooms of one key.
    auto rival = client_of(b->port);
    ASSERT_TRUE(rival);
    rival->send_json(join_message("cup001"));
    auto rival_answer = rival->read_json();
    ASSERT_TRUE(rival_answer);
    EXPECT_EQ(read_string(*rival_answer, "code", ""), "room_elsewhere");
}

TEST_F(RelayCluster, ADeadNodesRoomsLeaveTheListAfterTheExpiry) {
    host_on_a();
    auto guest = client_of(b->port);
    ASSERT_TRUE(guest);
    ASSERT_EQ(listed(*guest), (Rooms{{"cup001", 1}}));
    a->kill();
    // Node b lists only its own rooms (none) while its link to Redis is briefly away, as on
    // a loaded machine: an empty list counts only while the directory answers.
    EXPECT_TRUE(wait_until(deadline_in(15), [&] {
        return health(*b) == "ok\nredis: up\n" && listed(*guest) == Rooms{} &&
               health(*b) == "ok\nredis: up\n";
    }));
    // The key is free again: node b may now host it. A join that still finds the key held,
    // or the directory away, is refused and may be sent again.
    std::optional<Json> answer;
    EXPECT_TRUE(wait_until(deadline_in(10), [&] {
        guest->send_json(join_message("cup001"));
        answer = read_answer(*guest);
        const std::string code = answer ? read_string(*answer, "code", "") : "";
        return code != "room_elsewhere" && code != "directory_unavailable";
    }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(read_string(*answer, "type", ""), "room-created") << answer->dump();
}

TEST_F(RelayCluster, WithoutRedisRoomsPlayOnCreatesAreRefusedAndAllComesBack) {
    host_on_a();
    std::string member_id;
    auto member = client_of(a->port, &member_id);
    ASSERT_TRUE(member);
    member->send_json(join_message("cup001", {{"password", "pw"}}));
    ASSERT_TRUE(member->read_type("room-joined"));
    ASSERT_TRUE(host->read_type("peer-joined"));

    redis.stop();
    ASSERT_TRUE(wait_until(deadline_in(10), [&] { return health(*a) == "ok\nredis: down\n"; }));
    EXPECT_NE(http_get(a->port, "/metrics").body.find("kickwire_relay_cluster_redis_up 0\n"),
              std::string::npos);
    // Forwarding is local: the room carries on.
    member->send_json({{"type", "data"}, {"target", host_id}, {"payload", {{"n", 1}}}});
    auto data = host->read_type("data");
    ASSERT_TRUE(data);
    EXPECT_EQ(read_string(*data, "sender", ""), member_id);
    // A create that cannot be registered is refused, clearly.
    auto creator = client_of(b->port);
    ASSERT_TRUE(creator);
    creator->send_json(join_message("new001"));
    auto refused = creator->read_json();
    ASSERT_TRUE(refused);
    EXPECT_EQ(read_string(*refused, "code", ""), "directory_unavailable") << refused->dump();
    EXPECT_FALSE(read_string(*refused, "message", "").empty());
    // A node lists its own rooms meanwhile.
    auto local = client_of(a->port);
    ASSERT_TRUE(local);
    EXPECT_EQ(listed(*local), (Rooms{{"cup001", 2}}));

    // Redis comes back empty: node a registers its room again, and creates work.
    ASSERT_TRUE(redis.start());
    EXPECT_TRUE(wait_until(deadline_in(10), [&] { return health(*b) == "ok\nredis: up\n"; }));
    EXPECT_TRUE(wait_until(deadline_in(10), [&] {
        return listed(*creator) == Rooms{{"cup001", 2}};
    }));
    creator->send_json(join_message("new001"));
    auto created = creator->read_json();
    ASSERT_TRUE(created);
    EXPECT_EQ(read_string(*created, "type", ""), "room-created");
}

} // namespace
} // namespace kw::test
