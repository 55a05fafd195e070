// The host's replication over real relays in-process: ours, which fans out, and ours with
// the feature turned off, as a relay without it behaves. Clients receive the same either way.

#include "game/arena/match/match.h"
#include "game/arena/net/host_replicator.h"
#include "game/arena/net/replication_hooks.h"
#include "relay/embedded_relay.h"
#include "tests/game/global/app_state_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kw {
namespace {

using test::Peer;
using test::run_frames;

// What the arena does with its app state.
class AppStateHooks : public ReplicationHooks {
  public:
    // Only a reference is kept, so the app must outlive these hooks. In the test below it does, as
    // the fixture owns the host peer.
    explicit AppStateHooks(AppState& app) : _app(app) {}
    void send_to(const std::string& peer_id, const Json& payload) override {
        _app.send_to(peer_id, payload);
    }
    // Asks the app for what the connected relay offers, so the same hooks serve both runs. The
    // answer decides whether a broadcast leaves as one send_to_many or as one send_to for each
    // client.
    bool relay_fans_out() const override { return _app.relay_offers(RELAY_FEATURE_MULTICAST); }
    void send_to_many(const std::vector<std::string>& peer_ids, const Json& payload) override {
        _app.send_to_many(peer_ids, payload);
    }

  private:
    AppState& _app;
};

class HostOverRelay : public ::testing::TestWithParam<bool> {
  protected:
    static constexpr int CLIENTS = 3;

    // The order matters: ids come from the relay, the room needs a connected host, the clients
    // need the host's room id, and the match needs all the ids.
    void SetUp() override {
        relay::RelayConfig config;
        // Port 0 lets the system pick a free port, so the URL is built from the port the started
        // relay reports.
        config.port = 0;
        config.threads = 1;
        config.fan_out = GetParam();
        std::string error;
        _relay = relay::EmbeddedRelay::start(config, &error);
        ASSERT_TRUE(_relay) << error;
        const std::string url = "ws://127.0.0.1:" + std::to_string(_relay->port());
        _host = std::make_unique<Peer>(test::test_config(url));
        for (int i = 0; i < CLIENTS; ++i)
            _clients.push_back(std::make_unique<Peer>(test::test_config(url)));
        _host->app.connect_to_server();
        for (auto& c : _clients)
            c->app.connect_to_server();
        ASSERT_TRUE(run([&] {
            for (auto& c : _clients)
                if (c->app.my_id.empty())
                    return false;
            return !_host->app.my_id.empty();
        }));
        _host->app.join_room();
        ASSERT_TRUE(run([&] { return _host->count("room-created") == 1; }));
        for (auto& c : _clients)
            c->app.join_room(_host->app.room_id);
        ASSERT_TRUE(run([&] { return _host->count("peer-joined") == CLIENTS; }));

        // The match is filled with the ids the relay gave out, because the replicator addresses
        // its messages by the ids in the player table.
        _match = std::make_unique<Match>(LocalIdentity{_host->app.my_id, true, "Host", "HO"});
        _match->add_player(_host->app.my_id);
        for (auto& c : _clients)
            _match->add_player(c->app.my_id);
    }

    // Runs every copy's frames until `done` holds.
    bool run(const std::function<bool()>& done) {
        // The list names three clients one by one, so it has to change together with CLIENTS. All
        // of them must exist before the first call.
        return run_frames({_host.get(), _clients[0].get(), _clients[1].get(), _clients[2].get()},
                          done);
    }

    // Every "data" of `kind` a client got, in order.
    static std::vector<Json> received(const Peer& p, std::string_view kind) {
        std::vector<Json> out;
        // The type is tested first, so the payload is looked up only in "data" messages and not in
        // notices such as "room-created".
        for (const Json& m : p.messages)
            if (read_string(m, "type", "") == "data" && m["payload"].value("kind", "") == kind)
                out.push_back(m);
        return out;
    }

    // Declared before the peers and so destroyed after them: the relay is still there while they
    // shut down.
    std::unique_ptr<relay::EmbeddedRelay> _relay;
    std::unique_ptr<Peer> _host;
    std::vector<std::unique_ptr<Peer>> _clients;
    std::unique_ptr<Match> _match;
};

TEST_P(HostOverRelay, OneSnapshotATickForAllOrOnePerClientAndTheSameArrives) {
    const bool fans_out = GetParam();
    EXPECT_EQ(_host->app.relay_offers(RELAY_FEATURE_MULTICAST), fans_out);
    AppStateHooks hooks(_host->app);
    HostReplicator host(*_match, hooks);

    constexpr int TICKS = 20;
    // Messages sent while connecting and joining are counted too, so only the difference from here
    // on is compared.
    const int64_t before = _host->app.sent_traffic().messages;
    for (int t = 1; t <= TICKS; ++t) {
        _match->sim_tick = t;
        host.broadcast_snap();
        // True at ticks 6, 12 and 18, which is the 20 / 6 = 3 states expected below.
        if (t % 6 == 0)
            host.broadcast_state();
    }
    const int64_t per_round = fans_out ? 1 : CLIENTS;
    // 20 snaps and 3 states make 23 messages with fan-out and 23 * 3 = 69 without.
    EXPECT_EQ(_host->app.sent_traffic().messages - before, (TICKS + TICKS / 6) * per_round);

    ASSERT_TRUE(run([&] {
        for (auto& c : _clients)
            if (received(*c, "snap").size() < TICKS || received(*c, "state").size() < TICKS / 6)
                return false;
        return true;
    }));
    const std::vector<Json> first = received(*_clients[0], "snap");
    for (auto& c : _clients) {
        const std::vector<Json> snaps = received(*c, "snap");
        // The wait above ends at "at least 20"; this exact count also catches a message delivered
        // twice.
        ASSERT_EQ(snaps.size(), static_cast<size_t>(TICKS));
        for (int t = 0; t < TICKS; ++t) {
            EXPECT_EQ(read_string(snaps[t], "sender", ""), _host->app.my_id);
            EXPECT_EQ(snaps[t]["payload"]["t"], t + 1);
            // Compares the whole message, envelope included, with the first client's copy.
            EXPECT_EQ(snaps[t], first[t]);
        }
        EXPECT_EQ(received(*c, "state").size(), static_cast<size_t>(TICKS / 6));
    }
}

INSTANTIATE_TEST_SUITE_P(Relays, HostOverRelay, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FanOut" : "WithoutFanOut"; });

} // namespace
} // namespace kw
