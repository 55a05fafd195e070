/*
 * Drives the rate limiter and the hub's message handling with a clock moved by hand and sinks that
 * record frames, so that frame counts and delays can be checked exactly. A test hands raw frames
 * to the hub on behalf of one peer and then reads what the sinks collected. Without a directory a
 * join opens its room at once; the cluster tests put a scripted directory behind the hub, and
 * there a room stays pending until the test settles its claim. Time stands still unless a test
 * advances it, so long loops have to move the clock to earn back message budget.
 */
#include "relay/rate_limiter.h"
#include "relay/relay_hub.h"
#include "relay/room_directory.h"
#include "tests/relay/recording_sink.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

namespace kw::relay {
namespace {

TEST(RateLimiterTest, BurstThenRefillThenCloseAfterConsecutiveDropSeconds) {
    // Ten tokens a second, a bucket of 20 and five drop seconds tolerated. Of 25 takes at time 0
    // the bucket covers 20, and the other 5 make second 0 the first of the streak.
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
        // Uses up what the past second refilled, at most 10 tokens, and ends on the first take
        // that is not accepted. This gives seconds 1 to 4 the drop that keeps the streak unbroken.
        while (limiter.take(s * 1000) == RateLimiter::Verdict::Accept) {
        }
    }
    RateLimiter::Verdict last = RateLimiter::Verdict::Accept;
    // The refilled tokens have to go first, because an accepted take tells nothing about the
    // streak. The verdict that ends the loop belongs to the sixth drop second, one past the limit
    // of 5.
    while ((last = limiter.take(5000)) == RateLimiter::Verdict::Accept) {
    }
    EXPECT_EQ(last, RateLimiter::Verdict::Close);
}

TEST(RateLimiterTest, AQuietSecondResetsTheStreak) {
    // One token a second, a bucket of one and two drop seconds tolerated. Drops fall in seconds 0,
    // 1, 3 and 4. If the streak ran on across the quiet second 2, the drop in second 3 would be
    // the third and give Close.
    RateLimiter limiter(1, 1, 2);
    for (int64_t s : {0, 1, 3, 4}) {
        EXPECT_EQ(limiter.take(s * 1000 + 999), RateLimiter::Verdict::Accept);
        EXPECT_EQ(limiter.take(s * 1000 + 999), RateLimiter::Verdict::Drop) << s;
    }
}

class HubTest : public ::testing::Test {
  protected:
    // The hub below is built from this config before a test body runs, hence the lambda. The small
    // numbers keep loops short: a burst of 10, and a close in the third drop second running.
    RelayConfig _config = [] {
        RelayConfig c;
        c.rate_per_second = 100;
        c.rate_burst = 10;
        c.drop_seconds_before_close = 2;
        return c;
    }();
    ManualClock _clock;
    // Declared after the config and clock it is given and before the peer it hands out. Members
    // are destroyed in reverse order, so the peer goes before the hub.
    RelayHub _hub{_config, _clock};
    std::shared_ptr<RecordingSink> _sink = std::make_shared<RecordingSink>();
    std::unique_ptr<Peer> _peer = _hub.connect(_sink);
};

// The five frames at the start share one answer. At 999 ms the binary frame gets none, and 1 ms
// later the next bad frame is answered again. An unanswered frame therefore does not push the next
// answer back.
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
        // 200 pings are far more than the 10 tokens the bucket can hold, so both of these seconds
        // end in drops. Together with the 40 pings dropped before the loop they make three drop
        // seconds running, one more than is tolerated.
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
    // The Peer object outlives its connection here, so a frame handed in late has to be ignored:
    // the sink still holds just the welcome.
    _hub.receive_text(*_peer, R"({"type":"ping"})");
    EXPECT_EQ(_sink->frames.size(), 1u);
}

// A directory whose claims the test settles by hand, recording what the hub tells it.
struct ScriptedDirectory final : RoomDirectory {
    // claim() only parks the callback, and the room stays pending until settle() runs it. Settled
    // entries are kept, so an index always means the order in which the hub made its claims.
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
    // Answers inside the call with one fixed room, whatever was asked for, so the hub's reply is
    // already in the sink when receive_text() returns.
    void list(const std::string&, const std::string&, size_t, ListDone done) override {
        done(std::vector<ListedRoom>{{"far001", 3, R"({"name":"Far"})"}});
    }
    std::string metrics_text() const override { return "directory_metric 1\n"; }
    std::string health_text() const override { return "redis: up\n"; }

    // Runs the hub's callback on the caller's stack, so its effects can be checked on the next
    // line. at() throws for a claim that was not made instead of reading past the end.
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
    // Takes the address of the directory, which is declared above it so that it is built first and
    // destroyed last.
    RelayHub _hub{_config, _clock, &_directory};
};

TEST_F(ClusterHubTest, ARoomOpensOnceClaimedAndJoinsMeanwhileWaitForIt) {
    Client host = connect(), early = connect();
    join(host, "k1");
    join(early, "k1");
    ASSERT_EQ(_directory.claims.size(), 1u) << "the second join finds the room being claimed";
    EXPECT_TRUE(host.sink->frames.empty());
    EXPECT_TRUE(early.sink->frames.empty());

    // Settling the claim plays back both waiting joins in order: the room opens for the host, then
    // the early guest is let in. That is why the host sees room-created before peer-joined.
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
    // A room left over for k2 would have taken this join without asking the directory, so a third
    // claim shows that the refusal removed it.
    EXPECT_EQ(_directory.claims.size(), 3u);
}

TEST_F(ClusterHubTest, AHostLeavingBeforeTheClaimEndsTheRoomQuietly) {
    Client host = connect(), early = connect();
    join(host, "k4");
    join(early, "k4");
    // The claim is still unanswered, so the directory may yet grant it. Releasing the key now
    // keeps it from staying taken for a room that has no host.
    _hub.disconnect(*host.peer);
    EXPECT_EQ(_directory.released, std::vector<std::string>{"k4"}) << "undoes the claim";
    auto answer = parse_json_object(early.last());
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["code"], "room_closed");
    // The callback is still parked and runs after its room is gone. The count taken here shows
    // that the late grant sends the guest nothing more.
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

// Two peers in one room, for what a member receives.
class HubRoomTest : public HubTest {
  protected:
    // The order decides the roles: _peer opens the room and is its host, _guest joins it. Emptying
    // both sinks afterwards leaves a test with only the frames it causes itself.
    void SetUp() override {
        _hub.receive_text(*_peer, join_text("room", "{}"));
        _hub.receive_text(*_guest, join_text("room", "{}"));
        _sink->frames.clear();
        _guest_sink->frames.clear();
    }
    static std::string join_text(std::string_view key, std::string_view metadata) {
        return R"({"type":"join-room","payload":{"project":"p","key":")" + std::string(key) +
               R"(","metadata":)" + std::string(metadata) + "}}";
    }
    std::shared_ptr<RecordingSink> _guest_sink = std::make_shared<RecordingSink>();
    std::unique_ptr<Peer> _guest = _hub.connect(_guest_sink);
};

TEST_F(HubRoomTest, DataIsForwardedAroundTheSendersOwnPayloadBytes) {
    const std::string to_host = R"({"target":")" + _peer->id + R"(",)";
    const std::string from_guest = R"({"type":"data","sender":")" + _guest->id + R"(","payload":)";
    // Each frame goes from the guest to the host. A payload the quick look understands is passed
    // on as written. In the others, {"n": 1} loses its space, the last of two payload keys wins,
    // and an integer too large for 64 bits comes out as a rounded double.
    const struct {
        std::string text;
        std::string delivered; // "" for nothing
    } cases[] = {
        // Kept byte for byte: spacing, number spelling, escapes, key order.
        {to_host + R"( "payload" : {"b":1.50, "a":"\u00e9\n"} , "type":"data"})",
         from_guest + R"({"b":1.50, "a":"\u00e9\n"}})"},
        {to_host + R"("type":"data","payload":[1,[2,{"x":"]}\""}]]})",
         from_guest + R"([1,[2,{"x":"]}\""}]]})"},
        {to_host + R"("type":"data","payload":null})", from_guest + "null}"},
        // Forms the quick look leaves to the full parser, which re-serialises the payload.
        {to_host + R"("type":"d\u0061ta","payload":{"n": 1}})", from_guest + R"({"n":1}})"},
        {to_host + R"("type":"data","payload":1,"payload":2})", from_guest + "2}"},
        {to_host + R"("typ\u0065":"data","payload":3})", from_guest + "3}"},
        {to_host + R"("type":"data","payload":123456789012345678901234567890})",
         from_guest + "1.2345678901234568e+29}"},
        {"\xEF\xBB\xBF" + to_host + R"("type":"data","payload":true})", from_guest + "true}"},
        // Dropped quietly: not a member of the sender's room.
        {R"({"type":"data","target":"nobody","payload":1})", ""},
    };
    for (const auto& c : cases) {
        _sink->frames.clear();
        _guest_sink->frames.clear();
        _hub.receive_text(*_guest, c.text);
        EXPECT_TRUE(_guest_sink->frames.empty()) << c.text;
        if (c.delivered.empty()) {
            EXPECT_TRUE(_sink->frames.empty()) << c.text;
        } else {
            ASSERT_EQ(_sink->frames.size(), 1u) << c.text;
            EXPECT_EQ(_sink->frames[0], c.delivered);
        }
        _clock.advance_ms(1000); // a fresh budget for every case
    }
}

TEST_F(HubRoomTest, BadDataIsAnsweredAsMalformed) {
    // The host's sink is not cleared between cases, so its staying empty shows that no rejected
    // frame was forwarded, and the one frame at the end must be the accepted one.
    const std::string host = _peer->id;
    // Nesting counts the outer object: 64 brackets inside it make 65 levels and are refused, while
    // the 63 used after the loop make exactly 64.
    for (const std::string& text : std::vector<std::string>{
             R"({"type":"data","target":")" + host + R"("})",               // no payload
             R"({"type":"data","target":7,"payload":1})",                   // target not a string
             R"({"type":"data","target":")" + host + R"(","payload":[1,})", // not JSON
             R"({"type":"data","target":")" + host + R"(","payload":)" + std::string(64, '[') +
                 std::string(64, ']') + "}", // deeper than 64
             R"({"type":5})", R"(["data"])", R"({"type":"dat"})"}) {
        _guest_sink->frames.clear();
        _hub.receive_text(*_guest, text);
        ASSERT_EQ(_guest_sink->frames.size(), 1u) << text;
        EXPECT_NE(_guest_sink->frames[0].find("Malformed message."), std::string::npos) << text;
        EXPECT_TRUE(_sink->frames.empty()) << text;
        // Malformed answers come at most once a second, so without this step the next case would
        // get none and fail its frame count.
        _clock.advance_ms(1000);
    }
    // 64 levels, the object included, are fine.
    _hub.receive_text(*_guest, R"({"type":"data","target":")" + host + R"(","payload":)" +
                                   std::string(63, '[') + std::string(63, ']') + "}");
    EXPECT_EQ(_sink->frames.size(), 1u);
}

TEST_F(HubTest, MetadataAboveTheCapIsAnInvalidJoin) {
    // {"n":"xx...x"} is 8 bytes around the text; the password never counts.
    _config.max_metadata_bytes = 40;
    RelayHub hub(_config, _clock);
    auto sink = std::make_shared<RecordingSink>();
    auto peer = hub.connect(sink);
    // With the 8 bytes around it, a text of 32 makes 40, exactly the cap, and 33 makes 41. The
    // third row adds a password that would go well past the cap if it counted. It also joins k32
    // again, which this peer already hosts, and still expects room-created as the only frame.
    for (auto [fill, password, accepted] : {std::tuple{32, "", true},
                                            {33, "", false},
                                            {32, "a-long-password-is-no-metadata", true}}) {
        sink->frames.clear();
        std::string metadata = R"({"n":")" + std::string(static_cast<size_t>(fill), 'x') + '"';
        if (*password)
            metadata += std::string(R"(,"password":")") + password + '"';
        hub.receive_text(*peer, R"({"type":"join-room","payload":{"project":"p","key":"k)" +
                                    std::to_string(fill) + R"(","metadata":)" + metadata + "}}}");
        ASSERT_EQ(sink->frames.size(), 1u);
        EXPECT_EQ(sink->frames[0].find("room-created") != std::string::npos, accepted)
            << fill << sink->frames[0];
        if (!accepted) {
            EXPECT_NE(sink->frames[0].find("Invalid join request."), std::string::npos);
        }
        _clock.advance_ms(1000);
    }
}

TEST_F(HubTest, RoomsListStaysWithinItsEntryAndByteCaps) {
    _config.rate_burst = 1000;
    // The last row is decided by bytes. One entry here takes 67 bytes and the answer without
    // entries 32, so five entries with four commas make 371. A sixth would bring it to 439, above
    // the cap of 400.
    const struct {
        int max_rooms;
        size_t max_bytes;
        size_t listed;
    } cases[] = {{500, 1000000, 20}, {7, 1000000, 7}, {500, 400, 5}};
    for (const auto& c : cases) {
        _config.max_listed_rooms = c.max_rooms;
        _config.max_list_bytes = c.max_bytes;
        RelayHub hub(_config, _clock);
        // Keeps the 20 hosts connected until the viewer has its answer, because a room ends when
        // its host leaves.
        std::vector<std::pair<std::shared_ptr<RecordingSink>, std::unique_ptr<Peer>>> hosts;
        for (int i = 0; i < 20; ++i) {
            auto sink = std::make_shared<RecordingSink>();
            auto peer = hub.connect(sink);
            hub.receive_text(*peer, R"({"type":"join-room","payload":{"project":"p","key":"room)" +
                                        std::to_string(100 + i) +
                                        R"(","metadata":{"name":"evening match"}}})");
            hosts.emplace_back(sink, std::move(peer));
        }
        auto sink = std::make_shared<RecordingSink>();
        auto viewer = hub.connect(sink);
        hub.receive_text(*viewer, R"({"type":"list-rooms","payload":{"project":"p"}})");
        ASSERT_EQ(sink->frames.size(), 2u);
        const std::string& answer = sink->frames[1];
        EXPECT_LE(answer.size(), c.max_bytes);
        auto parsed = parse_json_object(answer);
        ASSERT_TRUE(parsed) << answer;
        EXPECT_EQ(read_array(*parsed, "rooms").size(), c.listed)
            << c.max_rooms << " " << c.max_bytes;
    }
}

TEST_F(HubTest, WrongPasswordsPastTheFifthWaitADoublingDelay) {
    auto host_sink = std::make_shared<RecordingSink>();
    auto host = _hub.connect(host_sink);
    _hub.receive_text(*host, R"({"type":"join-room","payload":{"project":"p","key":"locked",)"
                             R"("metadata":{"password":"right"}}})");
    const std::string wrong = R"({"type":"join-room","payload":{"project":"p","key":"locked",)"
                              R"("metadata":{"password":"guess"}}})";
    const std::string right = R"({"type":"join-room","payload":{"project":"p","key":"locked",)"
                              R"("metadata":{"password":"right"}}})";
    auto answers = [this] { return _sink->frames.size() - 1; }; // after the welcome
    for (int i = 1; i <= FREE_WRONG_PASSWORDS; ++i) {
        _hub.receive_text(*_peer, wrong);
        EXPECT_EQ(answers(), static_cast<size_t>(i));
        EXPECT_FALSE(_hub.holding(*_peer));
    }
    // The wait starts at 250 ms with the first wrong password past the free ones and doubles up to
    // 4000 ms; that value stands twice to check that it grows no further.
    for (int64_t delay : {250, 500, 1000, 2000, 4000, 4000}) {
        _clock.advance_ms(1000); // the join budget is not what slows this down
        const size_t before = answers();
        _hub.receive_text(*_peer, wrong);
        ASSERT_TRUE(_hub.holding(*_peer));
        EXPECT_EQ(answers(), before);
        // The hub notes when the answer is due, and its caller has to let it out. The test does so
        // by moving the clock to that moment and calling release_held().
        EXPECT_EQ(_peer->held_until_ms, _clock.monotonic_ms() + delay);
        _clock.advance_ms(delay);
        _hub.release_held(*_peer);
        ASSERT_EQ(answers(), before + 1);
        EXPECT_NE(_sink->frames.back().find(R"("code":"wrong_password")"), std::string::npos);
    }
    // The right password is answered at once, and a frame handed in while an answer is held
    // releases it first, so the answers keep their order.
    _hub.receive_text(*_peer, wrong);
    _hub.receive_text(*_peer, right);
    ASSERT_GE(_sink->frames.size(), 2u);
    EXPECT_NE(_sink->frames[_sink->frames.size() - 2].find("Wrong password."), std::string::npos);
    EXPECT_NE(_sink->frames.back().find("room-joined"), std::string::npos);
}

} // namespace
} // namespace kw::relay
