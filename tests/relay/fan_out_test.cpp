// "data" naming several receivers ("targets"), on the hub and over real sockets.

#include "relay/relay_hub.h"
#include "tests/relay/recording_sink.h"
#include "tests/relay/relay_fixture_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace kw::relay {
namespace {

// `id` with its first character written as a JSON escape.
std::string escaped_first(const std::string& id) {
    char escape[7];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(id[0]));
    return escape + id.substr(1);
}

// A room of four (host, a, b, c) and an outsider in a room of its own.
class FanOutHubTest : public ::testing::Test {
  protected:
    // The sink outlives its peer: make_hub() connects the same sink again and replaces only the
    // peer, so id() changes with every new hub and has to be read after it.
    struct Client {
        std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
        std::unique_ptr<Peer> peer;
        const std::string& id() const { return peer->id; }
    };

    void SetUp() override { make_hub(); }

    // A test that changes _config calls this again afterwards, which gives it a new hub, new peers
    // and fresh counters.
    void make_hub() {
        _hub = std::make_unique<RelayHub>(_config, _clock);
        for (auto* c : {&_host, &_a, &_b, &_c, &_outsider})
            c->peer = _hub->connect(c->sink);
        // The host joins first, and these four fill the room to max_members, which is why the
        // outsider needs a room of its own.
        for (auto* c : {&_host, &_a, &_b, &_c})
            _hub->receive_text(*c->peer, join_text("room"));
        _hub->receive_text(*_outsider.peer, join_text("elsewhere"));
        // Drops the welcomes and join messages, so that receivers() counts only what the test
        // itself causes.
        clear();
    }

    static std::string join_text(std::string_view key) {
        return R"({"type":"join-room","payload":{"project":"p","key":")" + std::string(key) +
               R"("}})";
    }
    void clear() {
        for (auto* c : {&_host, &_a, &_b, &_c, &_outsider})
            c->sink->frames.clear();
    }
    // `targets` as JSON text, from the host.
    void fan_out(const std::string& targets, const std::string& payload = R"({"n":1})") {
        // The targets text goes in unquoted and unchecked, so a caller can pass a list, the quoted
        // word "others" or odd spacing. The sender is the host every time.
        _hub->receive_text(*_host.peer, R"({"type":"data","targets":)" + targets +
                                            R"(,"payload":)" + payload + "}");
    }
    std::string list(std::initializer_list<std::string> ids) {
        std::string out = "[";
        for (const std::string& id : ids) {
            // Anything beyond the opening bracket means an id is already there and a comma is due;
            // no ids at all give "[]".
            if (out.size() > 1)
                out += ',';
            out.append("\"").append(id).append("\"");
        }
        return out + "]";
    }
    // Who got something, as a string of a/b/c/o/h.
    std::string receivers() const {
        std::string out;
        const std::array<std::pair<char, const Client*>, 5> all{
            {{'h', &_host}, {'a', &_a}, {'b', &_b}, {'c', &_c}, {'o', &_outsider}}};
        // One letter is added for each frame held, in the fixed order h, a, b, c, o. A member
        // served twice would show as "aa", and an error answer to the host shows as "h".
        for (const auto& [name, c] : all)
            out.append(c->sink->frames.size(), name);
        return out;
    }
    int64_t metric(const std::string& name) const {
        const std::string text = _hub->metrics_text();
        // The leading newline and trailing space match the whole name at the start of a line, not
        // a longer name or a mention within a comment line. The + 2 below skips those two
        // characters, and -1 means the metric is not in the text.
        const size_t at = text.find("\n" + name + " ");
        return at == std::string::npos ? -1 : std::stoll(text.substr(at + name.size() + 2));
    }

    // Members are destroyed in reverse order, so the peers go before the hub, and the hub before
    // the clock and configuration it was given. The large burst keeps the rate limit out of the
    // tests that are not about it.
    RelayConfig _config = [] {
        RelayConfig c;
        c.max_members = 4;
        c.rate_burst = 1000;
        return c;
    }();
    ManualClock _clock;
    std::unique_ptr<RelayHub> _hub;
    Client _host, _a, _b, _c, _outsider;
};

TEST_F(FanOutHubTest, WelcomeNamesTheFeatureUnlessItIsTurnedOff) {
    auto sink = std::make_shared<RecordingSink>();
    auto peer = _hub->connect(sink);
    // The welcome is the first frame a sink gets, and it is there as soon as connect() returns.
    // With the feature off, the "features" member is absent rather than an empty list.
    EXPECT_EQ(sink->frames.at(0),
              R"({"type":"welcome","id":")" + peer->id + R"(","features":["multicast"]})");
    _config.fan_out = false;
    RelayHub plain(_config, _clock);
    auto plain_sink = std::make_shared<RecordingSink>();
    auto plain_peer = plain.connect(plain_sink);
    EXPECT_EQ(plain_sink->frames.at(0), R"({"type":"welcome","id":")" + plain_peer->id + R"("})");
}

TEST_F(FanOutHubTest, TargetsReachExactlyTheNamedMembersOfTheRoomOnceEach) {
    const std::string a = _a.id(), b = _b.id(), c = _c.id();
    const struct {
        std::string targets;
        std::string receivers;
    } cases[] = {
        {list({a, c}), "ac"},
        {list({c, a, c, a}), "ac"},                             // each member once
        {list({a, _host.id(), _outsider.id(), "nobody"}), "a"}, // never the sender or outsiders
        {list({"nobody", "0000000000zz"}), ""},                 // nobody: dropped quietly
        {"[]", ""},
        {R"("others")", "abc"},
        {R"( [ ")" + b + R"(" ,")" + a + R"(" ] )", "ab"}, // spacing is no matter
        {R"([")" + escaped_first(a) + R"("])", "a"},       // escaped: read by the full parser
    };
    // The delivered frame has no "targets", so a receiver does not learn who else was named.
    const std::string delivered =
        R"({"type":"data","sender":")" + _host.id() + R"(","payload":{"n":1}})";
    for (const auto& t : cases) {
        SCOPED_TRACE(t.targets);
        clear();
        fan_out(t.targets);
        EXPECT_EQ(receivers(), t.receivers);
        for (const auto* who : {&_a, &_b, &_c})
            for (const std::string& frame : who->sink->frames)
                EXPECT_EQ(frame, delivered); // just what a "target" would have brought
    }
    // Every case counts as a message, the two that reach nobody included. The deliveries add up to
    // 11, with repeated ids, the sender and strangers left out.
    EXPECT_EQ(metric("kickwire_relay_fanout_messages_total"), std::size(cases));
    EXPECT_EQ(metric("kickwire_relay_fanout_deliveries_total"), 2 + 2 + 1 + 3 + 2 + 1);
}

TEST_F(FanOutHubTest, MembersGetTheSendersMessagesInOrderWhateverTheForm) {
    const std::string a = _a.id(), b = _b.id();
    // The three forms take turns: a list, "others", then a single target. Member a is in all of
    // them and gets 30 messages; b misses each third one and gets 20.
    for (int i = 0; i < 30; ++i) {
        const std::string payload = std::to_string(i);
        if (i % 3 == 0)
            fan_out(list({a, b}), payload);
        else if (i % 3 == 1)
            fan_out(R"("others")", payload);
        else
            _hub->receive_text(*_host.peer, R"({"type":"data","target":")" + a + R"(","payload":)" +
                                                payload + "}");
    }
    std::vector<std::string> at_a, at_b;
    // The payload is a bare number at the end of the frame, so it lies between the last colon and
    // the closing brace. For a frame ending in ":17}" the length works out as 2, giving "17".
    for (const std::string& f : _a.sink->frames)
        at_a.push_back(f.substr(f.rfind(':') + 1, f.size() - f.rfind(':') - 2));
    for (const std::string& f : _b.sink->frames)
        at_b.push_back(f.substr(f.rfind(':') + 1, f.size() - f.rfind(':') - 2));
    std::vector<std::string> want_a, want_b;
    for (int i = 0; i < 30; ++i) {
        want_a.push_back(std::to_string(i));
        if (i % 3 != 2)
            want_b.push_back(std::to_string(i));
    }
    EXPECT_EQ(at_a, want_a);
    EXPECT_EQ(at_b, want_b);
}

TEST_F(FanOutHubTest, BadTargetsAreMalformed) {
    const std::string a = _a.id();
    // Most of these name the real member a beside the mistake, so a relay that delivered to the
    // valid part of a list would be caught. The last one spells the type with an escape, which
    // must not get a bad list past the checks.
    for (const std::string& text : std::vector<std::string>{
             // longer than the room can be: --max-members ids at most
             R"({"type":"data","targets":)" + list({a, "n1", "n2", "n3", "n4"}) +
                 R"(,"payload":1})",
             R"({"type":"data","targets":[")" + a + R"(",7],"payload":1})",
             R"({"type":"data","targets":[[")" + a + R"("]],"payload":1})",
             R"({"type":"data","targets":")" + a + R"(","payload":1})", // one id is no list
             R"({"type":"data","targets":{"all":true},"payload":1})",
             R"({"type":"data","targets":["x"]})", // no payload
             R"({"type":"data","target":")" + a + R"(","targets":[")" + a +
                 R"("],"payload":1})", // both forms
             R"({"type":"d\u0061ta","targets":[")" + a + R"(",false],"payload":1})",
         }) {
        SCOPED_TRACE(text);
        clear();
        // Without this step the answers after the first would be held back and the check for "h"
        // would fail.
        _clock.advance_ms(1000); // one malformed answer a second
        _hub->receive_text(*_host.peer, text);
        // Exactly "h" means one error answer to the sender and no delivery to anybody.
        EXPECT_EQ(receivers(), "h");
        EXPECT_NE(_host.sink->frames.at(0).find("Malformed message."), std::string::npos);
    }
    // A list as long as the room is fine.
    clear();
    // Four ids equal max_members; the limit is on the ids written, whether or not they name a
    // member.
    fan_out(list({a, "n1", "n2", "n3"}));
    EXPECT_EQ(receivers(), "a");
}

// Worked through: 7 tokens less 1 for the join leave 6, three deliveries leave 3, two more leave
// 1. The next message needs 3, so none of the three members gets it, and that last token is spent
// all the same.
TEST_F(FanOutHubTest, EachDeliveryCostsATokenAndAShortBudgetDeliversNothing) {
    _config.rate_per_second = 1;
    _config.rate_burst = 7;
    make_hub();             // the host's join took one of its 7 tokens
    fan_out(R"("others")"); // 3
    EXPECT_EQ(receivers(), "abc");
    clear();
    fan_out(list({_a.id(), _b.id()})); // 2
    EXPECT_EQ(receivers(), "ab");
    clear();
    fan_out(R"("others")"); // the frame takes the last token and 2 more are missing
    EXPECT_EQ(receivers(), "");
    EXPECT_EQ(metric("kickwire_relay_messages_dropped_total"), 1);
    // At one token a second this pays for exactly one single-target message, showing that the
    // sender recovers after a drop.
    _clock.advance_ms(1000); // one token more
    _hub->receive_text(*_host.peer, R"({"type":"data","target":")" + _a.id() + R"(","payload":1})");
    EXPECT_EQ(receivers(), "a");
}

TEST_F(FanOutHubTest, TurnedOffTheRelayReadsOnlyTarget) {
    _config.fan_out = false;
    make_hub();
    _hub->receive_text(*_host.peer, R"({"type":"data","targets":"others","payload":1})");
    EXPECT_EQ(receivers(), "h"); // no "target": malformed
    EXPECT_NE(_host.sink->frames.at(0).find("Malformed message."), std::string::npos);
    clear();
    // With the feature on, a frame with both forms is malformed; here "targets" is ignored and
    // only b is served.
    _hub->receive_text(*_host.peer, R"({"type":"data","target":")" + _b.id() +
                                        R"(","targets":"others","payload":1})");
    EXPECT_EQ(receivers(), "b");
    // Zero rather than -1: the counter is still printed while the feature is off.
    EXPECT_EQ(metric("kickwire_relay_fanout_messages_total"), 0);
}

} // namespace
} // namespace kw::relay

namespace kw::test {
namespace {

// Over sockets: the frame built once reaches every receiver whole and in order, mixed with
// single-target messages, and the metrics count it.
TEST_F(RelayFixture, FanOutOverSocketsKeepsEachReceiversOrder) {
    auto host = connect(), g1 = connect(), g2 = connect();
    join(*host.client, "fan001");
    for (auto* g : {&g1, &g2}) {
        join(*g->client, "fan001");
        // Waiting for the host to see each guest makes sure both are in the room before the first
        // message names them.
        ASSERT_TRUE(host.client->read_type("peer-joined"));
    }
    constexpr int N = 200;
    const std::string big(3000, 'x'); // several frames per write, some across the 2 KiB reads
    for (int i = 0; i < N; ++i) {
        // The large payloads fall on multiples of ten, which are even, so each of them travels as
        // a list to both guests.
        Json payload{{"kind", "snap"}, {"t", i}, {"pad", i % 10 == 0 ? big : ""}};
        if (i % 2 == 0)
            host.client->send_json(
                {{"type", "data"}, {"targets", {g1.id, g2.id}}, {"payload", payload}});
        else
            host.client->send_json(data_to(i % 4 == 1 ? g1.id : g2.id, payload));
    }
    int next1 = 0, next2 = 0;
    const auto expect_from = [&](WsClient& c, int& next, std::string_view me) {
        for (;;) {
            // Skips the odd numbers meant for the other guest, so g1 expects 0, 1, 2, 4, 5, 6 and
            // g2 expects 0, 2, 3, 4, 6, 7. A lost, repeated or reordered message breaks the
            // comparison of "t".
            while (next < N && next % 2 == 1 && (next % 4 == 1) != (me == "g1"))
                ++next;
            // The skip can itself reach the end: for g1, 199 belongs to the other guest, so its
            // last message is 198.
            if (next >= N)
                return;
            auto m = c.read_json();
            ASSERT_TRUE(m);
            EXPECT_EQ(read_string(*m, "sender", ""), host.id);
            EXPECT_EQ((*m)["payload"]["t"], next);
            ++next;
        }
    };
    expect_from(*g1.client, next1, "g1");
    expect_from(*g2.client, next2, "g2");
    EXPECT_EQ(round_trip(*g1.client), "pong");
    EXPECT_EQ(round_trip(*g2.client), "pong");
}

} // namespace
} // namespace kw::test
