#pragma once

// Everything a relay can be told at start: where it listens and every limit, with the
// defaults of the wire contract (docs/protocol/relay.md). Each field is also a command-line flag.

#include "relay/link_conditioner.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kw::relay {

inline constexpr uint16_t DEFAULT_PORT = 47863;
inline constexpr int MAX_THREADS = 256;

struct RelayConfig {
    std::string host = "127.0.0.1";
    uint16_t port = DEFAULT_PORT; // 0 picks a free port
    int threads = 0;              // 0: one per core (at most MAX_THREADS)
    std::string tls_cert;         // PEM files; both set means wss
    std::string tls_key;
    // Connections a thread takes before the next one takes any (thirty full rooms);
    // 0 deals them out evenly.
    size_t connections_per_thread = 360;

    size_t max_frame_bytes = 64 * 1024;        // larger text frames close with 1009
    int rate_per_second = 3000;                // token refill per connection
    int rate_burst = 6000;                     // token bucket size
    int drop_seconds_before_close = 5;         // consecutive seconds with drops tolerated
    int max_json_depth = 64;                   // deeper input is malformed
    size_t max_queued_bytes = 4 * 1024 * 1024; // per receiver; beyond it the receiver is closed
    int max_connections = 10000;               // beyond it new connections get HTTP 503
    int max_rooms = 5000;                      // beyond it a creating join gets server_full
    int max_members = 12;                      // host included
    int max_key_chars = 64;
    size_t max_metadata_bytes = 2048; // a join's metadata, serialised; more is an invalid join
    int max_listed_rooms = 500;       // entries in one rooms-list answer; the rest left out
    // A rooms-list answer stays below this many bytes (the game takes messages up to 1 MiB).
    size_t max_list_bytes = 1000 * 1000;
    // "data" may name several receivers ("targets"), and "welcome" says so; off, the relay
    // behaves as one without the feature.
    bool fan_out = true;
    int ping_interval_ms = 15000;
    int idle_timeout_ms = 45000; // a connection silent this long is closed
    LinkFaults faults;           // a testing aid; off by default

    bool tls() const { return !tls_cert.empty() || !tls_key.empty(); }
};

} // namespace kw::relay
