#pragma once

// The replay file: what a spectator of one host received, with when it arrived, in one file
// that plays anywhere.
//
//   "KWREPLAY"                 8 bytes
//   format version             u32
//   header length, header      u32, then that many bytes of JSON (ReplayHeader)
//   block*                     u32 compressed length, u32 raw length, one zstd frame
//
// Each block is an independent zstd frame (with its checksum) of whole records:
//
//   time  f64   seconds since the recording began
//   tick  i64   the host's simulation tick when the message went out
//   size  u32   then that many bytes: the peer message as JSON text
//
// Integers are little-endian. A block is written whole or not at all from the reader's point
// of view: a file cut short (a crash, a full disk) reads up to its last complete block.

#include "engine/core/json_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ZSTD_CCtx_s;

namespace kw {

inline constexpr std::string_view REPLAY_MAGIC = "KWREPLAY";
inline constexpr uint32_t REPLAY_FORMAT_VERSION = 1;
inline constexpr const char* REPLAY_EXTENSION = ".kwreplay";
// Limits a reader holds a file to, so that a damaged length cannot ask for gigabytes.
inline constexpr uint32_t REPLAY_MAX_HEADER_BYTES = 1u << 20;
inline constexpr uint32_t REPLAY_MAX_BLOCK_BYTES = 64u << 20;

struct ReplayHeaderPlayer {
    std::string id;
    std::string name;
    std::string label;
    std::string team; // "" for a spectator
};

// What the file says about itself before any message: enough to list and label it.
struct ReplayHeader {
    uint32_t format_version = REPLAY_FORMAT_VERSION;
    std::string game_version; // AppState::VERSION of the recording game
    std::string date;         // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    std::string room_name;
    std::string host_id; // the sender every message is read as coming from
    std::string field_size;
    std::string home_team; // team ids of the two sides
    std::string away_team;
    double time_limit = 0.0; // seconds
    int goal_limit = 0;
    bool self_assign = false;
    std::vector<ReplayHeaderPlayer> players; // as the recording began
};

Json encode(const ReplayHeader& header);
ReplayHeader decode_replay_header(const Json& json);

// One message of the stream.
struct ReplayRecord {
    double time = 0.0; // seconds since the recording began
    int64_t tick = 0;
    std::string payload; // the peer message, JSON text
};

// The file's opening bytes: magic, version, header.
std::string encode_replay_preamble(const ReplayHeader& header);
// Appends one record to a block's raw bytes.
void append_replay_record(std::string& raw, const ReplayRecord& record);

// Compresses blocks as they go to the file: lengths, then the frame. Keeps one zstd context
// for its life; not for use from two threads at once.
class ReplayBlockEncoder {
  public:
    explicit ReplayBlockEncoder(int level = 3); // zstd's compression level
    ~ReplayBlockEncoder();
    ReplayBlockEncoder(const ReplayBlockEncoder&) = delete;
    ReplayBlockEncoder& operator=(const ReplayBlockEncoder&) = delete;

    // Empty when compression failed.
    std::string encode(std::string_view raw);

  private:
    ZSTD_CCtx_s* _cctx;
};

} // namespace kw
