/*
 * Turns a text frame from the relay into a RelayMessage and back. parse_relay_message() rejects a
 * frame that is not a JSON object and moves the object into read_relay_message(), which finds its
 * type, lifts the payload out of a "data" message and keeps the rest as fields. to_json() joins
 * the two again.
 */
#include "game/global/relay_message.h"

#include <array>
#include <utility>

namespace kw {

namespace {

// A new RelayType needs a row here and a larger array size, or its messages come out as Unknown.
constexpr std::array<std::pair<std::string_view, RelayType>, 11> TYPES{{
    {"welcome", RelayType::Welcome},
    {"room-created", RelayType::RoomCreated},
    {"room-joined", RelayType::RoomJoined},
    {"host-disconnected", RelayType::HostDisconnected},
    {"peer-joined", RelayType::PeerJoined},
    {"peer-left", RelayType::PeerLeft},
    {"data", RelayType::Data},
    {"rooms-list", RelayType::RoomsList},
    {"error", RelayType::Error},
    {"ping", RelayType::Ping},
    {"pong", RelayType::Pong},
}};

RelayType relay_type_of(std::string_view name) {
    for (const auto& [known, type] : TYPES) {
        if (known == name)
            return type;
    }
    return RelayType::Unknown;
}

} // namespace

RelayMessage read_relay_message(Json object) {
    RelayMessage m;
    m.type_name = read_string(object, "type", "");
    m.type = relay_type_of(m.type_name);
    if (m.type == RelayType::Data) {
        m.sender = read_string(object, "sender", "");
        // Moved rather than copied, then erased so that `fields` does not keep an emptied member.
        // The erase comes last because it invalidates the iterator.
        if (auto payload = object.find("payload"); payload != object.end()) {
            m.payload = std::move(*payload);
            object.erase(payload);
        }
        m.kind = read_string(m.payload, "kind", "");
    }
    if (object.is_object())
        m.fields = std::move(object);
    return m;
}

std::optional<RelayMessage> parse_relay_message(std::string_view frame) {
    std::optional<Json> object = parse_json_object(frame);
    if (!object)
        return std::nullopt;
    return read_relay_message(std::move(*object));
}

Json to_json(const RelayMessage& message) {
    // Reading leaves "type" and "sender" in `fields`, so only the payload has to be put back.
    Json object = message.fields;
    if (message.type == RelayType::Data && !message.payload.is_null())
        object["payload"] = message.payload;
    return object;
}

} // namespace kw
