/*
 * Turns the command line into a relay configuration, checks it and runs the server until a signal
 * or, if asked, until it has been idle long enough. The options write straight into the config
 * structs; checks that involve several options follow the parsing. With a Redis URL given, a room
 * directory is created and lent to the server. The order then matters: the server listens, the
 * directory starts with the URL that the bound port completes, the server runs, and the directory
 * stops before the server is destroyed. The exit code is 2 for settings refused here, 1 when the
 * relay cannot listen or run, and 0 after a normal stop.
 */
#include "engine/core/host_port.h"
#include "engine/core/log.h"
#include "relay/cluster/cluster_options.h"
#include "relay/cluster/redis_room_directory.h"
#include "relay/relay_config.h"
#include "relay/relay_server.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

// "HOST:PORT", "[V6]:PORT" or ":PORT" (every address); port 0 lets the system choose.
bool parse_listen(const std::string& text, kw::relay::RelayConfig& config, std::string& problem) {
    const auto split = kw::split_host_port(text, &problem, 0);
    if (!split)
        return false;
    // A host without a port gets past the split but leaves port unset; it is refused here, before
    // config has been touched.
    if (!split->port) {
        problem = "no port";
        return false;
    }
    config.host = split->host.empty() ? "0.0.0.0" : split->host;
    config.port = *split->port;
    return true;
}

bool is_wildcard(const std::string& host) {
    return host == "0.0.0.0" || host == "::";
}

// This node's own URL, when no --public-url says otherwise: only a concrete listen address
// names it.
std::string listen_url(const kw::relay::RelayConfig& config, uint16_t port) {
    const bool v6 = config.host.find(':') != std::string::npos;
    return std::string(config.tls() ? "wss://" : "ws://") + (v6 ? "[" : "") + config.host +
           (v6 ? "]" : "") + ":" + std::to_string(port);
}

// The network conditioner: a testing aid, off unless one of its faults is given.
void add_fault_options(CLI::App& app, kw::relay::LinkFaults& faults) {
    const char* group = "Network conditioner (testing aid, off by default)";
    // The option keeps a reference to the field and writes it during parsing, so faults must live
    // as long as app.
    app.add_option("--fault-delay-ms", faults.delay_ms,
                   "Hold every frame towards each receiver this long (one way)")
        ->group(group)
        ->check(CLI::Range(0, 10000));
    app.add_option("--fault-jitter-ms", faults.jitter_ms,
                   "Vary each frame's delay uniformly by up to this, either way; frames keep "
                   "their order")
        ->group(group)
        ->check(CLI::Range(0, 10000));
    app.add_option("--fault-stall-chance", faults.stall_chance,
                   "Share of frames lost (0..1): a loss stalls that connection's stream, as "
                   "TCP does until it has retransmitted")
        ->group(group)
        ->check(CLI::Range(0.0, 1.0));
    // The range applies only to a value that was given, so the default of -1 stays in place and
    // means a fast retransmit: with a delay of 50 ms the stall is 2 x 50 + 40 = 140 ms.
    app.add_option("--fault-stall-ms", faults.stall_ms,
                   "How long a loss stalls the stream (default: a fast retransmit, a round "
                   "trip and three frames, 2 x delay + 40; 2 x delay + 200 is a retransmission "
                   "after Linux's smallest time-out)")
        ->group(group)
        ->check(CLI::Range(0, 60000));
    app.add_option("--fault-seed", faults.seed,
                   "Seed of the faults, for repeatable runs (default: random)")
        ->group(group);
}

// A stall time or seed on its own enables nothing and logs nothing. The stall shown is the one in
// effect, not the raw setting, so -1 never appears in the log.
void log_faults(const kw::relay::LinkFaults& faults) {
    if (!faults.enabled())
        return;
    kw::log::warning("[Relay] Network conditioner on: delay " + std::to_string(faults.delay_ms) +
                     " ms, jitter " + std::to_string(faults.jitter_ms) + " ms, stall chance " +
                     std::to_string(faults.stall_chance) + ", stall " +
                     std::to_string(faults.effective_stall_ms()) + " ms");
}

// Global because a signal handler receives no context, and atomic because the handler may
// interrupt any thread.
std::atomic<bool> stop_requested{false};

// Does nothing but set the flag, as logging or stopping the server is not allowed inside a signal
// handler; the polling loop does both.
extern "C" void on_stop_signal(int) {
    stop_requested = true;
}

// Runs until SIGINT/SIGTERM or until no connection has been open for `idle_seconds`: the
// game starts its local relay this way, so that it outlives the copy that started it while
// others use it, and goes once nobody does.
bool run_until_signal_or_idle(kw::relay::RelayServer& server, double idle_seconds) {
    using clock = std::chrono::steady_clock;
    // Installed before the server starts, so a signal that arrives during the start is remembered
    // and ends the loop at its first test.
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    if (!server.start())
        return false;
    // Counted from the start, so a relay that nobody ever joins also stops after idle_seconds.
    auto idle_since = clock::now();
    while (!stop_requested) {
        // Sets how quickly a signal or the idle limit is noticed: up to about 100 ms late. Each
        // poll that finds a connection starts the idle time afresh.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (server.connection_count() > 0)
            idle_since = clock::now();
        else if (std::chrono::duration<double>(clock::now() - idle_since).count() >= idle_seconds)
            break;
    }
    // The cast drops the fraction, so a limit of 2.5 seconds is logged as 2 s though the loop
    // waited the full time.
    kw::log::info(stop_requested
                      ? "[Relay] Stopping"
                      : "[Relay] No connections for " +
                            std::to_string(static_cast<long>(idle_seconds)) + " s: stopping");
    server.stop();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    kw::relay::RelayConfig config;
    CLI::App app{"kickwire-relay: keeps rooms and forwards messages between their members over "
                 "WebSocket (ws://, or wss:// with --tls-cert and --tls-key)."};
    // Built from the config's own defaults, so the help text shows them; parse_listen() later
    // writes the result back into host and port.
    std::string listen = config.host + ":" + std::to_string(config.port);
    app.set_version_flag("--version", std::string("kickwire-relay ") + KW_VERSION);
    app.add_option("--listen", listen,
                   "Where to listen, HOST:PORT: an IPv4 or [IPv6] address or a host name "
                   "(localhost:PORT; a name listens on its first IPv4 address); 0.0.0.0:PORT "
                   "for every interface; port 0 picks a free one")
        ->capture_default_str();
    // hardware_concurrency() may return 0 when the number is unknown; the clamp makes that 1. The
    // upper bound keeps the default within the range that the option itself accepts.
    config.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u,
                                                 static_cast<unsigned>(kw::relay::MAX_THREADS)));
    app.add_option("--threads", config.threads, "Threads running the relay (default: one per core)")
        ->capture_default_str()
        ->check(CLI::Range(1, kw::relay::MAX_THREADS));
    app.add_option("--connections-per-thread", config.connections_per_thread,
                   "New connections fill the threads in order, this many each, before the next "
                   "thread takes any (a few busy threads spend less per message than many idle "
                   "ones); beyond that, the thread holding fewest. 0 deals them out evenly")
        ->capture_default_str();
    // Only the existence of the file is checked during parsing; that the certificate and key come
    // as a pair is checked afterwards.
    app.add_option("--tls-cert", config.tls_cert, "PEM certificate chain; with --tls-key: wss")
        ->check(CLI::ExistingFile);
    app.add_option("--tls-key", config.tls_key, "PEM private key for --tls-cert")
        ->check(CLI::ExistingFile);
    // The upper limit, 16 << 20, is 16777216 bytes or 16 MiB. Both bounds are size_t so that Range
    // works on a single type.
    app.add_option("--max-frame-bytes", config.max_frame_bytes,
                   "Largest text frame accepted; larger ones close the connection with 1009")
        ->capture_default_str()
        ->check(CLI::Range(size_t{64}, size_t{16} << 20));
    app.add_option("--rate", config.rate_per_second,
                   "Messages per second each connection may send (token refill rate)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--burst", config.rate_burst, "Token bucket size: messages sent at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--drop-seconds", config.drop_seconds_before_close,
                   "Consecutive seconds with dropped messages before the sender is closed "
                   "with 1008")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--max-depth", config.max_json_depth,
                   "Deepest JSON nesting accepted; deeper is a malformed message")
        ->capture_default_str()
        ->check(CLI::Range(1, 512));
    app.add_option("--max-queued-bytes", config.max_queued_bytes,
                   "Bytes queued towards one receiver before it is closed with 1008 "
                   "(slow consumer)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-connections", config.max_connections,
                   "Open connections; further ones are refused with HTTP 503")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-rooms", config.max_rooms,
                   "Rooms; a join that would create one more gets server_full")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-members", config.max_members,
                   "Peers in one room, host included; one more gets room_full")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-metadata-bytes", config.max_metadata_bytes,
                   "Largest room metadata in a join, serialised; more is an invalid join")
        ->capture_default_str()
        ->check(CLI::Range(size_t{2}, size_t{16} << 20));
    app.add_option("--max-listed-rooms", config.max_listed_rooms,
                   "Rooms in one rooms-list answer; the rest are left out")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-list-bytes", config.max_list_bytes,
                   "Bytes of one rooms-list answer, at most (the game takes messages up to "
                   "1 MiB); the rooms beyond are left out")
        ->capture_default_str()
        ->check(CLI::Range(size_t{64}, size_t{1} << 30));
    app.add_option("--ping-interval-ms", config.ping_interval_ms,
                   "Interval of WebSocket pings sent to every connection")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--idle-timeout-ms", config.idle_timeout_ms,
                   "A connection that sends nothing (not even a pong) this long is closed")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    add_fault_options(app, config.faults);
    // Zero keeps the relay running until a signal; a positive value selects
    // run_until_signal_or_idle() below.
    double exit_when_idle = 0.0;
    app.add_option("--exit-when-idle", exit_when_idle,
                   "Stop after this many seconds with no connection (0: never); the game's "
                   "local relay runs so")
        ->type_name("SECONDS")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    bool no_multicast = false;
    app.add_flag("--no-multicast", no_multicast,
                 "Deliver each \"data\" to its one \"target\" only: \"welcome\" leaves out "
                 "the feature \"multicast\", and \"targets\" lists are not read (by default a "
                 "\"data\" may name several receivers, each delivery counted against the "
                 "sender's rate)");
    // Doubles as the switch for cluster mode: while it is empty no directory is created, and the
    // server gets a null pointer.
    std::string cluster_redis;
    kw::relay::ClusterOptions cluster;
    app.add_option("--cluster-redis", cluster_redis,
                   "Join a cluster whose room directory is the Redis at redis://HOST:PORT "
                   "(password, if any, from KICKWIRE_REDIS_PASSWORD)");
    app.add_option("--public-url", cluster.public_url,
                   "ws:// or wss:// URL under which clients reach this node; each node of a "
                   "cluster needs its own (default: the listen address, unless it is a "
                   "wildcard)");
    // This range and the heartbeat's are checked one by one; how the two must relate is checked
    // after parsing, when both are known.
    app.add_option("--cluster-ttl-ms", cluster.room_ttl_ms,
                   "A room not renewed this long leaves the directory (a dead node's rooms)")
        ->capture_default_str()
        ->check(CLI::Range(200, 600000));
    app.add_option("--cluster-heartbeat-ms", cluster.heartbeat_ms,
                   "Interval at which each node renews its rooms in the directory")
        ->capture_default_str()
        ->check(CLI::Range(50, 300000));
    app.footer("GET /healthz answers \"ok\" (and, in a cluster, whether Redis answers); "
               "GET /metrics answers Prometheus text. After five wrong passwords on a "
               "connection, each further one is answered after a delay (250 ms, doubling up "
               "to 4 s). The connection limit counts a connection from its accept.");
    // Returns from main() on a bad option and also for --help and --version, so the code below
    // sees only values that passed their checks.
    CLI11_PARSE(app, argc, argv);

    config.fan_out = !no_multicast;
    if (std::string problem; !parse_listen(listen, config, problem)) {
        kw::log::error("[Relay] --listen wants ADDR:PORT, got " + listen + ": " + problem);
        return 2;
    }
    // True when exactly one of the two is empty; both given means wss, neither means ws.
    if (config.tls_cert.empty() != config.tls_key.empty()) {
        kw::log::error("[Relay] --tls-cert and --tls-key go together");
        return 2;
    }
    std::unique_ptr<kw::relay::RedisRoomDirectory> directory;
    if (!cluster_redis.empty()) {
        const auto redis = kw::relay::parse_redis_url(cluster_redis);
        if (!redis) {
            kw::log::error("[Relay] --cluster-redis wants redis://HOST:PORT, got " + cluster_redis);
            return 2;
        }
        if (!cluster.public_url.empty() && !kw::relay::is_web_socket_url(cluster.public_url)) {
            kw::log::error("[Relay] --public-url wants a ws:// or wss:// URL, got " +
                           cluster.public_url);
            return 2;
        }
        // A wildcard address names no particular node. Nodes sharing one URL would also look like
        // the same holder to the scripts, which compare URLs to decide who owns a room. A concrete
        // host passes, and its URL is completed once the port is bound.
        if (cluster.public_url.empty() && is_wildcard(config.host)) {
            kw::log::error("[Relay] --public-url is needed when listening on " + config.host);
            return 2;
        }
        // A TTL of 10000 ms allows a heartbeat of 5000 (10000 is not above 10000) but not 5001
        // (10002 is). The option ranges keep the doubled value at 600000 or less, so it cannot
        // overflow an int.
        if (cluster.heartbeat_ms * 2 > cluster.room_ttl_ms) {
            kw::log::error("[Relay] --cluster-heartbeat-ms must be at most half of "
                           "--cluster-ttl-ms, so a live node's rooms never expire");
            return 2;
        }
        cluster.redis_host = redis->host;
        cluster.redis_port = redis->port;
        // An unset variable leaves the password at its default. Taken from the environment, the
        // password does not show up among the process's arguments.
        if (const char* password = std::getenv("KICKWIRE_REDIS_PASSWORD"))
            cluster.redis_password = password;
        // The directory looks for due renewals only once per flush interval. With a heartbeat of
        // 50 ms and a TTL of 200 ms, an interval of 1000 ms would let rooms expire between ticks;
        // here it becomes 50.
        cluster.count_flush_ms = std::min(cluster.count_flush_ms, cluster.heartbeat_ms);
        // The directory gets a copy, so cluster.public_url can still be read when it is started
        // below.
        directory = std::make_unique<kw::relay::RedisRoomDirectory>(cluster);
    } else if (!cluster.public_url.empty()) {
        // Refused rather than ignored, as without a directory nothing would use the URL.
        kw::log::error("[Relay] --public-url belongs to --cluster-redis");
        return 2;
    }
    kw::log::info("[Relay] kickwire-relay " KW_VERSION " starting");
    log_faults(config.faults);
    // The server only borrows the directory. It is declared after it and so destroyed first, which
    // keeps the pointer valid for the server's whole life, early returns included.
    kw::relay::RelayServer server(config, directory.get());
    // Comes before the directory starts because with port 0 the real port, and so the default URL,
    // is known only once the socket is bound. On failure the directory has not been started, and
    // its destructor has no thread to join.
    if (!server.listen(nullptr))
        return 1;
    if (directory)
        directory->start(cluster.public_url.empty() ? listen_url(config, server.port())
                                                    : cluster.public_url);
    const bool ran = exit_when_idle > 0.0 ? run_until_signal_or_idle(server, exit_when_idle)
                                          : server.run_until_signal();
    // The directory answers into the hub, so it stops (taking this node's rooms out of
    // the directory) before the server goes.
    if (directory)
        directory->stop();
    // Tested only after the directory has stopped, so a failed run also takes its rooms out and
    // joins the thread.
    if (!ran)
        return 1;
    kw::log::info("[Relay] Stopped");
    return 0;
}
