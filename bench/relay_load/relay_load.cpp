// Drives a relay with R rooms of 12 peers at game rates and reports delivered messages per
// second, delivery latency and the relay's CPU and memory (read from /proc/PID).
//
// Per room: the host sends each of its 11 members a ~400-byte snapshot 60 times a second
// and a ~1500-byte state 10 times a second; each member sends the host an ~80-byte input 60
// times a second. Every payload carries its send time; the receiver (same process, same
// steady clock) records the difference. With --fan-out the host sends each snapshot and
// state once, naming all 11 members in "targets" (the relay's feature "multicast"); the
// members receive the same.

//
// --idle N instead opens N connections that only read their welcome, and reports the
// relay's resident memory per connection.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Peer 0 of a room is its host and the other 11 are members. The expected rate in main spells that
// 11 out, so changing this constant means changing that line too.
constexpr int PEERS_PER_ROOM = 12;
constexpr size_t SNAPSHOT_BYTES = 400, STATE_BYTES = 1500, INPUT_BYTES = 80;
// Without fan-out a host queues 11 * (60 + 10) = 770 messages a second, so the cap stands for
// about 26 seconds of backlog.
constexpr size_t MAX_QUEUED = 20000; // per client; beyond it the generator itself is lagging
constexpr int HIST_US = 200000;      // latency histogram: 1 µs buckets up to 200 ms

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Counters of one generator thread. The histogram has HIST_US + 1 buckets because the last one
// collects everything at 200 ms or above.
struct Stats {
    std::vector<uint64_t> hist = std::vector<uint64_t>(HIST_US + 1, 0);
    uint64_t received = 0, sent = 0, lagged = 0;
};

// Guards the list of Stats, not the counters inside. Each Stats is written by its own thread
// alone, and main adds them up only after joining the pool.
std::mutex g_stats_mutex;
std::vector<std::unique_ptr<Stats>> g_all_stats;
// Gates the sent and received counts. Relaxed access is enough because no other data is published
// through it; a message close to either end of the window may fall on either side.
std::atomic<bool> g_measuring{false};

// The first call on a thread registers a Stats and later calls reuse the pointer without locking.
// The unique_ptr keeps that pointer valid when the list grows. A strand can move between pool
// threads from one handler to the next, so callers must fetch this afresh rather than keep the
// reference in a Peer.
Stats& thread_stats() {
    thread_local Stats* stats = [] {
        std::lock_guard lock(g_stats_mutex);
        g_all_stats.push_back(std::make_unique<Stats>());
        return g_all_stats.back().get();
    }();
    return *stats;
}

// `{"type":"data",TO,"payload":{"t":"<20 digits>","k":KIND,"d":"xxx"}}` with TO a
// `"target":ID` or `"targets":[...]`, padded so that a message to one target is about
// `bytes` (the payload is the same size either way); the 20 digit slot is overwritten on
// every send.
struct Template {
    std::string text;
    // Offset of the first digit of the time slot, noted while the text is built so that stamping
    // needs no search.
    size_t t_at = 0;
    Template(const std::string& to, const char* kind, size_t bytes) {
        const std::string one_target = R"("target":"000000000000")";
        text = R"({"type":"data",)" + to + R"(,"payload":{"t":")";
        t_at = text.size();
        text += std::string(20, '0') + R"(","k":")" + kind + R"(","d":")";
        const size_t tail = 4;
        // The length this text would have with a single 12-character target. Padding is worked out
        // from it, so a long "targets" list adds to the message instead of eating into the
        // payload: 11 ids of 12 characters make the list 176 characters against 23 for one target,
        // and the whole text 153 longer.
        const size_t as_one = text.size() - to.size() + one_target.size();
        if (as_one + tail < bytes)
            text += std::string(bytes - as_one - tail, 'x');
        text += R"("}})";
    }
    static std::string to(const std::string& id) { return R"("target":")" + id + '"'; }
    // Works on a copy, so the template can be reused. An int64_t has at most 19 digits, so
    // zero-padding to 20 always fills the slot exactly and the message length never changes;
    // digits[21] leaves room for the terminator.
    std::string stamped() const {
        std::string out = text;
        char digits[21];
        std::snprintf(digits, sizeof digits, "%020lld", static_cast<long long>(now_ns()));
        out.replace(t_at, 20, digits, 20);
        return out;
    }
};

// One WebSocket client. Setup uses the blocking calls; after start_reading everything is
// asynchronous and must run on the room's strand, which is what lets the queue, the buffer and
// _writing do without a lock. The handlers capture a bare this, so a Peer has to outlive the
// threads running the io_context.
class Peer {
  public:
    Peer(net::strand<net::io_context::executor_type>& strand) : _ws(strand) {}

    // Blocking setup before the load starts.
    bool open(const tcp::endpoint& at, std::string& error) {
        // Each step runs only if the one before left ec clear, so the first failure is the one
        // reported.
        beast::error_code ec;
        beast::get_lowest_layer(_ws).socket().connect(at, ec);
        if (!ec)
            beast::get_lowest_layer(_ws).socket().set_option(tcp::no_delay(true), ec);
        if (!ec)
            _ws.handshake(at.address().to_string() + ":" + std::to_string(at.port()), "/", ec);
        if (!ec)
            _ws.read_message_max(1 << 20);
        if (ec) {
            error = ec.message();
            return false;
        }
        // The relay has to speak first: its welcome carries the id under which other peers address
        // this one. The 6 skipped below is the length of the marker "id":" itself.
        auto welcome = read_blocking();
        const auto at_id = welcome.find(R"("id":")");
        if (at_id == std::string::npos) {
            error = "no welcome";
            return false;
        }
        id = welcome.substr(at_id + 6, welcome.find('"', at_id + 6) - at_id - 6);
        return true;
    }

    // Returns an empty string on failure, so callers notice an error as the text they look for
    // being absent. The buffer is emptied each time, or the next message would be appended to this
    // one.
    std::string read_blocking() {
        beast::error_code ec;
        _ws.read(_buffer, ec);
        std::string text = beast::buffers_to_string(_buffer.data());
        _buffer.consume(_buffer.size());
        return ec ? std::string() : text;
    }

    // Reports no error; Room::open judges the join by the answer it reads next.
    void write_blocking(const std::string& text) {
        beast::error_code ec;
        _ws.write(net::buffer(text), ec);
    }

    // Runs on the room's strand from here on.
    void start_reading() {
        // Only one read is outstanding at a time, and the next starts after _on_message has
        // emptied the buffer. An error, including the one caused by close(), ends the chain.
        _ws.async_read(_buffer, [this](beast::error_code ec, size_t) {
            if (ec)
                return;
            _on_message();
            start_reading();
        });
    }

    // Queues the text and starts the writer if it is idle. The time stamp is already in the text,
    // so waiting in this queue counts towards the measured latency, and "sent" means accepted
    // here, not written to the socket. Messages dropped at the cap are counted even outside the
    // measuring window.
    void send(std::string text) {
        if (_queue.size() >= MAX_QUEUED) {
            thread_stats().lagged++;
            return;
        }
        _queue.push_back(std::move(text));
        if (g_measuring.load(std::memory_order_relaxed))
            thread_stats().sent++;
        if (!_writing)
            _write_next();
    }

    void close() {
        beast::error_code ec;
        beast::get_lowest_layer(_ws).socket().close(ec);
    }

    std::string id;

  private:
    websocket::stream<beast::tcp_stream> _ws;
    beast::flat_buffer _buffer;
    std::deque<std::string> _queue;
    bool _writing = false;

    void _write_next() {
        if (_queue.empty()) {
            _writing = false;
            return;
        }
        _writing = true;
        _ws.text(true);
        // A WebSocket stream allows one write at a time, hence the chain. The buffer only refers
        // to the front string, so that string stays in the queue until the write completes;
        // appending to a deque does not move it.
        _ws.async_write(net::buffer(_queue.front()), [this](beast::error_code ec, size_t) {
            if (ec)
                return;
            _queue.pop_front();
            _write_next();
        });
    }

    // Finds the time slot by its literal spelling instead of parsing JSON, which keeps the
    // generator's own cost low. It relies on the relay passing the payload on without added
    // spaces. The marker is 5 characters and the digits 20, hence the 25. Messages without a slot
    // are ignored.
    void _on_message() {
        const auto data = _buffer.cdata();
        const std::string_view text(static_cast<const char*>(data.data()), data.size());
        if (g_measuring.load(std::memory_order_relaxed)) {
            const auto at = text.find(R"("t":")");
            if (at != std::string_view::npos && at + 25 <= text.size()) {
                int64_t sent = 0;
                for (size_t i = at + 5; i < at + 25; ++i)
                    sent = sent * 10 + (text[i] - '0');
                const int64_t us = (now_ns() - sent) / 1000;
                Stats& stats = thread_stats();
                stats.received++;
                // The clamp puts anything over 200 ms in the last bucket, so the index stays in
                // range.
                stats.hist[std::clamp<int64_t>(us, 0, HIST_US)]++;
            }
        }
        _buffer.consume(_buffer.size());
    }
};

// One host and its members, all on one strand with one timer. open() must succeed before start(),
// since it fills the peers and the templates that each tick uses.
class Room {
  public:
    Room(net::io_context& ioc, int index)
        : _strand(net::make_strand(ioc)), _timer(_strand), _index(index) {}

    bool open(const tcp::endpoint& at, const std::string& project, bool fan_out,
              std::string& error) {
        // Peers join one after another, each waiting for its answer. The first must be told it
        // created the room, so a room left over under the same key makes the run fail here instead
        // of skewing the load.
        for (int i = 0; i < PEERS_PER_ROOM; ++i) {
            _peers.push_back(std::make_unique<Peer>(_strand));
            if (!_peers.back()->open(at, error))
                return false;
            _peers.back()->write_blocking(R"({"type":"join-room","payload":{"project":")" +
                                          project + R"(","instance":"bench","key":"room)" +
                                          std::to_string(_index) + R"(","metadata":{}}})");
            const auto answer = _peers.back()->read_blocking();
            if (answer.find(i == 0 ? "room-created" : "room-joined") == std::string::npos) {
                error = "join failed: " + answer;
                return false;
            }
        }
        // Templates are built only now because they need the ids of all peers. _snapshot and
        // _state get 11 entries each, or one each with fan-out; _input[i - 1] belongs to member i.
        const std::string& host = _peers[0]->id;
        std::string all = R"("targets":[)";
        for (int i = 1; i < PEERS_PER_ROOM; ++i) {
            all += (i > 1 ? ",\"" : "\"") + _peers[i]->id + '"';
            if (!fan_out) {
                _snapshot.emplace_back(Template::to(_peers[i]->id), "snap", SNAPSHOT_BYTES);
                _state.emplace_back(Template::to(_peers[i]->id), "state", STATE_BYTES);
            }
            _input.emplace_back(Template::to(host), "input", INPUT_BYTES);
        }
        if (fan_out) {
            _snapshot.emplace_back(all + "]", "snap", SNAPSHOT_BYTES);
            _state.emplace_back(all + "]", "state", STATE_BYTES);
        }
        return true;
    }

    void start(std::chrono::nanoseconds phase) {
        // Posted so that the reads and the timer are first touched on the strand.
        net::post(_strand, [this, phase] {
            for (auto& p : _peers)
                p->start_reading();
            _next = Clock::now() + phase;
            _schedule();
        });
    }

    void close() {
        // Sockets and timers are not thread-safe, so closing is posted to the strand too.
        // Cancelling the timer completes its wait with an error, which stops the ticks.
        net::post(_strand, [this] {
            _timer.cancel();
            for (auto& p : _peers)
                p->close();
        });
    }

  private:
    net::strand<net::io_context::executor_type> _strand;
    net::steady_timer _timer;
    int _index;
    std::vector<std::unique_ptr<Peer>> _peers;
    std::vector<Template> _snapshot, _state, _input;
    Clock::time_point _next;
    int64_t _tick = 0;

    void _schedule() {
        // Counts from the previous deadline, not from now, so handler delays do not add up. After
        // a stall the overdue ticks run back to back until the schedule has caught up, which keeps
        // the average at 60 a second.
        _next += std::chrono::nanoseconds(1'000'000'000 / 60);
        _timer.expires_at(_next);
        _timer.async_wait([this](beast::error_code ec) {
            if (ec)
                return;
            _on_tick();
            _schedule();
        });
    }

    void _on_tick() {
        Peer& host = *_peers[0];
        for (size_t i = 0; i < _snapshot.size(); ++i) {
            host.send(_snapshot[i].stamped());
            // Every sixth tick, starting with the first: 60 / 6 = 10 states a second. Each message
            // is stamped on its own just before it is queued.
            if (_tick % 6 == 0)
                host.send(_state[i].stamped());
        }
        for (int i = 1; i < PEERS_PER_ROOM; ++i)
            _peers[i]->send(_input[i - 1].stamped());
        ++_tick;
    }
};

struct ProcSample {
    double cpu_seconds = 0;
    long rss_kib = 0, hwm_kib = 0;
};

// Reads CPU time and current and peak resident memory of a process. Without a pid everything stays
// 0.
ProcSample sample(int pid) {
    ProcSample s;
    if (pid <= 0)
        return s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The second field is the program name in parentheses and may itself hold spaces or
    // parentheses, so splitting starts after the last ")". The next field is then number 3, which
    // is why the count below begins there; 14 and 15 are user and system time in clock ticks.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 14)
            utime = std::stoul(f);
        if (i == 15) {
            stime = std::stoul(f);
            break;
        }
    }
    s.cpu_seconds = static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            s.rss_kib = std::stol(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0)
            s.hwm_kib = std::stol(line.substr(6));
    }
    return s;
}

double percentile_ms(const std::vector<uint64_t>& hist, uint64_t total, double q) {
    if (total == 0)
        return 0;
    const auto rank = static_cast<uint64_t>(q * static_cast<double>(total));
    uint64_t seen = 0;
    for (size_t us = 0; us < hist.size(); ++us) {
        seen += hist[us];
        if (seen > rank)
            return static_cast<double>(us) / 1000.0;
    }
    return static_cast<double>(HIST_US) / 1000.0;
}

// Everything here is blocking, so the io_context is never run. The peers stay in the vector until
// the function returns, which keeps the connections open while the second sample is taken. Growing
// from 20000 to 24000 KiB over 100 connections gives 40.0 KiB each.
int run_idle(const tcp::endpoint& at, int count, int pid) {
    net::io_context ioc;
    auto strand = net::make_strand(ioc);
    std::this_thread::sleep_for(200ms);
    const ProcSample before = sample(pid);
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < count; ++i) {
        peers.push_back(std::make_unique<Peer>(strand));
        std::string error;
        if (!peers.back()->open(at, error)) {
            std::cerr << "connection " << i << " failed: " << error << "\n";
            return 1;
        }
    }
    // Gives the relay time to finish its work on the last connections before its memory is read.
    std::this_thread::sleep_for(500ms);
    const ProcSample after = sample(pid);
    const double per_conn = static_cast<double>(after.rss_kib - before.rss_kib) / count;
    std::printf("idle_connections=%d rss_before_kib=%ld rss_after_kib=%ld per_connection_kib=%.1f "
                "rss_peak_kib=%ld\n",
                count, before.rss_kib, after.rss_kib, per_conn, after.hwm_kib);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"relay_load: rooms of 12 peers at game rates against a running relay"};
    std::string host = "127.0.0.1", project = "bench";
    int port = 47863, rooms = 10, threads = 4, pid = 0, idle = 0;
    double warmup = 2, seconds = 5;
    app.add_option("--host", host);
    app.add_option("--port", port);
    app.add_option("--rooms", rooms, "R: rooms of 12 peers");
    app.add_option("--threads", threads, "generator threads");
    app.add_option("--warmup", warmup, "seconds of load before measuring");
    app.add_option("--seconds", seconds, "seconds measured");
    app.add_option("--pid", pid, "the relay's process id, for CPU and memory");
    app.add_option("--idle", idle, "open this many idle connections and report memory instead");
    app.add_option("--project", project);
    bool fan_out = false;
    app.add_flag("--fan-out", fan_out,
                 "the host sends each snapshot and state once for all members (\"targets\")");
    CLI11_PARSE(app, argc, argv);

    const tcp::endpoint at(net::ip::make_address(host), static_cast<uint16_t>(port));
    if (idle > 0)
        return run_idle(at, idle, pid);

    net::io_context ioc(threads);
    std::vector<std::unique_ptr<Room>> all;
    // Rooms open one by one on this thread before the pool exists, so the blocking setup cannot
    // meet a handler.
    for (int r = 0; r < rooms; ++r) {
        all.push_back(std::make_unique<Room>(ioc, r));
        std::string error;
        if (!all.back()->open(at, project, fan_out, error)) {
            std::cerr << "room " << r << ": " << error << "\n";
            return 1;
        }
    }
    // Rooms tick at random phases, as real hosts do.
    std::mt19937 rng(7);
    // One tick is about 16.7 ms, so the phases spread the rooms over a whole tick. The fixed seed
    // repeats the same phases in every run.
    std::uniform_int_distribution<int64_t> phase(0, 1'000'000'000 / 60);
    for (auto& room : all)
        room->start(std::chrono::nanoseconds(phase(rng)));
    // Keeps run() from returning on a pool thread should the context run out of work, until the
    // guard is released below.
    auto guard = net::make_work_guard(ioc);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&ioc] { ioc.run(); });

    std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
    const ProcSample start = sample(pid);
    const auto t0 = Clock::now();
    g_measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    g_measuring = false;
    // Measured rather than taken from the option, because a sleep may last longer than asked; all
    // rates are divided by it.
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const ProcSample end = sample(pid);

    // Order matters: the closes are posted while the pool still runs, the pause lets them and the
    // aborted handlers finish, and stop() ends whatever remains. Only after the join may the
    // counters be read and the rooms destroyed.
    for (auto& room : all)
        room->close();
    guard.reset();
    std::this_thread::sleep_for(200ms);
    ioc.stop();
    for (auto& t : pool)
        t.join();

    std::vector<uint64_t> hist(HIST_US + 1, 0);
    uint64_t received = 0, sent = 0, lagged = 0;
    {
        std::lock_guard lock(g_stats_mutex);
        for (auto& s : g_all_stats) {
            for (size_t i = 0; i < hist.size(); ++i)
                hist[i] += s->hist[i];
            received += s->received;
            sent += s->sent;
            lagged += s->lagged;
        }
    }
    // Deliveries, not sends: 11 * 130 = 1430 a second per room, 14300 for 10 rooms. Compare it
    // with delivered_per_s; with fan-out a room sends only 70 + 660 = 730 a second for the same
    // deliveries.
    const double expected = rooms * 11.0 * (60 + 10 + 60);
    // relay_cpu_pct is relative to one core, so a relay with several threads can exceed 100. The
    // CPU time per message is divided by messages delivered, not sent.
    std::printf("rooms=%d fan_out=%d expected_per_s=%.0f sent_per_s=%.0f delivered_per_s=%.0f "
                "p50_ms=%.3f p99_ms=%.3f p999_ms=%.3f relay_cpu_pct=%.0f cpu_us_per_msg=%.1f "
                "relay_rss_mib=%.1f relay_peak_mib=%.1f generator_lagged=%llu\n",
                rooms, fan_out ? 1 : 0, expected, sent / elapsed, received / elapsed,
                percentile_ms(hist, received, 0.50), percentile_ms(hist, received, 0.99),
                percentile_ms(hist, received, 0.999),
                pid ? 100.0 * (end.cpu_seconds - start.cpu_seconds) / elapsed : 0.0,
                pid && received
                    ? 1e6 * (end.cpu_seconds - start.cpu_seconds) / static_cast<double>(received)
                    : 0.0,
                end.rss_kib / 1024.0, end.hwm_kib / 1024.0,
                static_cast<unsigned long long>(lagged));
    return 0;
}
