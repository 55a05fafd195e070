#include "relay/cluster/redis_scripts.h"

#include <openssl/sha.h>

#include <cstdio>

namespace kw::relay {

namespace {

// The Redis clock in milliseconds, for the expiry scores.
#define KW_REDIS_NOW_MS                                                                            \
    "local t = redis.call('TIME')\n"                                                               \
    "local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)\n"

// Claims, renews or re-registers a room: refused (with the holder's URL) when another node
// holds the key, else the hash is written, its expiry pushed back and the indexes scored.
constexpr const char* UPSERT = "local owner = redis.call('HGET', KEYS[1], 'url')\n"
                               "if owner and owner ~= ARGV[1] then return owner end\n"
                               "redis.call('HSET', KEYS[1], 'url', ARGV[1], 'key', ARGV[2],\n"
                               "           'metadata', ARGV[3], 'peers', ARGV[4])\n"
                               "redis.call('PEXPIRE', KEYS[1], ARGV[5])\n" KW_REDIS_NOW_MS
                               "local expires = string.format('%d', now + tonumber(ARGV[5]))\n"
                               "redis.call('ZADD', KEYS[2], expires, KEYS[1])\n"
                               "redis.call('ZADD', KEYS[3], expires, KEYS[1])\n"
                               "return 1\n";

// Removes a room, but only one this node holds.
constexpr const char* RELEASE = "if redis.call('HGET', KEYS[1], 'url') ~= ARGV[1] then\n"
                                "  return 0\n"
                                "end\n"
                                "redis.call('DEL', KEYS[1])\n"
                                "redis.call('ZREM', KEYS[2], KEYS[1])\n"
                                "redis.call('ZREM', KEYS[3], KEYS[1])\n"
                                "return 1\n";

// Drops the expired entries of an index, then returns key, peers, metadata of up to
// ARGV[1] live rooms, flattened.
constexpr const char* LIST = KW_REDIS_NOW_MS
    "redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', now)\n"
    "local names = redis.call('ZRANGEBYSCORE', KEYS[1], now, '+inf', 'LIMIT', 0, ARGV[1])\n"
    "local out = {}\n"
    "for _, name in ipairs(names) do\n"
    "  local r = redis.call('HMGET', name, 'key', 'peers', 'metadata')\n"
    "  if r[1] and r[2] and r[3] then\n"
    "    out[#out + 1] = r[1]\n"
    "    out[#out + 1] = r[2]\n"
    "    out[#out + 1] = r[3]\n"
    "  end\n"
    "end\n"
    "return out\n";

// Live rooms across the cluster.
constexpr const char* COUNT =
    KW_REDIS_NOW_MS "redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', now)\n"
                    "return redis.call('ZCARD', KEYS[1])\n";

#undef KW_REDIS_NOW_MS

RedisScript make_script(const char* text) {
    RedisScript s{text, {}};
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(s.text.data()), s.text.size(), digest);
    char hex[3];
    for (unsigned char byte : digest) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        s.sha1 += hex;
    }
    return s;
}

std::string escaped(const std::string& part) {
    std::string out;
    out.reserve(part.size());
    for (char c : part) {
        if (c == '%')
            out += "%25";
        else if (c == ':')
            out += "%3A";
        else
            out += c;
    }
    return out;
}

} // namespace

const RedisScript& upsert_script() {
    static const RedisScript s = make_script(UPSERT);
    return s;
}

const RedisScript& release_script() {
    static const RedisScript s = make_script(RELEASE);
    return s;
}

const RedisScript& list_script() {
    static const RedisScript s = make_script(LIST);
    return s;
}

const RedisScript& count_script() {
    static const RedisScript s = make_script(COUNT);
    return s;
}

std::string room_hash_name(const RoomAddress& room) {
    return "kickwire:room:" + escaped(room.project) + ":" + escaped(room.instance) + ":" +
           escaped(room.key);
}

std::string room_index_name(const std::string& project, const std::string& instance) {
    return "kickwire:rooms:" + escaped(project) + ":" + escaped(instance);
}

} // namespace kw::relay
