#pragma once

// The room directory's layout in Redis and the Lua scripts that change it. Each script runs
// atomically inside Redis, so "claim this key unless another node holds it" is one step.
//
//   kickwire:room:P:I:K   hash: url (the hosting node), key, metadata, peers; expires
//   kickwire:rooms:P:I    sorted set of the room hashes of (P, I), scored by expiry (ms)
//   kickwire:all-rooms    sorted set of every room hash, scored the same way
//
// P, I and K are escaped (":" and "%" as %3A and %25), so no two rooms share a name.
// Expiry times come from Redis's own clock, so the nodes' clocks never need to agree.

#include "relay/room_directory.h"

#include <string>

namespace kw::relay {

struct RedisScript {
    std::string text;
    std::string sha1; // hex, as EVALSHA wants it
};

const RedisScript& upsert_script();  // KEYS room index all; ARGV url key metadata peers ttl_ms
const RedisScript& release_script(); // KEYS room index all; ARGV url
const RedisScript& list_script();    // KEYS index; ARGV limit
const RedisScript& count_script();   // KEYS all

std::string room_hash_name(const RoomAddress& room);
std::string room_index_name(const std::string& project, const std::string& instance);
inline const std::string ALL_ROOMS_NAME = "kickwire:all-rooms";

} // namespace kw::relay
