/*
 * Writes the pieces of a replay file and turns its header to and from JSON. A file is the result
 * of encode_replay_preamble followed by blocks, each made by appending records to a raw string and
 * passing that to ReplayBlockEncoder::encode. Lengths are written ahead of the data they describe,
 * which lets a reader check them before taking the bytes.
 */
#include "game/arena/replay/replay_format.h"

#include <zstd.h>

#include <bit>
#include <cstring>

namespace kw {

namespace {

// Shifting out the lowest byte first gives the same file on any machine: 300 becomes 2C 01 00 00.
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_u64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

Json encode_player(const ReplayHeaderPlayer& p) {
    return {{"id", p.id}, {"name", p.name}, {"label", p.label}, {"team", p.team}};
}

} // namespace

Json encode(const ReplayHeader& h) {
    Json players = Json::array();
    for (const ReplayHeaderPlayer& p : h.players)
        players.push_back(encode_player(p));
    return {{"format_version", h.format_version},
            {"game_version", h.game_version},
            {"date", h.date},
            {"room_name", h.room_name},
            {"host_id", h.host_id},
            {"field_size", h.field_size},
            {"teams", {{"home", h.home_team}, {"away", h.away_team}}},
            {"settings",
             {{"time_limit", h.time_limit},
              {"goal_limit", h.goal_limit},
              {"self_assign", h.self_assign}}},
            {"players", std::move(players)}};
}

ReplayHeader decode_replay_header(const Json& json) {
    ReplayHeader h;
    // read_preamble overwrites this with the version stored ahead of the JSON.
    h.format_version = static_cast<uint32_t>(read_int(json, "format_version", 0));
    h.game_version = read_string(json, "game_version", "");
    h.date = read_string(json, "date", "");
    h.room_name = read_string(json, "room_name", "");
    h.host_id = read_string(json, "host_id", "");
    h.field_size = read_string(json, "field_size", "");
    if (const Json* teams = find_member(json, "teams")) {
        h.home_team = read_string(*teams, "home", "");
        h.away_team = read_string(*teams, "away", "");
    }
    if (const Json* s = find_member(json, "settings")) {
        h.time_limit = read_float(*s, "time_limit", 0.0);
        h.goal_limit = static_cast<int>(read_int(*s, "goal_limit", 0));
        h.self_assign = read_bool(*s, "self_assign", false);
    }
    if (const Json* players = find_member(json, "players"); players && players->is_array()) {
        for (const Json& p : *players) {
            // An entry that is not an object is skipped, and the players around it are kept in
            // order.
            if (!p.is_object())
                continue;
            h.players.push_back({read_string(p, "id", ""), read_string(p, "name", ""),
                                 read_string(p, "label", ""), read_string(p, "team", "")});
        }
    }
    return h;
}

std::string encode_replay_preamble(const ReplayHeader& header) {
    const std::string text = dump_json(encode(header));
    std::string out(REPLAY_MAGIC);
    put_u32(out, header.format_version);
    put_u32(out, static_cast<uint32_t>(text.size()));
    out += text;
    return out;
}

void append_replay_record(std::string& raw, const ReplayRecord& record) {
    // The bit pattern of the time is stored, so it reads back exactly, without rounding through
    // text.
    put_u64(raw, std::bit_cast<uint64_t>(record.time));
    put_u64(raw, static_cast<uint64_t>(record.tick));
    put_u32(raw, static_cast<uint32_t>(record.payload.size()));
    raw += record.payload;
}

ReplayBlockEncoder::ReplayBlockEncoder(int level) : _cctx(ZSTD_createCCtx()) {
    // Parameters stay set on the context, so they hold for each later ZSTD_compress2 call.
    ZSTD_CCtx_setParameter(_cctx, ZSTD_c_compressionLevel, level);
    // With the checksum in the frame, decompression reports altered content as an error.
    ZSTD_CCtx_setParameter(_cctx, ZSTD_c_checksumFlag, 1);
}

ReplayBlockEncoder::~ReplayBlockEncoder() {
    ZSTD_freeCCtx(_cctx);
}

std::string ReplayBlockEncoder::encode(std::string_view raw) {
    // The first 8 bytes are kept free for the two lengths, as the compressed one is known only
    // afterwards. 1000 raw bytes that compress to 200 give a 208-byte block starting with 200 and
    // 1000.
    std::string out(8 + ZSTD_compressBound(raw.size()), '\0');
    const size_t n = ZSTD_compress2(_cctx, out.data() + 8, out.size() - 8, raw.data(), raw.size());
    if (ZSTD_isError(n))
        return {};
    out.resize(8 + n);
    std::string lengths;
    put_u32(lengths, static_cast<uint32_t>(n));
    put_u32(lengths, static_cast<uint32_t>(raw.size()));
    out.replace(0, 8, lengths);
    return out;
}

} // namespace kw
