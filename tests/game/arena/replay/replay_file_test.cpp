/*
 * Writes a short recording with the real writer, reads it back, and then reads altered copies of
 * its bytes. The tests fix two kinds of outcome: a bad preamble gives no file, only an error text,
 * while trouble in the blocks after it gives a file marked truncated that holds the records of the
 * complete blocks before that point. Limits on records and unpacked bytes act in the second way,
 * the limit on file size in the first.
 */
#include "game/arena/replay/replay_file.h"

#include "game/arena/replay/replay_writer.h"
#include "tests/game/arena/replay/replay_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kw {
namespace {

using test::TICK;

// Binary mode keeps the bytes as they are on disk; text mode could translate line ends on some
// platforms and spoil the offsets used below.
std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Ticks 0..179 (three seconds) in blocks of half a second.
std::filesystem::path write_three_seconds(const test::ReplayScratch& scratch) {
    const std::filesystem::path path = scratch.dir / "match.kwreplay";
    std::string error;
    ReplayWriterOptions options;
    options.block_seconds = 0.5;
    auto writer = ReplayWriter::create(path, test::test_header(), error, options);
    EXPECT_TRUE(writer) << error;
    test::write_ticks(*writer, 179);
    // The size comparison is valid only after finish, when the last block has been written out.
    writer->finish();
    EXPECT_FALSE(writer->failed());
    EXPECT_EQ(writer->bytes_written(), std::filesystem::file_size(path));
    return path;
}

TEST(ReplayFile, WhatTheWriterWroteReadsBackWithItsHeaderTimesAndTicks) {
    test::ReplayScratch scratch("roundtrip");
    const ReplayOpenResult r = open_replay(write_three_seconds(scratch));
    ASSERT_TRUE(r.file) << r.error;
    const ReplayFile& f = *r.file;
    EXPECT_FALSE(f.truncated);
    EXPECT_EQ(f.blocks, 6u);
    const Json header = encode(f.header);
    EXPECT_EQ(header, encode(test::test_header()));

    // 180 snapshots, one a tick, plus 30 full states, which is one for every six ticks. At tick 0
    // the state comes before the snapshot, so a reader has a complete picture first.
    ASSERT_EQ(f.records.size(), 180u + 30u);
    EXPECT_EQ(parse_json_object(f.records[0].payload), test::state_at(0));
    EXPECT_EQ(parse_json_object(f.records[1].payload), test::snap_at(0));
    const ReplayRecord& last = f.records.back();
    EXPECT_EQ(last.tick, 179);
    // Record time counts from tick 0, so the last record is at 179 ticks and not at a full three
    // seconds; the duration is that same value.
    EXPECT_NEAR(last.time, 179 * TICK, 1e-9);
    EXPECT_DOUBLE_EQ(f.duration(), last.time);
    EXPECT_EQ(parse_json_object(last.payload), test::snap_at(179));
}

TEST(ReplayFile, AFileCutShortReadsUpToItsLastCompleteBlock) {
    test::ReplayScratch scratch("truncated");
    const std::string whole = read_bytes(write_three_seconds(scratch));
    const ReplayFile full = *read_replay(whole).file;

    // Where each block ends, from the lengths in front of each.
    const size_t header_end = encode_replay_preamble(test::test_header()).size();
    std::vector<size_t> block_ends;
    for (size_t at = header_end; at < whole.size();) {
        // A block starts with eight bytes of lengths, the first four being the compressed size
        // with the low byte first. Stepping by 8 plus that size lands on the next block.
        uint32_t compressed = 0;
        for (int i = 0; i < 4; ++i)
            compressed |= uint32_t(static_cast<unsigned char>(whole[at + i])) << (8 * i);
        at += 8 + compressed;
        block_ends.push_back(at);
    }
    ASSERT_EQ(block_ends.size(), 6u);
    ASSERT_EQ(block_ends.back(), whole.size());

    struct Case {
        const char* what;
        size_t length;
        size_t blocks;
    };
    // block_ends counts from zero, so block_ends[2] is the end of the third block, and a cut 20
    // bytes later leaves three complete blocks. A single stray byte after a block is also enough
    // to mark the file truncated.
    const Case cases[] = {
        {"inside the first block's lengths", header_end + 3, 0},
        {"inside the third block's frame", block_ends[2] + 20, 3},
        {"one byte short of the end", whole.size() - 1, 5},
        {"right after the fourth block, with a stray byte", block_ends[3] + 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplayOpenResult r = read_replay(std::string_view(whole).substr(0, c.length));
        ASSERT_TRUE(r.file) << r.error;
        EXPECT_TRUE(r.file->truncated);
        EXPECT_EQ(r.file->blocks, c.blocks);
        // Exactly the records of the complete blocks, in order.
        ASSERT_LE(r.file->records.size(), full.records.size());
        for (size_t i = 0; i < r.file->records.size(); ++i)
            ASSERT_EQ(r.file->records[i].payload, full.records[i].payload);
        size_t complete = 0;
        // The expected count comes from reading the bytes up to that block's end. Such a cut is
        // not reported as truncated, because a file that stops exactly between two blocks looks
        // like a finished one.
        if (c.blocks > 0) {
            const ReplayOpenResult exact =
                read_replay(std::string_view(whole).substr(0, block_ends[c.blocks - 1]));
            EXPECT_FALSE(exact.file->truncated);
            complete = exact.file->records.size();
        }
        EXPECT_EQ(r.file->records.size(), complete);
    }

    // A damaged frame in the middle ends the reading there, as a cut does.
    std::string damaged = whole;
    // 30 bytes past the second block is beyond the eight length bytes of the third, so its
    // compressed frame is hit. The blocks after it are intact but are not read either.
    damaged[block_ends[1] + 30] ^= 0x5a;
    const ReplayOpenResult r = read_replay(damaged);
    ASSERT_TRUE(r.file);
    EXPECT_TRUE(r.file->truncated);
    EXPECT_EQ(r.file->blocks, 2u);
}

TEST(ReplayFile, AnotherFormatVersionOrAnotherKindOfFileIsRefusedWithTheReason) {
    ReplayHeader future = test::test_header();
    future.format_version = 2;
    // A preamble is the magic, the version and the header length as four-byte numbers with the low
    // byte first, then the header text. The string below is built with an explicit length of 8,
    // because a plain literal would end at its first zero byte.
    const std::string preamble = encode_replay_preamble(test::test_header());
    // Version 1 and a header of nine bytes that are no JSON.
    const std::string bad_header =
        std::string(REPLAY_MAGIC) + std::string("\x01\0\0\0\x09\0\0\0", 8) + "{not json";

    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"a later format", encode_replay_preamble(future),
         "This replay was recorded in format version 2; this game plays format version 1 only."},
        {"not a replay", "PNG\x0d\x0a garbage", "This is not a replay file."},
        {"empty", "", "This is not a replay file."},
        {"magic only", std::string(REPLAY_MAGIC), "This replay file is empty."},
        {"header cut", preamble.substr(0, preamble.size() - 5),
         "This replay file is damaged: its header is incomplete."},
        {"header not JSON", bad_header, "This replay file is damaged: its header is not readable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplayOpenResult r = read_replay(c.bytes);
        EXPECT_FALSE(r.file);
        EXPECT_EQ(r.error, c.error);
    }

    test::ReplayScratch scratch("version");
    const std::filesystem::path path = scratch.dir / "future.kwreplay";
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the bytes are on disk before the next line opens it.
    std::ofstream(path, std::ios::binary) << encode_replay_preamble(future);
    EXPECT_FALSE(open_replay(path).file);
    EXPECT_FALSE(open_replay_header(path).file);
    EXPECT_NE(open_replay(scratch.dir / "missing.kwreplay").error.find("cannot be read"),
              std::string::npos);
}

TEST(ReplayFile, ACraftedFileIsReadOnlyUpToTheLimits) {
    test::ReplayScratch scratch("limits");
    const std::filesystem::path path = write_three_seconds(scratch);
    const std::string whole = read_bytes(path);
    const ReplayFile full = *read_replay(whole).file;

    // A block of a million empty records: 20 MB of zeros that compress to almost nothing.
    std::string bomb = encode_replay_preamble(test::test_header());
    // 20 MiB of zeros at 20 bytes per empty record make 1,048,576 records, more than either record
    // limit used with it below.
    bomb += ReplayBlockEncoder(1).encode(std::string(20u << 20, '\0'));
    // The file stays under 4 KB, so a limit on file size would not stop it; the limits must hold
    // for the unpacked content.
    ASSERT_LT(bomb.size(), 4096u);

    struct Case {
        const char* what;
        const std::string& bytes;
        ReplayLimits limits;
        size_t at_most; // records read
        bool cut;
    };
    // 5000 bytes hold at most 250 records of 20 bytes or more. The two cases with the large block
    // expect no records at all: a block that goes over a limit is left out whole, not read up to
    // the limit.
    const Case cases[] = {
        {"within the limits", whole, {}, full.records.size(), false},
        {"100 records", whole, {1u << 30, 1u << 30, 100}, 100, true},
        {"5000 bytes", whole, {1u << 30, 5000, 1'000'000}, 5000 / 20, true},
        {"a block of a million empty records", bomb, {1u << 30, 1u << 30, 500'000}, 0, true},
        {"the same in 10 MB", bomb, {1u << 30, 10u << 20, 1'000'000}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplayOpenResult r = read_replay(c.bytes, c.limits);
        ASSERT_TRUE(r.file);
        EXPECT_LE(r.file->records.size(), c.at_most);
        EXPECT_EQ(r.file->truncated, c.cut);
        if (c.cut && c.at_most > 0) {
            EXPECT_GT(r.file->records.size(), 0u) << "the blocks within the limits play";
        }
    }
    // A file over the size limit is refused with an error, not read in part like the cases above.
    ReplayLimits small;
    small.file_bytes = 1000;
    EXPECT_NE(open_replay(path, small).error.find("too large"), std::string::npos);
}

TEST(ReplayFile, TheHeaderAloneReadsWithoutTheBlocks) {
    test::ReplayScratch scratch("header");
    // The header is filled and the records stay empty, although the file on disk has six blocks.
    const ReplayOpenResult r = open_replay_header(write_three_seconds(scratch));
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_EQ(r.file->header.room_name, "Test room");
    EXPECT_EQ(r.file->header.players.size(), 2u);
    EXPECT_TRUE(r.file->records.empty());
}

} // namespace
} // namespace kw
