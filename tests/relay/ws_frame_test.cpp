/*
 * Checks both directions of the WebSocket framing code at byte level. For reading, client_frame()
 * builds masked frames by hand and read_all() feeds them to a FrameReader in chosen piece sizes,
 * turning its events into Seen values that can be compared. The same stream has to give the same
 * events however it is cut, and a breach has to give a single Failed event with its close code.
 * For writing, the bytes from append_frame() and append_close_frame() are compared with the
 * expected header and payload.
 */
#include "relay/ws_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kw::relay {
namespace {

using Kind = FrameReader::Event::Kind;

// One client frame: masked, as browsers and the game send them.
std::string client_frame(uint8_t opcode, std::string_view payload, bool fin = true,
                         uint32_t mask = 0x1a2b3c4d) {
    // Layout: FIN and opcode, mask bit and length, the longer length if needed, the four key
    // bytes, then the payload XORed with the key. A payload of 300 bytes gets the length bytes
    // 0xFE 0x01 0x2C: mask bit with 126, then 300 in big-endian order.
    std::string out;
    out.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
    const size_t n = payload.size();
    if (n < 126) {
        out.push_back(static_cast<char>(0x80 | n));
    } else if (n <= 0xFFFF) {
        out.push_back(static_cast<char>(0x80 | 126));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(n));
    } else {
        out.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(static_cast<uint64_t>(n) >> shift));
    }
    const char key[4] = {static_cast<char>(mask >> 24), static_cast<char>(mask >> 16),
                         static_cast<char>(mask >> 8), static_cast<char>(mask)};
    out.append(key, 4);
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<char>(payload[i] ^ key[i & 3]));
    return out;
}

// Owns a copy of the payload, so it stays comparable after the reader has moved on to later bytes.
struct Seen {
    Kind kind;
    std::string data;
    uint16_t code = 0;
    bool operator==(const Seen&) const = default;
};

// Feeds `bytes` in pieces of the given sizes (cycled) and collects every event.
std::vector<Seen> read_all(FrameReader& reader, std::string_view bytes,
                           const std::vector<size_t>& pieces) {
    std::vector<Seen> seen;
    size_t at = 0, piece = 0;
    while (at < bytes.size()) {
        // The last piece is cut to what remains. For 10 bytes and pieces {2, 3, 5, 7} the reads
        // are 2, 3 and 5; for pieces {4} they are 4, 4 and 2.
        const size_t n = std::min(pieces[piece++ % pieces.size()], bytes.size() - at);
        auto room = reader.prepare(n);
        std::memcpy(room.data(), bytes.data() + at, n);
        reader.commit(n);
        at += n;
        FrameReader::Event event;
        // One commit may complete several frames or none, so events are drained until next() has
        // no more.
        while (reader.next(event))
            seen.push_back({event.kind, std::string(event.data), event.code});
    }
    return seen;
}

TEST(FrameReaderTest, FramesSplitAcrossReadsComeOutWholeAndInOrder) {
    // The sizes select the length forms: 300 needs the 16-bit one and 70000 the 64-bit one, while
    // still fitting the reader's limit of 100000.
    const std::string big(70000, 'b'), mid(300, 'm');
    // The ping sits between the fragments of a text message, so it is expected before
    // "fragmented", which is complete only with its third frame. The close payload starts with
    // 0x03E8, or 1000; its literal is split because the "b" of "bye" would otherwise be read as
    // part of the hex escape.
    const std::string stream =
        client_frame(0x1, R"({"type":"ping"})") + client_frame(0x1, "frag", false) +
        client_frame(0x9, "hi") + client_frame(0x0, "ment", false) + client_frame(0x0, "ed") +
        client_frame(0x2, mid) + client_frame(0x1, big) + client_frame(0xA, "") +
        client_frame(0x8, "\x03\xe8"
                          "bye");
    const std::vector<Seen> expected = {
        {Kind::Text, R"({"type":"ping"})"},
        {Kind::Ping, "hi"},
        {Kind::Text, "fragmented"},
        {Kind::Binary, mid},
        {Kind::Text, big},
        {Kind::Pong, ""},
        {Kind::Close, "bye", 1000},
    };
    // A fixed seed keeps the random cuts the same from run to run.
    std::mt19937 rng(3);
    for (const std::vector<size_t>& pieces :
         std::vector<std::vector<size_t>>{{stream.size()}, {1}, {2, 3, 5}, {4096}, {7, 1500}}) {
        FrameReader reader(100000);
        EXPECT_EQ(read_all(reader, stream, pieces), expected) << pieces[0];
        EXPECT_EQ(reader.buffered(), 0u);
    }
    std::uniform_int_distribution<size_t> size(1, 3000);
    for (int round = 0; round < 20; ++round) {
        FrameReader reader(100000);
        std::vector<size_t> pieces;
        for (int i = 0; i < 50; ++i)
            pieces.push_back(size(rng));
        EXPECT_EQ(read_all(reader, stream, pieces), expected) << round;
    }
}

TEST(FrameReaderTest, BreachesEndReadingWithTheirCloseCode) {
    std::string unmasked = client_frame(0x1, "x");
    // Clears only the mask bit; the four key bytes stay in the frame.
    unmasked[1] = static_cast<char>(unmasked[1] & 0x7F);
    std::string reserved_bit = client_frame(0x1, "x");
    reserved_bit[0] = static_cast<char>(reserved_bit[0] | 0x40);
    const struct {
        const char* name;
        std::string bytes;
        uint16_t code;
    } cases[] = {
        {"unmasked", unmasked, CLOSE_PROTOCOL},
        {"reserved bit", reserved_bit, CLOSE_PROTOCOL},
        {"unknown opcode", client_frame(0x3, "x"), CLOSE_PROTOCOL},
        {"long control", client_frame(0x9, std::string(126, 'p')), CLOSE_PROTOCOL},
        {"fragmented control", client_frame(0x9, "p", false), CLOSE_PROTOCOL},
        {"stray continuation", client_frame(0x0, "x"), CLOSE_PROTOCOL},
        {"new message inside a fragmented one",
         client_frame(0x1, "a", false) + client_frame(0x1, "b"), CLOSE_PROTOCOL},
        {"one byte close", client_frame(0x8, "x"), CLOSE_PROTOCOL},
        {"frame over the limit", client_frame(0x1, std::string(1025, 'a')), CLOSE_TOO_BIG},
        {"fragments over the limit",
         client_frame(0x1, std::string(600, 'a'), false) + client_frame(0x0, std::string(600, 'a')),
         CLOSE_TOO_BIG},
    };
    for (const auto& c : cases) {
        FrameReader reader(1024);
        // The first read ends exactly with the offending bytes, and a valid frame follows. Seeing
        // a single event shows that nothing is delivered after the failure, and that an unfinished
        // first fragment gives no event of its own.
        const auto seen = read_all(reader, c.bytes + client_frame(0x1, "after"), {c.bytes.size()});
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0].kind, Kind::Failed) << c.name;
        EXPECT_EQ(seen[0].code, c.code) << c.name;
        EXPECT_TRUE(reader.failed());
    }
    // The limit itself is allowed.
    FrameReader reader(1024);
    // The limit counts payload only: the frame is 1032 bytes long with its 4 header and 4 key
    // bytes, and still passes.
    const auto seen = read_all(reader, client_frame(0x1, std::string(1024, 'a')), {100});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, Kind::Text);
}

TEST(FrameTest, ServerFramesUseTheShortestLengthAndJoinTheirPieces) {
    // The sizes lie on both sides of each change of length form: 125 and 126, then 65535 and
    // 65536. Zero also covers a frame whose two pieces are both empty.
    for (size_t n : {0u, 125u, 126u, 65535u, 65536u}) {
        const std::string payload(n, 'p');
        const std::string_view pieces[] = {std::string_view(payload).substr(0, n / 2),
                                           std::string_view(payload).substr(n / 2)};
        std::string out;
        append_frame(out, Opcode::Text, pieces);
        const size_t header = n < 126 ? 2 : n <= 0xFFFF ? 4 : 10;
        ASSERT_EQ(out.size(), header + n) << n;
        EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x81) << n;     // FIN, text
        EXPECT_EQ(static_cast<uint8_t>(out[1]) & 0x80, 0) << n; // never masked
        EXPECT_EQ(out.substr(header), payload) << n;
    }
    std::string close;
    append_close_frame(close, CLOSE_POLICY, "slow consumer");
    // 0x88 is FIN with the close opcode, and 0x0f is the length 15: two bytes of code (0x03f0, or
    // 1008) and 13 of reason. With the two header bytes that makes 17.
    EXPECT_EQ(close, std::string("\x88\x0f\x03\xf0slow consumer", 17));
}

} // namespace
} // namespace kw::relay
