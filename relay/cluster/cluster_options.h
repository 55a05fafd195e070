#pragma once

// How a relay joins a cluster: where the room directory (Redis) is, under which URL clients
// reach this node, and how fast a dead node's rooms leave the directory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw::relay {

struct ClusterOptions {
    std::string redis_host;
    uint16_t redis_port = 6379;
    std::string redis_password; // from the environment, never the command line; empty: no AUTH
    // ws:// or wss:// URL that clients are sent to for this node's rooms. It also names the
    // node in the directory, so every node needs its own.
    std::string public_url;
    int room_ttl_ms = 6000;      // a room not renewed this long leaves the directory
    int heartbeat_ms = 2000;     // every room is renewed this often
    int count_flush_ms = 250;    // peer counts changed since the last write go out this often
    int redis_timeout_ms = 1000; // connect, and the longest wait for an answer
    int retry_ms = 500;          // pause before reconnecting to Redis
};

struct RedisAddress {
    std::string host;
    uint16_t port = 6379;
};

// "redis://HOST[:PORT]" (an IPv6 literal in brackets); nothing when it is not one.
std::optional<RedisAddress> parse_redis_url(std::string_view url);

// True for a ws:// or wss:// URL with a host.
bool is_web_socket_url(std::string_view url);

} // namespace kw::relay
