/*
 * Turns the bytes of a replay into a header and a flat list of records, or into a message for the
 * player. One ByteReader is handed along by reference, so read_preamble has to run first and
 * leaves it where read_block goes on. A fault in the preamble yields no file at all, while a block
 * that fails ends the reading and keeps the records of the blocks before it. open_replay feeds in
 * the whole file, open_replay_header only as much as the preamble needs.
 */
#include "game/arena/replay/replay_file.h"

#include <zstd.h>

#include <bit>
#include <fstream>
#include <iterator>

namespace kw {

namespace {

// Reads little-endian integers off the front of a view; false when too short.
class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : _rest(bytes) {}

    bool u32(uint32_t& v) {
        if (_rest.size() < 4)
            return false;
        v = 0;
        // The lowest byte comes first: 2C 01 00 00 gives 0x2C + 0x100 = 300. The cast through
        // unsigned char keeps a byte of 0x80 or more from being sign-extended over the higher
        // bits.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(_rest[i])) << (8 * i);
        _rest.remove_prefix(4);
        return true;
    }
    bool u64(uint64_t& v) {
        uint32_t lo = 0, hi = 0;
        // Testing for all eight bytes up front means a failure consumes nothing; the low half is
        // read before the high one.
        if (_rest.size() < 8 || !u32(lo) || !u32(hi))
            return false;
        v = (static_cast<uint64_t>(hi) << 32) | lo;
        return true;
    }
    // `out` is a view into the bytes being read, not a copy, so it lasts only as long as they do.
    bool take(size_t n, std::string_view& out) {
        if (_rest.size() < n)
            return false;
        out = _rest.substr(0, n);
        _rest.remove_prefix(n);
        return true;
    }
    std::string_view rest() const { return _rest; }

  private:
    std::string_view _rest;
};

ReplayOpenResult failure(std::string error) {
    ReplayOpenResult r;
    r.error = std::move(error);
    return r;
}

// Magic, version and header; the reader is left at the first block.
ReplayOpenResult read_preamble(ByteReader& in) {
    std::string_view magic;
    if (!in.take(REPLAY_MAGIC.size(), magic) || magic != REPLAY_MAGIC)
        return failure("This is not a replay file.");
    uint32_t version = 0;
    if (!in.u32(version))
        return failure("This replay file is empty.");
    if (version != REPLAY_FORMAT_VERSION)
        return failure("This replay was recorded in format version " + std::to_string(version) +
                       "; this game plays format version " + std::to_string(REPLAY_FORMAT_VERSION) +
                       " only.");
    uint32_t length = 0;
    std::string_view text;
    if (!in.u32(length) || length > REPLAY_MAX_HEADER_BYTES || !in.take(length, text))
        return failure("This replay file is damaged: its header is incomplete.");
    const std::optional<Json> json = parse_json_object(text);
    if (!json)
        return failure("This replay file is damaged: its header is not readable.");
    ReplayOpenResult r;
    r.file.emplace();
    r.file->header = decode_replay_header(*json);
    // The version checked above replaces whatever the JSON claims.
    r.file->header.format_version = version;
    return r;
}

// The records of one decompressed block; false when one is cut short.
bool read_records(std::string_view raw, std::vector<ReplayRecord>& out) {
    ByteReader in(raw);
    while (!in.rest().empty()) {
        uint64_t time = 0, tick = 0;
        uint32_t size = 0;
        std::string_view payload;
        if (!in.u64(time) || !in.u64(tick) || !in.u32(size) || !in.take(size, payload))
            return false;
        // The payload is copied because it points into `raw`, which read_block overwrites with the
        // next block.
        out.push_back(
            {std::bit_cast<double>(time), static_cast<int64_t>(tick), std::string(payload)});
    }
    return true;
}

// One block; false at the end of the file, at a block that is incomplete or damaged, and at
// one that would go past the limits. `total` counts the decompressed bytes so far.
bool read_block(ByteReader& in, ZSTD_DCtx* dctx, std::string& raw, ReplayFile& file,
                uint64_t& total, const ReplayLimits& limits) {
    uint32_t compressed = 0, raw_size = 0;
    std::string_view frame;
    // The declared size is held to both limits before the buffer grows to it: with 10 MiB left of
    // total_bytes, a block declaring 11 MiB is refused without being decompressed.
    if (!in.u32(compressed) || !in.u32(raw_size) || raw_size > REPLAY_MAX_BLOCK_BYTES ||
        total + raw_size > limits.total_bytes || !in.take(compressed, frame))
        return false;
    total += raw_size;
    raw.resize(raw_size);
    const size_t n = ZSTD_decompressDCtx(dctx, raw.data(), raw.size(), frame.data(), frame.size());
    // The frame has to fill the buffer exactly: more data than declared is a zstd error, less
    // shows as a differing `n`.
    if (ZSTD_isError(n) || n != raw_size)
        return false;
    // Records gather here first, so a block that ends inside a record or exceeds the record limit
    // adds none of them to the file.
    std::vector<ReplayRecord> records;
    if (!read_records(raw, records) || file.records.size() + records.size() > limits.records)
        return false;
    for (ReplayRecord& r : records)
        file.records.push_back(std::move(r));
    ++file.blocks;
    return true;
}

std::optional<std::string> read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

ReplayOpenResult read_replay(std::string_view bytes, const ReplayLimits& limits) {
    ByteReader in(bytes);
    ReplayOpenResult r = read_preamble(in);
    if (!r.file)
        return r;
    ZSTD_DCtx* dctx = ZSTD_createDCtx();
    std::string raw;
    uint64_t total = 0;
    while (!in.rest().empty()) {
        if (!read_block(in, dctx, raw, *r.file, total, limits)) {
            r.file->truncated = true;
            break;
        }
    }
    ZSTD_freeDCtx(dctx);
    return r;
}

ReplayOpenResult open_replay(const std::filesystem::path& path, const ReplayLimits& limits) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // When the size cannot be determined the check is passed over, and read_whole decides whether
    // the file is readable.
    if (!ec && size > limits.file_bytes)
        return failure("The replay file " + path.string() + " is too large to play.");
    const std::optional<std::string> bytes = read_whole(path);
    if (!bytes)
        return failure("The replay file " + path.string() + " cannot be read.");
    return read_replay(*bytes, limits);
}

ReplayOpenResult open_replay_header(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failure("The replay file " + path.string() + " cannot be read.");
    std::string head(REPLAY_MAGIC.size() + 8, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    // This first pass only learns the header's length; read_preamble then starts over from the
    // first byte, so its checks and messages are the same as for a full read.
    ByteReader probe(head);
    std::string_view skip;
    uint32_t version = 0, length = 0;
    if (probe.take(REPLAY_MAGIC.size(), skip) && probe.u32(version) && probe.u32(length) &&
        length <= REPLAY_MAX_HEADER_BYTES) {
        std::string text(length, '\0');
        in.read(text.data(), length);
        // Cut to what was really read, so that a short header fails as incomplete instead of being
        // padded with zeros.
        text.resize(static_cast<size_t>(in.gcount()));
        head += text;
    }
    ByteReader all(head);
    return read_preamble(all);
}

} // namespace kw
