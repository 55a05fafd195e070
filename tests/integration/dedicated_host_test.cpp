// A real relay, a headless dedicated host and two headless bots, each its own process,
// observed through the state dumps they write once a second.

#include "game/arena/match/team_catalogue.h"
#include "game/arena/replay/replay_file.h"
#include "tests/integration/process_support.h"
#include "tests/relay/ws_client_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <set>
#include <tuple>

namespace kw::test {
namespace {

namespace fs = std::filesystem;

using PlayerRow = std::tuple<std::string, std::string, std::string>; // id, name, team

std::vector<PlayerRow> players_of(const Json& dump) {
    std::vector<PlayerRow> rows;
    for (const Json& p : read_array(dump, "players"))
        rows.emplace_back(read_string(p, "id", ""), read_string(p, "name", ""),
                          read_string(p, "team", ""));
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::map<long long, Vec2> track_of(const Json& dump) {
    std::map<long long, Vec2> track;
    for (const Json& point : read_array(dump, "ball_track")) {
        if (point.is_array() && point.size() == 3)
            track[point[0].get<long long>()] = {point[1].get<double>(), point[2].get<double>()};
    }
    return track;
}

// The ticks two ball tracks share, how far the ball moved over them, and the first shared
// tick on which they differ by more than `tolerance` (none: -1).
struct TrackComparison {
    int shared = 0;
    double span = 0.0;
    long long differs_at = -1;
};

TrackComparison compare_tracks(const Json& host, const Json& client, double tolerance) {
    const auto h = track_of(host), c = track_of(client);
    TrackComparison r;
    std::optional<Vec2> first;
    for (const auto& [tick, pos] : c) {
        const auto it = h.find(tick);
        if (it == h.end())
            continue;
        ++r.shared;
        if (pos.distance_to(it->second) > tolerance) {
            r.differs_at = tick;
            return r;
        }
        if (!first)
            first = it->second;
        r.span = std::max(r.span, first->distance_to(it->second));
    }
    return r;
}

// The ball on `client` follows `host` tick by tick: they share at least ten ticks, agree on
// every shared one within `tolerance` (snapshots round to 0.01), and the ball moved
// meanwhile.
bool ball_follows(const Json& host, const Json& client, std::string& why, double tolerance = 0.02) {
    const TrackComparison r = compare_tracks(host, client, tolerance);
    if (r.differs_at >= 0) {
        why = "tick " + std::to_string(r.differs_at) + " differs";
        return false;
    }
    why = std::to_string(r.shared) + " shared ticks, span " + std::to_string(r.span);
    return r.shared >= 10 && r.span > 1.0;
}

bool match_running(const Json& dump) {
    const Json m = read_object(dump, "match");
    return !read_bool(m, "stopped", true) && !read_bool(m, "countdown_active", true) &&
           read_float(m, "match_time", 0.0) >= 0.5;
}

class DedicatedHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(_dir.path().empty());
        _relay = start_loopback_relay(KW_RELAY_BIN, _dir.path() / "relay", _relay_args, _relay_url);
        ASSERT_FALSE(_relay_url.empty()) << _relay->err();
    }

    std::unique_ptr<ChildProcess> start_game(const std::string& name,
                                             std::vector<std::string> args) {
        std::vector<std::string> all{"--headless", "--relay",   _relay_url, "--geo-url",
                                     "",           "--profile", name};
        all.insert(all.end(), args.begin(), args.end());
        const std::map<std::string, std::string> env{
            {"XDG_DATA_HOME", (_dir.path() / "data").string()},
            {"KICKWIRE_STATE_DUMP", dump_path(name).string()},
            {"SDL_AUDIODRIVER", "dummy"}};
        return std::make_unique<ChildProcess>(KW_GAME_BIN, all, env, _dir.path() / name,
                                              KW_SOURCE_DIR);
    }

    // The key of the room `host` printed, once it has.
    static std::string room_key_of(const ChildProcess& host) {
        std::string key;
        wait_until(deadline_in(10), [&] {
            const std::string out = host.out();
            const size_t at = out.find("room-created ");
            if (at == std::string::npos || out.find('\n', at) == std::string::npos)
                return false;
            key = out.substr(at + 13, out.find('\n', at) - at - 13);
            return true;
        });
        return key;
    }

    fs::path dump_path(const std::string& name) const { return _dir.path() / (name + ".json"); }
    Json dump(const std::string& name) const {
        return read_json_file(dump_path(name)).value_or(Json::object());
    }

    // A counter of the relay's /metrics, -1 when it cannot be read.
    int64_t relay_metric(const std::string& name) const {
        const uint16_t port =
            static_cast<uint16_t>(std::stoi(_relay_url.substr(_relay_url.rfind(':') + 1)));
        const HttpResult metrics = http_get(port, "/metrics");
        const size_t at = metrics.body.find("\n" + name + " ");
        return at == std::string::npos ? -1 : std::stoll(metrics.body.substr(at + name.size() + 2));
    }

    std::vector<std::string> _relay_args; // besides the listen address and the thread
    TempDir _dir{"kw-dedicated-host"};
    std::unique_ptr<ChildProcess> _relay;
    std::string _relay_url;
};

// Both ways: a relay that fans out, and one told not to (as a relay without the feature).
class DedicatedHostOnEitherRelay : public DedicatedHostTest,
                                   public ::testing::WithParamInterface<bool> {
  protected:
    DedicatedHostOnEitherRelay() {
        if (!GetParam())
            _relay_args.push_back("--no-multicast");
    }
};

TEST_P(DedicatedHostOnEitherRelay, HostAndTwoBotsPlayAndSeeEachOtherLeave) {
    auto host = start_game(
        "h", {"--host", "--command", "/auto_assign true", "--auto-start", "2", "--name", "Hosty"});
    const std::string key = room_key_of(*host);
    ASSERT_EQ(key.size(), 6u) << host->err();

    auto bot1 = start_game("c1", {"--join", key, "--bot", "--name", "Bot1"});
    auto bot2 = start_game("c2", {"--join", key, "--bot", "--name", "Bot2"});
    for (auto* bot : {bot1.get(), bot2.get()}) {
        ASSERT_TRUE(wait_until(deadline_in(10), [&] {
            return bot->out().find("room-joined " + key + "\n") != std::string::npos;
        })) << bot->err();
    }
    const std::vector<std::string> names{"h", "c1", "c2"};

    // The same three players everywhere: the host in the stands, one bot on each side.
    std::set<std::string> saw_kickoff;
    const auto watch_countdown = [&] {
        for (const auto& n : names) {
            const Json m = read_object(dump(n), "match");
            if (read_bool(m, "countdown_active", false) && read_int(m, "countdown_type", 0) == 1)
                saw_kickoff.insert(n);
        }
    };
    std::vector<PlayerRow> rows;
    ASSERT_TRUE(wait_until(deadline_in(15),
                           [&] {
                               watch_countdown();
                               rows = players_of(dump("h"));
                               return rows.size() == 3 && players_of(dump("c1")) == rows &&
                                      players_of(dump("c2")) == rows;
                           }))
        << dump("h") << "\n"
        << dump("c1") << "\n"
        << dump("c2");
    std::map<std::string, std::string> team_by_name;
    for (const auto& [id, name, team] : rows)
        team_by_name[name] = team;
    EXPECT_EQ(team_by_name["Hosty"], "");
    EXPECT_EQ((std::set<std::string>{team_by_name["Bot1"], team_by_name["Bot2"]}),
              (std::set<std::string>{std::string(HOME_TEAM_ID), std::string(AWAY_TEAM_ID)}));

    // Auto-start: the kickoff countdown, then play, on all three.
    ASSERT_TRUE(wait_until(deadline_in(20), [&] {
        watch_countdown();
        return match_running(dump("h")) && match_running(dump("c1")) && match_running(dump("c2"));
    })) << dump("h");
    EXPECT_EQ(saw_kickoff, (std::set<std::string>{"h", "c1", "c2"}));

    // The ball on each client is the host's ball, tick for tick, and it moves.
    for (const std::string client : {"c1", "c2"}) {
        std::string why;
        EXPECT_TRUE(
            wait_until(deadline_in(20), [&] { return ball_follows(dump("h"), dump(client), why); }))
            << client << ": " << why;
    }

    // Both clients see the same ball on every tick they share. A frame that takes a snapshot
    // and the full state of the same tick keeps the state's unrounded ball, and the two
    // clients' frames group them differently: equal to the snapshots' rounding.
    std::string same_why;
    EXPECT_TRUE(wait_until(deadline_in(10), [&] {
        return ball_follows(dump("c1"), dump("c2"), same_why, 0.02);
    })) << same_why;
    // The host named both clients in one message exactly when the relay offers it.
    const int64_t fanned = relay_metric("kickwire_relay_fanout_deliveries_total");
    if (GetParam())
        EXPECT_GT(fanned, 0);
    else
        EXPECT_EQ(fanned, 0);

    // About 60 snapshots and 10 full states a second reach each client.
    for (const std::string client : {"c1", "c2"}) {
        double snaps = 0, states = 0;
        EXPECT_TRUE(wait_until(deadline_in(5),
                               [&] {
                                   const Json d = dump(client);
                                   snaps = read_float(d, "snaps_per_s", 0);
                                   states = read_float(d, "states_per_s", 0);
                                   return snaps >= 40 && snaps <= 80 && states >= 5 && states <= 15;
                               }))
            << client << " snaps " << snaps << " states " << states;
    }

    // Each client measures its ping to the host through the relay, once a second.
    for (const std::string client : {"c1", "c2"}) {
        EXPECT_TRUE(
            wait_until(deadline_in(5), [&] { return read_int(dump(client), "ping_ms", -1) >= 0; }))
            << client << ": " << dump(client);
    }
    EXPECT_EQ(read_int(dump("h"), "ping_ms", 0), -1) << "the host measures none";

    // A bot that dies vanishes from the others.
    const std::string bot2_id = read_string(dump("c2"), "my_id", "");
    ASSERT_FALSE(bot2_id.empty());
    bot2->kill_now(SIGKILL);
    const auto has_bot2 = [&](const std::string& n) {
        for (const auto& [id, name, team] : players_of(dump(n))) {
            if (id == bot2_id)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(wait_until(
        deadline_in(10),
        [&] { return !has_bot2("h") && !has_bot2("c1") && players_of(dump("h")).size() == 2; }))
        << dump("h") << "\n"
        << dump("c1");

    // A host that dies sends the last bot back, and its run ends with the reason.
    host->kill_now(SIGKILL);
    const std::optional<int> code = bot1->wait_exit(deadline_in(10));
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_NE(bot1->err().find("Host closed the room."), std::string::npos) << bot1->err();
    EXPECT_EQ(read_string(dump("c1"), "last_error", ""), "Host closed the room.");
}

INSTANTIATE_TEST_SUITE_P(Relays, DedicatedHostOnEitherRelay, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FanOut" : "WithoutFanOut"; });

// A host fills its room with bots of its own; to a person who joins they are players like
// any other, and one of them makes room for the person, so the practice becomes a match.
TEST_F(DedicatedHostTest, HostBotsPlayAndMakeRoomForPeopleWhoJoin) {
    auto host = start_game("h", {"--host", "--command", "/auto_assign true", "--command", "/bots 4",
                                 "--auto-start", "4", "--name", "Hosty"});
    const std::string key = room_key_of(*host);
    ASSERT_EQ(key.size(), 6u) << host->err();
    const auto sides_of = [](const std::vector<PlayerRow>& rows) {
        std::map<std::string, int> bots, people;
        for (const auto& [id, name, team] : rows)
            ++(name.rfind("Bot ", 0) == 0 ? bots : people)[team];
        return std::pair{bots, people};
    };
    const std::string home(HOME_TEAM_ID), away(AWAY_TEAM_ID);
    ASSERT_TRUE(wait_until(deadline_in(15), [&] {
        return match_running(dump("h")) && players_of(dump("h")).size() == 5;
    })) << dump("h");
    auto [bots, people] = sides_of(players_of(dump("h")));
    EXPECT_EQ(bots, (std::map<std::string, int>{{home, 2}, {away, 2}}));
    EXPECT_EQ(people, (std::map<std::string, int>{{"", 1}})) << "the host watches";
    EXPECT_NE(host->err().find("Bots set to \"4\"."), std::string::npos) << host->err();

    auto person = start_game("c1", {"--join", key, "--bot", "--name", "Person"});
    std::vector<PlayerRow> rows;
    ASSERT_TRUE(wait_until(deadline_in(15),
                           [&] {
                               rows = players_of(dump("h"));
                               return rows.size() == 5 && players_of(dump("c1")) == rows;
                           }))
        << dump("h") << "\n"
        << dump("c1");
    std::tie(bots, people) = sides_of(rows);
    int bots_total = 0;
    for (const auto& [team, n] : bots)
        bots_total += n;
    EXPECT_EQ(bots_total, 3) << "one bot made room";
    EXPECT_EQ(people[""], 1);
    EXPECT_EQ(people[home] + people[away], 1) << "the person plays";
    EXPECT_EQ(bots[home] + people[home], 2);
    EXPECT_EQ(bots[away] + people[away], 2);

    // The person's copy shows the host's ball tick for tick: the bots move in its snapshots.
    std::string why;
    EXPECT_TRUE(wait_until(deadline_in(20), [&] {
        return ball_follows(dump("h"), dump("c1"), why);
    })) << why;
    // Both sides had two; the person went home, so the home side's last bot left.
    EXPECT_NE(person->err().find("Bot 3 left."), std::string::npos) << person->err();
}

// A bot that joins a match already under way: the team window that opens as it arrives closes
// once the first state says the match runs, although that falls into the window's opening,
// and the bot's steering reaches the host.
TEST_F(DedicatedHostTest, ABotJoiningARunningMatchIsFreeToPlay) {
    auto host = start_game(
        "h", {"--host", "--command", "/auto_assign true", "--auto-start", "1", "--name", "Hosty"});
    const std::string key = room_key_of(*host);
    ASSERT_EQ(key.size(), 6u) << host->err();
    auto first = start_game("c1", {"--join", key, "--bot", "--name", "First"});
    ASSERT_TRUE(wait_until(deadline_in(20), [&] { return match_running(dump("h")); })) << dump("h");

    auto late = start_game("c2", {"--join", key, "--bot", "--name", "Late"});
    std::string late_id;
    ASSERT_TRUE(wait_until(deadline_in(15), [&] {
        const Json d = dump("c2");
        late_id = read_string(d, "my_id", "");
        return !late_id.empty() && match_running(d) && read_string(d, "window", "?").empty();
    })) << dump("c2");

    const auto steering_on_host = [&] {
        for (const Json& p : read_array(dump("h"), "players")) {
            if (read_string(p, "id", "") != late_id)
                continue;
            const Json input = p.value("input", Json::array());
            return input.is_array() && input.size() == 2 &&
                   std::hypot(input[0].get<double>(), input[1].get<double>()) > 0.1 &&
                   !read_string(p, "team", "").empty();
        }
        return false;
    };
    EXPECT_TRUE(wait_until(deadline_in(10), steering_on_host)) << dump("h");
}

// A relay that stops answering without closing anything (here: stopped by a signal) ends
// the match on both sides once the links' keep-alive gives up, after about 15 s.
TEST_F(DedicatedHostTest, AFrozenRelayEndsHostAndBotWithTheLostConnection) {
    auto host = start_game("h", {"--host", "--command", "/auto_assign true", "--auto-start", "1"});
    const std::string key = room_key_of(*host);
    ASSERT_EQ(key.size(), 6u) << host->err();
    auto bot = start_game("c1", {"--join", key, "--bot"});
    ASSERT_TRUE(wait_until(deadline_in(30), [&] {
        return match_running(dump("h")) && match_running(dump("c1"));
    })) << dump("h");

    _relay->kill_now(SIGSTOP);
    using Game = std::pair<std::string, ChildProcess*>;
    for (const auto& [name, game] : {Game{"h", host.get()}, Game{"c1", bot.get()}}) {
        EXPECT_EQ(game->wait_exit(deadline_in(45)), 1) << name << ": " << game->err();
        EXPECT_NE(game->err().find("Connection lost."), std::string::npos) << game->err();
        EXPECT_EQ(read_string(dump(name), "last_error", ""), "Connection lost.");
    }
}

TEST_F(DedicatedHostTest, FramesAndSigtermEndCleanlyAndAJoinOfNoRoomFails) {
    auto host = start_game("h", {"--host", "Evening game", "--frames", "30"});
    ASSERT_EQ(host->wait_exit(deadline_in(15)), 0) << host->err();
    EXPECT_NE(host->out().find("room-created "), std::string::npos);

    auto stopped = start_game("h2", {"--host"});
    ASSERT_TRUE(wait_until(deadline_in(10), [&] {
        return stopped->out().find("room-created ") != std::string::npos;
    }));
    stopped->kill_now(SIGTERM);
    EXPECT_EQ(stopped->wait_exit(deadline_in(10)), 0) << stopped->err();

    auto lost = start_game("c1", {"--join", "abcdef", "--frames", "600"});
    const std::optional<int> code = lost->wait_exit(deadline_in(15));
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_NE(lost->err().find("No room with the key abcdef."), std::string::npos) << lost->err();
    EXPECT_EQ(lost->out().find("room-"), std::string::npos);
}

// A dedicated host records the visit; it is killed in the middle of the match. What it left
// plays headless to its last complete block, and the ball there is the bot's ball, tick for
// tick (to the snapshots' rounding).
TEST_F(DedicatedHostTest, AKilledHostLeavesAReplayThatPlaysWhatTheBotsSaw) {
    const fs::path replay = _dir.path() / "visit.kwreplay";
    auto host = start_game("h", {"--host", "--command", "/auto_assign true", "--auto-start", "2",
                                 "--record", replay.string()});
    const std::string key = room_key_of(*host);
    ASSERT_EQ(key.size(), 6u) << host->err();
    auto bot1 = start_game("c1", {"--join", key, "--bot"});
    auto bot2 = start_game("c2", {"--join", key, "--bot"});
    // Into the play, with the ball on the move.
    std::string moving;
    ASSERT_TRUE(wait_until(deadline_in(30),
                           [&] {
                               const Json d = dump("c1");
                               return match_running(d) &&
                                      read_float(read_object(d, "match"), "match_time", 0.0) >=
                                          2.0 &&
                                      ball_follows(d, d, moving);
                           }))
        << moving << "\n"
        << dump("c1");
    const std::string host_id = read_string(dump("h"), "my_id", "");
    host->kill_now(SIGKILL);
    ASSERT_TRUE(bot1->wait_exit(deadline_in(10)).has_value()); // its last dump is written

    const ReplayOpenResult opened = open_replay(replay);
    ASSERT_TRUE(opened.file) << opened.error;
    EXPECT_GE(opened.file->blocks, 5u);
    EXPECT_EQ(opened.file->header.host_id, host_id);
    const double duration = opened.file->duration();
    // The 3 s countdown and two seconds of play, less the block of about a second that the
    // kill cut short (how long the bots took to join depends on the machine).
    EXPECT_GT(duration, 4.0) << "the countdown and the play up to the last complete block";

    // Long enough to sit at the end for a few of its once-a-second dumps, also on a busy
    // machine.
    auto viewer =
        start_game("v", {"--replay", replay.string(), "--seconds", std::to_string(duration + 4.0)});
    const std::optional<int> code = viewer->wait_exit(deadline_in(duration + 15));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << viewer->err();
    EXPECT_EQ(players_of(dump("v")), players_of(dump("c1")));
    // The last ticks of the file are among the bot's last ones. A frame that takes a snapshot
    // and the full state of the same tick keeps the state's unrounded ball, and the frames of
    // bot and viewer group them differently: equal to the snapshots' rounding.
    const TrackComparison same = compare_tracks(dump("c1"), dump("v"), 0.02);
    EXPECT_GE(same.shared, 20) << dump("v");
    EXPECT_EQ(same.differs_at, -1);
}

// The same, through a relay whose conditioner makes every link a lossy one: 60 ms round trip
// +- 20 ms, 1 % of frames stalling the stream for 260 ms (a retransmission after a time-out,
// the harsh case, rather than the default fast retransmit).
class ConditionedLinkTest : public DedicatedHostTest {
  protected:
    ConditionedLinkTest() {
        _relay_args = {"--fault-delay-ms",     "30",   "--fault-jitter-ms", "10",
                       "--fault-stall-chance", "0.01", "--fault-stall-ms",  "260",
                       "--fault-seed",         "18"};
    }
};

// The host's ball, tick by tick, from every summary seen.
void gather_track(const Json& host, std::map<long long, Vec2>& track) {
    for (const auto& [tick, pos] : track_of(host))
        track[tick] = pos;
}

TEST_F(ConditionedLinkTest, TheBotsPictureRidesOutTheStallsAndFollowsTheHostsBall) {
    auto host = start_game("h", {"--host", "--command", "/auto_assign true", "--auto-start", "1"});
    const std::string key = room_key_of(*host);
    ASSERT_EQ(key.size(), 6u) << host->err();
    auto bot = start_game("c1", {"--join", key, "--bot"});
    ASSERT_TRUE(wait_until(deadline_in(40),
                           [&] { return match_running(dump("h")) && match_running(dump("c1")); }))
        << dump("h") << "\n"
        << dump("c1");

    // Eight seconds of play: the bot's smoothness figures, interval by interval, and its drawn
    // ball against the host's track.
    std::map<long long, Vec2> host_track;
    std::map<long long, Json> intervals; // by the bot's summary time
    std::vector<std::pair<double, Vec2>> drawn;
    wait_until(deadline_in(8), [&] {
        gather_track(dump("h"), host_track);
        const Json d = dump("c1");
        const long long at = read_int(d, "mono_ms", 0);
        if (at != 0 && !intervals.contains(at)) {
            intervals[at] = read_object(d, "smooth");
            for (const Json& p : read_array(intervals[at], "drawn_track"))
                drawn.emplace_back(p[0].get<double>(),
                                   Vec2{p[1].get<double>(), p[2].get<double>()});
        }
        return false;
    });
    ASSERT_GE(intervals.size(), 5u);
    long long play = 0, dry = 0, held = 0, stalls = 0;
    for (const auto& [at, smooth] : intervals) {
        play += read_int(smooth, "play_frames", 0);
        dry += read_int(smooth, "dry_frames", 0);
        held += read_int(smooth, "held_frames", 0);
        stalls += read_int(smooth, "stalls", 0);
    }
    // The conditioner stalled the stream (a loss every second or two), and the picture ran
    // dry and stood still only rarely: generous bounds, the figures are in the bench.
    EXPECT_GE(stalls, 1);
    ASSERT_GT(play, 120); // eight seconds of frames, also on a slow machine
    EXPECT_LT(dry, play / 5) << dry << " of " << play;
    EXPECT_LT(held, play / 10) << held << " of " << play;

    // Where the drawn ball's tick lies in the host's track, the two agree: nearly always to
    // within a few pixels (the guesses across a stall and their correction aside).
    int compared = 0, close = 0, far = 0;
    for (const auto& [tick, pos] : drawn) {
        const auto base = static_cast<long long>(std::floor(tick));
        const auto a = host_track.find(base), b = host_track.find(base + 1);
        if (a == host_track.end() || b == host_track.end())
            continue;
        const Vec2 truth = Vec2::lerp(a->second, b->second, tick - static_cast<double>(base));
        ++compared;
        close += pos.distance_to(truth) <= 5.0 ? 1 : 0;
        far += pos.distance_to(truth) > 80.0 ? 1 : 0;
    }
    ASSERT_GT(compared, 100);
    EXPECT_GT(close, compared * 8 / 10) << close << " of " << compared;
    EXPECT_LT(far, compared / 50 + 1) << far << " of " << compared;
    std::string why;
    EXPECT_TRUE(wait_until(deadline_in(10), [&] {
        return ball_follows(dump("h"), dump("c1"), why);
    })) << why;
}

} // namespace
} // namespace kw::test
