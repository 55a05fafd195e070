#include "game/arena/net/peer_protocol.h"

#include "game/arena/match/match.h"
#include "game/arena/net/replication_hooks.h"

namespace kw {

PeerProtocol::PeerProtocol(Match& match, ReplicationHooks& hooks)
    : _match(match), _hooks(hooks), _host(match, hooks), _client(match, _snapshots, hooks),
      _render(match, _snapshots) {}

void PeerProtocol::on_relay_message(const RelayMessage& message) {
    switch (message.type) {
    case RelayType::RoomCreated:
        on_room_created();
        break;
    case RelayType::PeerJoined:
        on_peer_joined(read_string(message.fields, "peerId", ""));
        break;
    case RelayType::PeerLeft:
        on_peer_left(read_string(message.fields, "peerId", ""));
        break;
    case RelayType::Data:
        _handle_data(message);
        break;
    default:
        break;
    }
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
    const PlayerRecord* record = _match.players.find(peer_id);
    if (!record)
        return;
    const std::string name = record->name.empty() ? "Player" : record->name;
    _match.remove_player(peer_id);
    _snapshots.forget_player(peer_id);
    if (!_match.identity.is_host)
        return;
    _hooks.log_line("leave", name);
    _host.broadcast_chat_log("leave", name);
}

void PeerProtocol::_handle_data(const RelayMessage& message) {
    if (!message.payload.is_object())
        return;
    if (_match.identity.is_host)
        _host.handle_data(message);
    else
        _client.handle_data(message);
}

} // namespace kw
