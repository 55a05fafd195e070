#include "engine/core/log.h"
#include "relay/relay_config.h"
#include "relay/relay_server.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <thread>

namespace {

// "HOST:PORT", "[V6]:PORT" or ":PORT".
bool parse_listen(const std::string& text, kw::relay::RelayConfig& config) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int value = std::stoi(port);
    if (value > 65535)
        return false;
    config.host = host.empty() ? "0.0.0.0" : host;
    config.port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    kw::relay::RelayConfig config;
    CLI::App app{"kickwire-relay: keeps rooms and forwards messages between their members over "
                 "WebSocket (ws://, or wss:// with --tls-cert and --tls-key)."};
    std::string listen = config.host + ":" + std::to_string(config.port);
    app.set_version_flag("--version", std::string("kickwire-relay ") + KW_VERSION);
    app.add_option("--listen", listen,
                   "Where to listen, HOST:PORT: an IPv4 or [IPv6] address or a host name "
                   "(localhost:PORT; a name listens on its first IPv4 address); 0.0.0.0:PORT "
                   "for every interface; port 0 picks a free one")
        ->capture_default_str();
    config.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u,
                                                 static_cast<unsigned>(kw::relay::MAX_THREADS)));
    app.add_option("--threads", config.threads, "Threads running the relay (default: one per core)")
        ->capture_default_str()
        ->check(CLI::Range(1, kw::relay::MAX_THREADS));
    app.add_option("--tls-cert", config.tls_cert, "PEM certificate chain; with --tls-key: wss")
        ->check(CLI::ExistingFile);
    app.add_option("--tls-key", config.tls_key, "PEM private key for --tls-cert")
        ->check(CLI::ExistingFile);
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
    app.footer("GET /healthz answers \"ok\"; GET /metrics answers Prometheus text. After five "
               "wrong passwords on a connection, each further one is answered after a delay "
               "(250 ms, doubling up to 4 s). The connection limit counts a connection from "
               "its accept.");
    CLI11_PARSE(app, argc, argv);

    if (!parse_listen(listen, config)) {
        kw::log::error("[Relay] --listen wants ADDR:PORT, got " + listen);
        return 2;
    }
    if (config.tls_cert.empty() != config.tls_key.empty()) {
        kw::log::error("[Relay] --tls-cert and --tls-key go together");
        return 2;
    }
    kw::log::info("[Relay] kickwire-relay " KW_VERSION " starting");
    kw::relay::RelayServer server(config);
    if (!server.listen(nullptr))
        return 1;
    if (!server.run_until_signal())
        return 1;
    kw::log::info("[Relay] Stopped");
    return 0;
}
