// A host's match and a client's match fed by the host's real messages raise the same events
// and show the same message through a whole match: start, goal, pause, the celebration running
// out during the pause, resume, stop.

#include "game/arena/match/match.h"
#include "game/arena/net/peer_messages.h"
#include "game/arena/net/peer_protocol.h"
#include "game/arena/net/replication_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

// Each match event with the message shown once it happened, as "event | text". Sending
// requests, ball resets and sounds are the host's own business and are left out.
template <typename Base> class FlowLog : public Base {
  public:
    const Match* match = nullptr;
    std::vector<std::string> seen;

    void match_started() override { note("match_started"); }
    void match_stopped() override { note("match_stopped"); }
    void pause_changed(bool paused) override { note(paused ? "paused" : "resumed"); }
    void goal_scored(std::string_view team_id) override {
        note("goal_scored " + std::string(team_id));
    }
    void celebration_ended() override { note("celebration_ended"); }
    void match_ended() override { note("match_ended"); }
    void countdown_changed(bool active) override {
        note(active ? "countdown on" : "countdown off");
    }

  private:
    void note(const std::string& event) { seen.push_back(event + " | " + match->message().text); }
};

// The client's side: the host's messages reach its replication as the relay delivers them.
class ClientSide : public FlowLog<ReplicationHooks> {
  public:
    std::string host_id() const override { return "host"; }
};

// The host's side: every snapshot and full state goes straight to the client.
class HostSide : public FlowLog<MatchEvents> {
  public:
    PeerProtocol* client = nullptr;

    void tick_simulated() override { deliver(encode(make_snap_message(*match))); }
    void full_state_due() override { deliver(encode(make_state_message(*match))); }

  private:
    void deliver(const Json& payload) const {
        client->on_relay_message({{"type", "data"}, {"sender", "host"}, {"payload", payload}});
    }
};

TEST(HostAndClientEvents, AWholeMatchRaisesTheSameEventsAndMessagesOnBothSides) {
    const std::string teams = std::string(KW_SOURCE_DIR) + "/data/teams.json";
    HostSide host_side;
    ClientSide client_side;
    Match host(LocalIdentity{"host", true, "Hosty", "HS"}, &host_side);
    Match client(LocalIdentity{"cli", false, "Clio", "CL"}, &client_side);
    PeerProtocol client_proto(client, client_side);
    host.load_teams_data(teams);
    client.load_teams_data(teams);
    host_side.match = &host;
    host_side.client = &client_proto;
    client_side.match = &client;

    host.add_player("host");
    host.add_player("cli");
    host.host_apply_team_assign("host", HOME_TEAM_ID);
    host.host_apply_team_assign("cli", AWAY_TEAM_ID);
    const auto frames = [&](double seconds) {
        for (double t = 0.0; t < seconds; t += TICK_DT) {
            host.update(TICK_DT, {});
            client_proto.snapshots().update_client_interpolation(client, TICK_DT);
            client.update(TICK_DT, {});
        }
    };

    host.start_match();
    frames(KICKOFF_DURATION + 0.2);
    host.ball.pos = {241, 450}; // one tick from crossing the left goal line
    host.ball.vel = {-300, 0};
    frames(0.2);
    ASSERT_TRUE(host.flow.celebration_active);
    host.on_pause_toggled(true);
    // The celebration and the goal countdown both run out during the pause.
    frames(CELEBRATION_DURATION + GOAL_COUNTDOWN_DURATION + 0.2);
    host.on_pause_toggled(false);
    frames(0.2);
    host.stop_match();

    const std::string away(AWAY_TEAM_ID);
    const std::vector<std::string> expected{
        "match_started | ",
        "countdown on | ",
        "countdown off | ",
        "goal_scored " + away + " | GOAL",
        "paused | Match\nPaused",
        "celebration_ended | Match\nPaused",
        "countdown on | Match\nPaused",
        "countdown off | Match\nPaused",
        "resumed | ",
        "match_stopped | ",
    };
    EXPECT_EQ(host_side.seen, expected);
    EXPECT_EQ(client_side.seen, host_side.seen);
    EXPECT_EQ(client.score, host.score);
    EXPECT_EQ(client.message(), host.message());
}

} // namespace
} // namespace kw
