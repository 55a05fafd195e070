// Replays of a 12-player match: the size of the file per minute, what recording costs the
// host, and how long a seek to any point of a 10-minute match takes.
//
// The host is the real one below the arena: Match and HostReplicator with a recorder on the
// spectator stream, players steering and kicking by script. Playback seeks through the
// client's own path (ClientReplicator, snapshot buffer) as the arena does.

#include "game/arena/match/match.h"
#include "game/arena/net/peer_protocol.h"
#include "game/arena/net/replication_hooks.h"
#include "game/arena/replay/replay_file.h"
#include "game/arena/replay/replay_playback.h"
#include "game/arena/replay/replay_recorder.h"
#include "game/arena/replay/replay_spectator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int PLAYERS = 12;
constexpr double FRAME = 1.0 / 60.0;

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

fs::path scratch_dir() {
    const fs::path dir =
        fs::temp_directory_path() / ("kw-replay-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

// Twelve characters of [0-9a-z], as the relay's peer ids.
std::string peer_id(int i) {
    std::string id;
    uint32_t x = 2654435761u * uint32_t(i + 1);
    for (int k = 0; k < 12; ++k, x = x * 1103515245u + 12345u)
        id.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[(x >> 16) % 36]);
    return id;
}

// A host with eleven others in the room, as the arena wires it, recording or not.
class BenchHost : public kw::ReplicationHooks {
  public:
    BenchHost(const fs::path& file, bool record)
        : match(kw::LocalIdentity{peer_id(0), true, "Host", ""}, this), protocol(match, *this) {
        match.settings.field_mode = "large";
        match.settings.time_limit = 3600.0;
        match.settings.goal_limit = 1000;
        match.setup_field();
        for (int i = 0; i < PLAYERS; ++i) {
            const std::string id = peer_id(i);
            match.add_player(id);
            match.players.find(id)->name = "Player " + std::to_string(i);
            match.host_apply_team_assign(id, i % 2 ? kw::AWAY_TEAM_ID : kw::HOME_TEAM_ID);
        }
        if (record) {
            kw::ReplayRecordingConfig c;
            c.scope = kw::ReplayRecordingConfig::Scope::WholeVisit;
            c.target = file;
            c.host_id = peer_id(0);
            c.game_version = "bench";
            recorder = std::make_unique<kw::ReplayRecorder>(c);
            recorder->visit_started(match, 0);
        }
        match.start_match();
    }

    // One frame: every player steers (a new direction each second) and kicks now and then.
    void frame(int n) {
        if (recorder)
            recorder->advance(FRAME);
        for (size_t i = 1; i < match.players.size(); ++i) {
            kw::PlayerRecord& p = match.players[i].record;
            if (n % 60 == 0)
                match.apply_player_input(match.players[i].id,
                                         kw::Vec2::from_angle(double(i) * 2.399963 + n * 0.01));
            const bool kick = (n + int(i) * 7) % 40 < 4;
            match.host_update_kick_state(p, kick, (n / 40) % 256);
            p.kick_pressed = kick;
        }
        match.host_frame(FRAME, {});
        match.update_match_end_timer(FRAME);
    }

    void tick_simulated() override { protocol.host().broadcast_snap(); }
    void full_state_due() override { protocol.host().broadcast_state(); }
    void sound_cued(std::string_view name) override { protocol.host().broadcast_sfx(name); }
    bool spectator_stream_wanted() const override { return recorder && recorder->recording(); }
    void spectator_message(const kw::Json& payload) override {
        const auto t0 = std::chrono::steady_clock::now();
        recorder->take(payload, match);
        frame_thread += std::chrono::steady_clock::now() - t0;
    }

    kw::Match match;
    kw::PeerProtocol protocol;
    std::unique_ptr<kw::ReplayRecorder> recorder;
    std::chrono::steady_clock::duration frame_thread{};
};

// Runs `frames` host frames; the process CPU seconds they took, the writer's included.
double run_host(BenchHost& host, int frames) {
    const double cpu0 = process_cpu_seconds();
    for (int n = 0; n < frames; ++n)
        host.frame(n);
    if (host.recorder)
        host.recorder->visit_ended(); // the writer's last block, inside the measurement
    return process_cpu_seconds() - cpu0;
}

// One minute of a 12-player match, recorded and not: the file's size and the CPU the
// recording added (frame thread and writer thread together).
void BM_RecordOneMinute(benchmark::State& state) {
    const fs::path dir = scratch_dir();
    const fs::path file = dir / "minute.kwreplay";
    constexpr int FRAMES = 60 * 60;
    double with = 0.0, without = 0.0, frame_thread = 0.0;
    for (auto _ : state) {
        BenchHost plain(file, false);
        without = run_host(plain, FRAMES);
        BenchHost recording(file, true);
        with = run_host(recording, FRAMES);
        frame_thread = std::chrono::duration<double>(recording.frame_thread).count();
    }
    // The kickoff countdown is part of the minute, as in any match.
    state.counters["bytes_per_min"] = double(fs::file_size(file));
    state.counters["host_cpu_ms_per_s"] = (without / 60.0) * 1e3;
    state.counters["recording_cpu_ms_per_s"] = ((with - without) / 60.0) * 1e3;
    state.counters["frame_thread_us_per_frame"] = frame_thread / FRAMES * 1e6;
    fs::remove_all(dir);
}
BENCHMARK(BM_RecordOneMinute)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

// A 10-minute recording, made once.
const fs::path& ten_minutes() {
    static const fs::path file = [] {
        const fs::path f = scratch_dir() / "ten.kwreplay";
        BenchHost host(f, true);
        run_host(host, 60 * 60 * 10);
        return f;
    }();
    return file;
}

void BM_OpenTenMinutes(benchmark::State& state) {
    const fs::path& file = ten_minutes();
    size_t records = 0;
    for (auto _ : state) {
        kw::ReplayOpenResult r = kw::open_replay(file);
        records = r.file->records.size();
        benchmark::DoNotOptimize(records);
    }
    state.counters["file_bytes"] = double(fs::file_size(file));
    state.counters["records"] = double(records);
}
BENCHMARK(BM_OpenTenMinutes)->Unit(benchmark::kMillisecond);

// The writer's choice of compression level and block length, tried on the 10-minute match:
// the file's bytes per minute and the compression's CPU per second of play.
void BM_BlockChoice(benchmark::State& state) {
    const int level = int(state.range(0));
    const double block_seconds = double(state.range(1));
    const kw::ReplayOpenResult r = kw::open_replay(ten_minutes());
    const std::vector<kw::ReplayRecord>& records = r.file->records;
    size_t bytes = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        kw::ReplayBlockEncoder encoder(level);
        std::string raw;
        double start = 0.0;
        bytes = 0;
        for (const kw::ReplayRecord& record : records) {
            if (!raw.empty() && record.time - start >= block_seconds) {
                bytes += encoder.encode(raw).size();
                raw.clear();
            }
            if (raw.empty())
                start = record.time;
            kw::append_replay_record(raw, record);
        }
        bytes += encoder.encode(raw).size();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double minutes = r.file->duration() / 60.0;
    state.counters["bytes_per_min"] = double(bytes) / minutes;
    state.counters["compress_ms_per_s"] = seconds / r.file->duration() * 1e3;
}
BENCHMARK(BM_BlockChoice)
    ->ArgsProduct({{1, 3, 9}, {1, 4}})
    ->ArgNames({"level", "block_s"})
    ->Unit(benchmark::kMillisecond);

// A spectator's client, as the arena replays into it.
class BenchViewer : public kw::ReplicationHooks, public kw::ReplaySink {
  public:
    BenchViewer(std::string host)
        : _host(std::move(host)), match({}, this), protocol(match, *this) {}
    std::string host_id() const override { return _host; }
    void ball_reset(kw::Vec2) override { protocol.snapshots().reset_to_line_up(match); }
    void replay_restart() override { kw::restart_spectator(match, protocol); }
    void replay_deliver(kw::Json payload, bool) override {
        kw::deliver_to_spectator(protocol, _host, std::move(payload));
    }

    std::string _host;
    kw::Match match;
    kw::PeerProtocol protocol;
};

// A seek to a random point of the 10-minute match, with the first frame drawn after it.
void BM_SeekTenMinutes(benchmark::State& state) {
    kw::ReplayOpenResult r = kw::open_replay(ten_minutes());
    auto file = std::make_shared<const kw::ReplayFile>(std::move(*r.file));
    kw::ReplayPlayback playback(file);
    BenchViewer viewer(file->header.host_id);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0.0, playback.duration());
    for (auto _ : state) {
        playback.seek(at(rng), viewer);
        viewer.protocol.snapshots().update_client_interpolation(viewer.match, FRAME);
        benchmark::DoNotOptimize(viewer.protocol.snapshots().render_ball_pos());
    }
    state.counters["duration_s"] = playback.duration();
}
BENCHMARK(BM_SeekTenMinutes)->Unit(benchmark::kMicrosecond);

} // namespace
