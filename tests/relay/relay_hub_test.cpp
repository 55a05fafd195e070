#include "relay/rate_limiter.h"
#include "relay/relay_hub.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kw::relay
