#pragma once

// One message from the relay, read once when its frame arrives. AppState parses every
// inbound text frame into a RelayMessage and hands it to the screens; the screens dispatch
// on `type` and, for "data", on `sender` and `kind`, and never read the envelope again.
// The wire format is docs/protocol/relay.md.

#include "engine/core/json_read.h"

#include <optional>
#include <string>
#include <string_view>

namespace kw {

// The feature a relay names in "welcome" when one "data" may name several receivers.
inline constexpr std::string_view RELAY_FEATURE_MULTICAST = "multicast";

enum class RelayType {
    Unknown, // a missing "type", or one this program does not know
    Welcome,
    RoomCreated,
    RoomJoined,
    HostDisconnected,
    PeerJoined,
    PeerLeft,
    Data,
    RoomsList,
    Error,
    Ping,
    Pong,
};

struct RelayMessage {
    RelayType type = RelayType::Unknown;
    std::string type_name; // "type" as received; "" when absent or not a string
    // "data" only: the sending member's peer id, the peer message and its "kind" ("" when
    // absent). The payload is as received; the game's peer messages are objects.
    std::string sender;
    Json payload;
    std::string kind;
    // The message's own members ("id", "key", "metadata", "hostId", "peerId", "rooms",
    // "message", ...): the whole object, without the payload of a "data".
    Json fields = Json::object();
};

// The message an object makes.
RelayMessage read_relay_message(Json object);
// The message a text frame holds; nothing when it is not a JSON object.
std::optional<RelayMessage> parse_relay_message(std::string_view frame);
// The object again, as it arrived.
Json to_json(const RelayMessage& message);

} // namespace kw
