#include "relay/rate_limiter.h"
#include "relay/relay_hub.h"
#include "relay/room_directory.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kw::relay {
namespace {

struct RecordingSink final : PeerSink {
    std::vector<std::string> frames;
    int close_code = 0;
    void send(MessagePieces pieces) override {
        std::string& text = frames.emplace_back();
        for (std::string_view piece : pieces)
            text.append(piece);
    }
    void close(uint16_t code, std::string_view) override { close_code = code; }
};

TEST(RateLimiterTest, BurstThenRefillThenCloseAfterConsecutiveDropSeconds) {
    RateLimiter limiter(10, 20, 5);
    int accepted = 0;
    for (int i = 0; i < 25; ++i)
        accepted += limiter.take(0) == RateLimiter::Verdict::Accept;
    EXPECT_EQ(accepted, 20);
    // 100 ms refill 1 token.
    EXPECT_EQ(limiter.take(100), RateLimiter::Verdict::Accept);
    EXPECT_EQ(limiter.take(100), RateLimiter::Verdict::Drop);
    // Drops in seconds 0..5 are six consecutive seconds: the sixth closes.
    for (int64_t s = 1; s <= 4; ++s) {
        while (limiter.take(s * 1000) == RateLimiter::Verdict::Accept) {
        }
    }
    RateLimiter::Verdict last = RateLimiter::Verdict::Accept;
    while ((last = limiter.take(5000)) == RateLimiter::Verdict::Accept) {
    }
    EXPECT_EQ(last, RateLimiter::Verdict::Close);
}

TEST(RateLimiterTest, AQuietSecondResetsTheStreak) {
    RateLimiter limiter(1, 1, 2);
    for (int64_t s : {0, 1, 3, 4}) {
        EXPECT_EQ(limiter.take(s * 1000 + 999), RateLimiter::Verdict::Accept);
        EXPECT_EQ(limiter.take(s * 1000 + 999), RateLimiter::Verdict::Drop) << s;
    }
}

class HubTest : public ::testing::Test {
  protected:
    RelayConfig _config = [] {
        RelayConfig c;
        c.rate_per_second = 100;
        c.rate_burst = 10;
        c.drop_seconds_before_close = 2;
        return c;
    }();
    ManualClock _clock;
    RelayHub _hub{_config, _clock};
    std::shared_ptr<RecordingSink> _sink = std::make_shared<RecordingSink>();
    std::unique_ptr<Peer> _peer = _hub.connect(_sink);
};

TEST_F(HubTest, MalformedAnswersAreThrottledToOnePerSecond) {
    for (int i = 0; i < 5; ++i)
        _hub.receive_text(*_peer, "nonsense");
    _clock.advance_ms(999);
    _hub.receive_binary(*_peer, 3);
    _clock.advance_ms(1);
    _hub.receive_text(*_peer, "{}");
    ASSERT_EQ(_sink->frames.size(), 3u); // welcome + two answers
    EXPECT_EQ(_sink->frames[1], _sink->frames[2]);
    EXPECT_NE(_sink->frames[1].find("Malformed message."), std::string::npos);
}

TEST_F(HubTest, FloodingPastTheBudgetDropsThenCloses1008) {
    for (int i = 0; i < 50; ++i)
        _hub.receive_text(*_peer, R"({"type":"ping"})");
    EXPECT_EQ(_sink->frames.size(), 1u + 10u); // welcome + the burst's pongs
    EXPECT_EQ(_sink->close_code, 0);
    for (int s = 1; s <= 2; ++s) {
        _clock.advance_ms(1000);
        for (int i = 0; i < 200; ++i)
            _hub.receive_text(*_peer, R"({"type":"ping"})");
    }
    EXPECT_EQ(_sink->close_code, CLOSE_POLICY);
    EXPECT_NE(_hub.metrics_text().find("kickwire_relay_messages_dropped_total "),
              std::string::npos);
}

TEST_F(HubTest, DisconnectIsIdempotentAndFreesTheId) {
    EXPECT_EQ(_hub.connection_count(), 1);
    _hub.disconnect(*_peer);
    _hub.disconnect(*_peer);
    EXPECT_EQ(_hub.connection_count(), 0);
    _hub.receive_text(*_peer, R"({"type":"ping"})");
    EXPECT_EQ(_sink->frames.size(), 1u);
}

// A directory whose claims the test settles by hand, recording what the hub tells it.
struct ScriptedDirectory final : RoomDirectory {
    std::vector<std::pair<std::string, ClaimDone>> claims; // key, answer
    std::vector<std::string> released;
    std::map<std::string, int64_t> counts;

    void claim(const RoomAddress& room, std::string, int64_t, ClaimDone done) override {
        claims.emplace_back(room.key, std::move(done));
    }
    void set_peer_count(const RoomAddress& room, int64_t peers) override {
        counts[room.key] = peers;
    }
    void release(const RoomAddress& room) override { released.push_back(room.key); }
    void list(const std::string&, const std::string&, size_t, ListDone done) override {
        done(std::vector<ListedRoom>{{"far001", 3, R"({"name":"Far"})"}});
    }
    std::string metrics_text() const override { return "directory_metric 1\n"; }
    std::string health_text() const override { return "redis: up\n"; }

    void settle(size_t i, ClaimAnswer::Outcome outcome, std::string url = {}) {
        claims.at(i).second(ClaimAnswer{outcome, std::move(url)});
    }
};

class ClusterHubTest : public ::testing::Test {
  protected:
    struct Client {
        std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
        std::unique_ptr<Peer> peer;
        std::string last() const { return sink->frames.empty() ? "" : sink->frames.back(); }
    };

    Client connect() {
        Client c;
        c.peer = _hub.connect(c.sink);
        c.sink->frames.clear(); // the welcome
        return c;
    }
    void join(Client& c, const std::string& key) {
        _hub.receive_text(*c.peer, R"({"type":"join-room","payload":{"project":"p","key":")" + key +
                                       R"("}})");
    }

    RelayConfig _config;
    ManualClock _clock;
    ScriptedDirectory _directory;
    RelayHub _hub{_config, _clock, &_directory};
};

TEST_F(ClusterHubTest, ARoomOpensOnceClaimedAndJoinsMeanwhileWaitForIt) {
    Client host = connect(), early = connect();
    join(host, "k1");
    join(early, "k1");
    ASSERT_EQ(_directory.claims.size(), 1u) << "the second join finds the room being claimed";
    EXPECT_TRUE(host.sink->frames.empty());
    EXPECT_TRUE(early.sink->frames.empty());

    _directory.settle(0, ClaimAnswer::Outcome::Claimed);
    ASSERT_EQ(host.sink->frames.size(), 2u);
    EXPECT_NE(host.sink->frames[0].find(R"("type":"room-created")"), std::string::npos);
    EXPECT_EQ(host.sink->frames[1], R"({"type":"peer-joined","peerId":")" + early.peer->id + "\"}");
    EXPECT_NE(early.last().find(R"("type":"room-joined")"), std::string::npos);
    EXPECT_EQ(_directory.counts["k1"], 2);

    // Counts follow joins and leaves; the end goes to the directory.
    Client late = connect();
    join(late, "k1");
    EXPECT_EQ(_directory.counts["k1"], 3);
    _hub.disconnect(*late.peer);
    EXPECT_EQ(_directory.counts["k1"], 2);
    _hub.disconnect(*host.peer);
    EXPECT_EQ(_directory.released, std::vector<std::string>{"k1"});
    EXPECT_EQ(early.last(), R"({"type":"host-disconnected"})");
}

TEST_F(ClusterHubTest, AClaimRefusedSendsEveryoneWaitingElsewhereOrExplains) {
    Client host = connect(), early = connect();
    join(host, "k2");
    join(early, "k2");
    _directory.settle(0, ClaimAnswer::Outcome::Elsewhere, "wss://node-b.example.org");
    for (const Client* c : {&host, &early}) {
        auto answer = parse_json_object(c->last());
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["code"], "room_elsewhere");
        EXPECT_EQ((*answer)["url"], "wss://node-b.example.org");
    }
    EXPECT_TRUE(_directory.released.empty()) << "not ours to release";

    join(host, "k3");
    _directory.settle(1, ClaimAnswer::Outcome::Unavailable);
    auto answer = parse_json_object(host.last());
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["code"], "directory_unavailable");

    // Neither room exists here any more: the key can be claimed again.
    join(early, "k2");
    EXPECT_EQ(_directory.claims.size(), 3u);
}

TEST_F(ClusterHubTest, AHostLeavingBeforeTheClaimEndsTheRoomQuietly) {
    Client host = connect(), early = connect();
    join(host, "k4");
    join(early, "k4");
    _hub.disconnect(*host.peer);
    EXPECT_EQ(_directory.released, std::vector<std::string>{"k4"}) << "undoes the claim";
    auto answer = parse_json_object(early.last());
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["code"], "room_closed");
    const size_t frames = early.sink->frames.size();
    _directory.settle(0, ClaimAnswer::Outcome::Claimed); // too late: nobody hears of it
    EXPECT_EQ(early.sink->frames.size(), frames);
}

TEST_F(ClusterHubTest, ListsComeFromTheDirectoryAndHealthAndMetricsShowIt) {
    Client c = connect();
    _hub.receive_text(*c.peer, R"({"type":"list-rooms","payload":{"project":"p"}})");
    EXPECT_EQ(c.last(), R"({"type":"rooms-list","rooms":[{"key":"far001","peerCount":3,)"
                        R"("metadata":{"name":"Far"}}]})");
    EXPECT_EQ(_hub.health_text(), "ok\nredis: up\n");
    EXPECT_NE(_hub.metrics_text().find("directory_metric 1\n"), std::string::npos);

    RelayHub alone(_config, _clock);
    EXPECT_EQ(alone.health_text(), "ok");
}

} // namespace
} // namespace kw::relay
