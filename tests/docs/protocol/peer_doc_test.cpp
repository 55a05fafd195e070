/*
 * Checks the peer protocol document against the game's own codecs. Each example is looked up by
 * sender and kind, decoded, encoded again and compared with what the document shows; a last pass
 * requires an example for every codec in the table. A new message therefore needs both a row in
 * codecs() and an example.
 */
#include "game/arena/net/peer_messages.h"
#include "tests/docs/protocol/doc_examples_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

namespace kw {
namespace {

using test::canonical;
using test::DocExample;

// Decodes a payload with the game's decoder and encodes the result again; nothing when the
// decoder drops the message.
using RoundTrip = std::function<std::optional<Json>(const Json&)>;

// For decoders that return a message directly. Which encode() runs follows from the type the
// decoder returns.
template <typename Decode> RoundTrip always(Decode decode) {
    return [decode](const Json& j) -> std::optional<Json> { return encode(decode(j)); };
}

// For decoders that return an optional-like result, where an empty one means the message was
// dropped.
template <typename Decode> RoundTrip unless_dropped(Decode decode) {
    return [decode](const Json& j) -> std::optional<Json> {
        if (auto m = decode(j))
            return encode(*m);
        return std::nullopt;
    };
}

// Sender and kind together form the key: "client" and "host" both have a CHAT, with different
// decoders.
struct Codec {
    std::string_view from;
    std::string_view kind;
    RoundTrip round_trip;
};

const std::vector<Codec>& codecs() {
    static const std::vector<Codec> all = {
        {"client", kind::HELLO, always(decode_hello)},
        {"client", kind::INPUT, unless_dropped(decode_input)},
        {"client", kind::TEAM_REQUEST, always(decode_team_request)},
        {"client", kind::CHAT, always(decode_client_chat)},
        {"client", kind::PING, always(decode_ping)},
        {"host", kind::SNAP, unless_dropped(decode_snap)},
        {"host", kind::STATE, always(decode_state)},
        {"host", kind::CHAT, always(decode_host_chat)},
        {"host", kind::CHAT_LOG, always(decode_chat_log)},
        {"host", kind::SFX, always(decode_sfx)},
        {"host", kind::PONG, always(decode_pong)},
    };
    return all;
}

TEST(PeerProtocolDoc, EveryExampleDecodesAndEncodesToItself) {
    const std::vector<DocExample> examples = test::read_doc_examples("docs/protocol/peer.md");
    ASSERT_FALSE(examples.empty()) << "docs/protocol/peer.md has no examples";
    std::set<std::pair<std::string, std::string>> shown;
    for (const DocExample& e : examples) {
        SCOPED_TRACE(e.where());
        ASSERT_TRUE(e.json.is_object()) << e.text;
        const bool to_host = e.from == "client" && e.to == "host";
        const bool to_client = e.from == "host" && e.to == "client";
        ASSERT_TRUE(to_host || to_client) << e.from << "->" << e.to;
        const std::string k = read_string(e.json, "kind", "");
        const auto codec = std::find_if(codecs().begin(), codecs().end(), [&](const Codec& c) {
            return c.from == e.from && c.kind == k;
        });
        ASSERT_NE(codec, codecs().end()) << "no " << e.from << " message of kind '" << k << "'";
        const std::optional<Json> back = codec->round_trip(e.json);
        ASSERT_TRUE(back) << "the decoder drops this example";
        // Comparing after a full round trip catches a field the decoder ignores or renames, and
        // also one the encoder writes but the example leaves out.
        EXPECT_EQ(canonical(*back), canonical(e.json));
        shown.emplace(e.from, k);
    }
    // The reverse direction: the loop above catches examples without a codec, this one codecs
    // without an example.
    for (const Codec& c : codecs())
        EXPECT_TRUE(shown.count({std::string(c.from), std::string(c.kind)}))
            << "docs/protocol/peer.md shows no " << c.from << " message of kind " << c.kind;
}

} // namespace
} // namespace kw
