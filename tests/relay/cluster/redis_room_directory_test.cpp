// The room directory: its renewal schedule on a manual clock, and the Redis implementation
// against a real redis-server (claims racing from two nodes, counts, release, Redis lost
// and back).

#include "engine/core/clock.h"
#include "relay/cluster/directory_ledger.h"
#include "relay/cluster/redis_room_directory.h"
#include "tests/relay/cluster/cluster_support.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>
#include <thread>

namespace kw::relay {
namespace {

using test::deadline_in;
using test::RedisServer;
using test::wait_until;

std::set<std::string>
names_of(const std::vector<std::pair<std::string, DirectoryLedger::Entry>>& due) {
    std::set<std::string> out;
    for (const auto& [name, entry] : due)
        out.insert(name);
    return out;
}

TEST(DirectoryLedger, RenewsEveryRoomEachHeartbeatAndFlushesChangedCountsInBatches) {
    kw::ManualClock clock;
    DirectoryLedger ledger(2000, 250);
    ledger.add("a", {{"p", "i", "a"}, "{}", 1});
    ledger.add("b", {{"p", "i", "b"}, "{}", 1});
    // The first tick renews everything; then nothing until a count changes or a heartbeat.
    EXPECT_EQ(names_of(ledger.take_due(clock.monotonic_ms())), (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(ledger.renewed_at(clock.monotonic_ms()));
    clock.advance_ms(250);
    EXPECT_TRUE(ledger.take_due(clock.monotonic_ms()).empty());

    // Several changes of one room in one flush period: one write, with the last count.
    ledger.set_peer_count("a", 2);
    ledger.set_peer_count("a", 3);
    ledger.set_peer_count("b", 1); // unchanged
    clock.advance_ms(100);
    EXPECT_TRUE(ledger.take_due(clock.monotonic_ms()).empty()) << "before the flush is due";
    clock.advance_ms(150);
    auto due = ledger.take_due(clock.monotonic_ms());
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].first, "a");
    EXPECT_EQ(due[0].second.peer_count, 3);
    EXPECT_FALSE(ledger.renewed_at(clock.monotonic_ms()));
    clock.advance_ms(250);
    EXPECT_TRUE(ledger.take_due(clock.monotonic_ms()).empty()) << "written once";

    // A removed room is never renewed; a heartbeat renews the rest.
    ledger.remove("b");
    ledger.set_peer_count("b", 5);
    clock.set_ms(2000);
    EXPECT_EQ(names_of(ledger.take_due(clock.monotonic_ms())), (std::set<std::string>{"a"}));
    EXPECT_TRUE(ledger.renewed_at(clock.monotonic_ms()));
    for (int step = 1; step < 8; ++step) {
        clock.advance_ms(250);
        EXPECT_TRUE(ledger.take_due(clock.monotonic_ms()).empty()) << clock.monotonic_ms();
    }
    clock.advance_ms(250);
    EXPECT_EQ(ledger.take_due(clock.monotonic_ms()).size(), 1u) << "the next heartbeat";

    // After the directory came back, everything goes again at once.
    ledger.renew_all_now();
    EXPECT_EQ(ledger.take_due(clock.monotonic_ms()).size(), 1u);
}

class RedisDirectory : public testing::Test {
  protected:
    void SetUp() override {
        if (RedisServer::binary().empty())
            GTEST_SKIP() << "redis-server is not installed (Debian package redis-server)";
        ASSERT_TRUE(redis.start());
    }

    std::unique_ptr<RedisRoomDirectory> node(const std::string& url) {
        ClusterOptions o;
        o.redis_host = "127.0.0.1";
        o.redis_port = redis.port();
        o.public_url = url;
        o.room_ttl_ms = 2000;
        o.heartbeat_ms = 300;
        o.count_flush_ms = 50;
        o.redis_timeout_ms = 2000; // a loaded machine answers late, not never
        o.retry_ms = 100;
        auto d = std::make_unique<RedisRoomDirectory>(o);
        d->start();
        EXPECT_TRUE(wait_until(deadline_in(10), [&] { return d->reachable(); }));
        return d;
    }

    static ClaimAnswer claim(RoomDirectory& d, const std::string& key, int64_t peers = 1) {
        std::promise<ClaimAnswer> answer;
        d.claim({"kw", "v1", key}, R"({"name":"R"})", peers,
                [&](const ClaimAnswer& a) { answer.set_value(a); });
        return answer.get_future().get();
    }

    static std::optional<std::vector<ListedRoom>> list(RoomDirectory& d) {
        std::promise<std::optional<std::vector<ListedRoom>>> rooms;
        d.list("kw", "v1", 100, [&](auto r) { rooms.set_value(std::move(r)); });
        return rooms.get_future().get();
    }

    static int64_t listed_count(RoomDirectory& d, const std::string& key) {
        if (auto rooms = list(d))
            for (const ListedRoom& r : *rooms)
                if (r.key == key)
                    return r.peer_count;
        return -1;
    }

    RedisServer redis;
};

TEST_F(RedisDirectory, TwoNodesClaimingTheSameKeysAtOnceNeverBothWin) {
    auto a = node("ws://node-a:1");
    auto b = node("ws://node-b:2");
    constexpr int KEYS = 40;
    std::map<std::string, std::vector<std::pair<std::string, ClaimAnswer>>> answers;
    std::mutex mutex;
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    auto racer = [&](RedisRoomDirectory& d) {
        start.wait();
        std::vector<std::future<ClaimAnswer>> pending;
        for (int i = 0; i < KEYS; ++i) {
            auto p = std::make_shared<std::promise<ClaimAnswer>>();
            pending.push_back(p->get_future());
            d.claim({"kw", "v1", "k" + std::to_string(i)}, "{}", 1,
                    [p](const ClaimAnswer& answer) { p->set_value(answer); });
        }
        for (int i = 0; i < KEYS; ++i) {
            const ClaimAnswer answer = pending[i].get();
            std::lock_guard lock(mutex);
            answers["k" + std::to_string(i)].emplace_back(d.public_url(), answer);
        }
    };
    std::thread ta(racer, std::ref(*a));
    std::thread tb(racer, std::ref(*b));
    go.set_value();
    ta.join();
    tb.join();
    ASSERT_EQ(answers.size(), static_cast<size_t>(KEYS));
    for (const auto& [key, both] : answers) {
        ASSERT_EQ(both.size(), 2u);
        // One node wins; the other is told where the room is: on the winner.
        const int won = (both[0].second.outcome == ClaimAnswer::Outcome::Claimed) +
                        (both[1].second.outcome == ClaimAnswer::Outcome::Claimed);
        EXPECT_EQ(won, 1) << key;
        for (int i = 0; i < 2; ++i)
            if (both[i].second.outcome != ClaimAnswer::Outcome::Claimed) {
                EXPECT_EQ(both[i].second.outcome, ClaimAnswer::Outcome::Elsewhere) << key;
                EXPECT_EQ(both[i].second.url, both[1 - i].first) << key;
            }
    }
    // A node claiming its own key again (a restart of the same node) keeps it.
    const auto again = claim(*a, "mine");
    EXPECT_EQ(again.outcome, ClaimAnswer::Outcome::Claimed);
    EXPECT_EQ(claim(*a, "mine").outcome, ClaimAnswer::Outcome::Claimed);
    const auto other = claim(*b, "mine");
    EXPECT_EQ(other.outcome, ClaimAnswer::Outcome::Elsewhere);
    EXPECT_EQ(other.url, "ws://node-a:1");
}

// A tick already due when the directory stops must not schedule the next one: stop() would
// wait for ever. Ticks every millisecond make that moment likely; a hang fails by timeout.
TEST_F(RedisDirectory, StopsWhileItsTicksAreDue) {
    for (int run = 0; run < 100; ++run) {
        ClusterOptions o;
        o.redis_host = "127.0.0.1";
        o.redis_port = redis.port();
        o.public_url = "ws://node-a:1";
        o.count_flush_ms = 1;
        RedisRoomDirectory d(o);
        d.start();
        ASSERT_TRUE(wait_until(deadline_in(10), [&] { return d.reachable(); }));
        ASSERT_EQ(claim(d, "k" + std::to_string(run)).outcome, ClaimAnswer::Outcome::Claimed);
        d.stop();
    }
}

TEST_F(RedisDirectory, CountsGoOutInBatchesRenewalKeepsARoomAndReleaseEndsIt) {
    auto a = node("ws://node-a:1");
    auto b = node("ws://node-b:2");
    ASSERT_EQ(claim(*a, "room1").outcome, ClaimAnswer::Outcome::Claimed);
    EXPECT_EQ(listed_count(*b, "room1"), 1);
    const auto rooms = list(*b);
    ASSERT_TRUE(rooms);
    ASSERT_EQ(rooms->size(), 1u);
    EXPECT_EQ(rooms->front().metadata_text, R"({"name":"R"})");

    a->set_peer_count({"kw", "v1", "room1"}, 2);
    a->set_peer_count({"kw", "v1", "room1"}, 4);
    EXPECT_TRUE(wait_until(deadline_in(10), [&] { return listed_count(*b, "room1") == 4; }));
    // Renewed by the heartbeat, the room outlives its expiry.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(listed_count(*b, "room1"), 4);
    EXPECT_NE(a->metrics_text().find("kickwire_relay_cluster_rooms 1\n"), std::string::npos)
        << a->metrics_text();

    a->release({"kw", "v1", "room1"});
    EXPECT_TRUE(wait_until(deadline_in(10), [&] { return listed_count(*b, "room1") == -1; }));
    EXPECT_EQ(claim(*b, "room1").outcome, ClaimAnswer::Outcome::Claimed);
}

TEST_F(RedisDirectory, WithoutRedisClaimsAreRefusedAndRoomsComeBackWithIt) {
    auto a = node("ws://node-a:1");
    ASSERT_EQ(claim(*a, "kept").outcome, ClaimAnswer::Outcome::Claimed);
    EXPECT_EQ(a->health_text(), "redis: up\n");

    redis.stop(); // its data goes with it
    EXPECT_TRUE(wait_until(deadline_in(10), [&] { return !a->reachable(); }));
    EXPECT_EQ(a->health_text(), "redis: down\n");
    EXPECT_NE(a->metrics_text().find("kickwire_relay_cluster_redis_up 0\n"), std::string::npos);
    EXPECT_EQ(claim(*a, "new").outcome, ClaimAnswer::Outcome::Unavailable);
    EXPECT_FALSE(list(*a));

    ASSERT_TRUE(redis.start());
    EXPECT_TRUE(wait_until(deadline_in(10), [&] { return a->reachable(); }));
    // The room this node still hosts is registered again.
    EXPECT_TRUE(wait_until(deadline_in(10), [&] { return listed_count(*a, "kept") == 1; }));
    EXPECT_EQ(claim(*a, "new").outcome, ClaimAnswer::Outcome::Claimed);
}

} // namespace
} // namespace kw::relay
