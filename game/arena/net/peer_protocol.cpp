/*
 * Sorts relay messages by their type, then sends joins and peer data to the host or client side
 * according to the match's identity. Both sides work on one Match, and the client side fills the
 * snapshot buffer that the render queries read.
 */
#include "game/arena/net/peer_protocol.h"

#include "game/arena/match/match.h"
#include "game/arena/net/replication_hooks.h"

namespace kw {

// `_snapshots` is declared before `_client` and `_render`, so it is already built when they
// receive it.
PeerProtocol::PeerProtocol(Match& match, ReplicationHooks& hooks)
    : _match(match), _hooks(hooks), _host(match, hooks), _client(match, _snapshots, hooks),
      _render(match, _snapshots) {}

void PeerProtocol::on_relay_message(const Json& message) {
    const std::string type = read_string(message, "type", "");
    if (type == "room-created")
        on_room_created();
    else if (type == "peer-joined")
        on_peer_joined(read_string(message, "peerId", ""));
    else if (type == "peer-left")
        on_peer_left(read_string(message, "peerId", ""));
    else if (type == "data")
        _handle_data(message);
}

void PeerProtocol::on_room_created() {
    if (_match.identity.is_host && !_match.identity.my_id.empty())
        _match.add_player(_match.identity.my_id);
}

void PeerProtocol::on_peer_joined(const std::string& peer_id) {
    if (_match.identity.is_host)
        _host.on_peer_joined(peer_id);
}

void PeerProtocol::on_peer_left(const std::string& peer_id) {
    // An id without a record ends here, so a repeated departure gives no second notice.
    const PlayerRecord* record = _match.players.find(peer_id);
    if (!record)
        return;
    // Copied before the removal, since `record` points into the table that loses it.
    const std::string name = record->name.empty() ? "Player" : record->name;
    _match.remove_player(peer_id);
    _snapshots.forget_player(peer_id);
    if (!_match.identity.is_host)
        return;
    _hooks.log_line("leave", name);
    _host.broadcast_chat_log("leave", name);
}

void PeerProtocol::_handle_data(const Json& message) {
    const std::string sender = read_string(message, "sender", "");
    // A missing or non-object payload is dropped before either side sees it.
    const auto payload = message.find("payload");
    if (payload == message.end() || !payload->is_object())
        return;
    if (_match.identity.is_host)
        _host.handle_data(sender, *payload);
    else
        _client.handle_data(sender, *payload);
}

} // namespace kw
