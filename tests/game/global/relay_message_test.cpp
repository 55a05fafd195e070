/*
 * Checks how a relay frame's text becomes a RelayMessage: the type, sender and kind are read out
 * once, a "data" payload is split from the other fields, and to_json() joins the parts again. Text
 * that is not a JSON object gives no message at all.
 */
#include "game/global/relay_message.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(RelayMessage, ReadsTheEnvelopeOnce) {
    struct Case {
        const char* frame;
        RelayType type;
        const char* type_name;
        const char* sender;
        const char* kind;
    };
    // Envelope fields of the wrong kind read as empty instead of failing the frame: sender 7 gives
    // "", and type 5 gives Unknown with no name. An unrecognised text such as "teleport" is
    // Unknown too but keeps its name.
    const Case cases[] = {
        {R"({"type":"welcome","id":"me"})", RelayType::Welcome, "welcome", "", ""},
        {R"({"type":"data","sender":"h","payload":{"kind":"snap","t":1}})", RelayType::Data, "data",
         "h", "snap"},
        {R"({"type":"data","payload":{"t":1}})", RelayType::Data, "data", "", ""},
        {R"({"type":"data","sender":7,"payload":[1]})", RelayType::Data, "data", "", ""},
        {R"({"type":"peer-left","peerId":"p"})", RelayType::PeerLeft, "peer-left", "", ""},
        {R"({"type":"teleport"})", RelayType::Unknown, "teleport", "", ""},
        {R"({"type":5})", RelayType::Unknown, "", "", ""},
        {R"({"no_type":1})", RelayType::Unknown, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const std::optional<RelayMessage> m = parse_relay_message(c.frame);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->type, c.type);
        EXPECT_EQ(m->type_name, c.type_name);
        EXPECT_EQ(m->sender, c.sender);
        EXPECT_EQ(m->kind, c.kind);
        EXPECT_FALSE(m->fields.contains("payload"));
        // Nothing is lost on the way.
        EXPECT_EQ(to_json(*m), Json::parse(c.frame));
    }
    const RelayMessage data = *parse_relay_message(R"({"type":"data","payload":{"kind":"x"}})");
    EXPECT_EQ(data.payload, (Json{{"kind", "x"}}));
    // Only a "data" carries a payload of its own; elsewhere "payload" is one of the fields.
    const RelayMessage other = *parse_relay_message(R"({"type":"error","payload":1})");
    EXPECT_TRUE(other.payload.is_null());
    EXPECT_EQ(other.fields["payload"], 1);
}

TEST(RelayMessage, OnlyObjectsAreMessages) {
    // Valid JSON of another kind is refused in the same way as text that does not parse.
    for (const char* frame : {"[1,2]", "42", "not json", "\"text\"", "null", ""})
        EXPECT_FALSE(parse_relay_message(frame)) << frame;
}

} // namespace
} // namespace kw
