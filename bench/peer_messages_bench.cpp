// Cost and size of the two messages the host streams: a "snap" after every tick and a full
// "state" ten times a second, with 12 players in the room. The upload counters add the relay
// envelope each message travels in and assume 60 snaps and 10 states per second to each of
// 11 clients.

#include "engine/core/json_read.h"
#include "game/arena/match/match.h"
#include "game/arena/net/peer_messages.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

using namespace kw;

constexpr int PLAYERS = 12;
constexpr int CLIENTS = PLAYERS - 1;
constexpr double SNAPS_PER_SECOND = 60.0;
constexpr double STATES_PER_SECOND = 10.0;

// A relay peer id: 12 characters of [0-9a-z].
std::string peer_id(int i) {
    std::string id = "k3v9x2m7q1a0";
    id[10] = static_cast<char>('a' + i);
    return id;
}

Match twelve_player_match() {
    Match m(LocalIdentity{peer_id(0), true, "Host", "HO"});
    for (int i = 0; i < PLAYERS; ++i) {
        const std::string id = peer_id(i);
        PlayerRecord r;
        r.team = std::string(i % 2 ? AWAY_TEAM_ID : HOME_TEAM_ID);
        r.color = Color{0.902f, 0.224f, 0.275f};
        // Mid-play values: nothing rounds to a short decimal by chance.
        r.pos = {123.456789 + 61.7 * i, 87.654321 + 23.3 * i};
        r.facing = Vec2::from_angle(0.37 * i + 0.1);
        r.kick_pressed = i % 3 == 0;
        r.name = "Player " + id.substr(0, 4);
        r.label = i % 4 ? "" : "AB";
        m.players.insert(id, r);
        m.player_team[id] = r.team;
    }
    m.ball.pos = {431.987654, 201.123456};
    m.ball.vel = {-187.654321, 95.432109};
    m.sim_tick = 123456;
    m.flow.stopped = false;
    m.flow.time = 87.316666666;
    m.score = {2, 1};
    return m;
}

size_t envelope_bytes(const Json& payload) {
    const Json envelope = {{"type", "data"}, {"target", peer_id(1)}, {"payload", payload}};
    return dump_json(envelope).size();
}

void report_sizes(benchmark::State& state, const Json& payload) {
    state.counters["payload_bytes"] = static_cast<double>(dump_json(payload).size());
    state.counters["envelope_bytes"] = static_cast<double>(envelope_bytes(payload));
}

void BM_EncodeSnap(benchmark::State& state) {
    const Match m = twelve_player_match();
    for (auto _ : state) {
        std::string text = dump_json(encode(make_snap_message(m)));
        benchmark::DoNotOptimize(text);
    }
    report_sizes(state, encode(make_snap_message(m)));
}
BENCHMARK(BM_EncodeSnap);

void BM_DecodeSnap(benchmark::State& state) {
    const std::string text = dump_json(encode(make_snap_message(twelve_player_match())));
    for (auto _ : state) {
        auto snap = decode_snap(*parse_json_object(text));
        benchmark::DoNotOptimize(snap);
    }
}
BENCHMARK(BM_DecodeSnap);

void BM_EncodeState(benchmark::State& state) {
    const Match m = twelve_player_match();
    for (auto _ : state) {
        std::string text = dump_json(encode(make_state_message(m)));
        benchmark::DoNotOptimize(text);
    }
    report_sizes(state, encode(make_state_message(m)));
}
BENCHMARK(BM_EncodeState);

void BM_DecodeState(benchmark::State& state) {
    const std::string text = dump_json(encode(make_state_message(twelve_player_match())));
    for (auto _ : state) {
        auto st = decode_state(*parse_json_object(text));
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_DecodeState);

// The host's upload to the relay for one second of play with 11 clients.
void BM_HostUpload(benchmark::State& state) {
    const Match m = twelve_player_match();
    double bytes = 0.0;
    for (auto _ : state) {
        const double snap = static_cast<double>(envelope_bytes(encode(make_snap_message(m))));
        const double full = static_cast<double>(envelope_bytes(encode(make_state_message(m))));
        bytes = CLIENTS * (SNAPS_PER_SECOND * snap + STATES_PER_SECOND * full);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["upload_kbit_per_s"] = bytes * 8.0 / 1000.0;
    state.counters["messages_per_s"] = CLIENTS * (SNAPS_PER_SECOND + STATES_PER_SECOND);
}
BENCHMARK(BM_HostUpload);

} // namespace
