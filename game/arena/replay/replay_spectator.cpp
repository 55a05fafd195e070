#include "game/arena/replay/replay_spectator.h"

#include "game/arena/match/match.h"
#include "game/arena/net/peer_protocol.h"

namespace kw {

void restart_spectator(Match& match, PeerProtocol& protocol) {
    TeamCatalogue teams = std::move(match.teams);
    static_cast<MatchState&>(match) = MatchState{};
    match.teams = std::move(teams);
    protocol.snapshots() = SnapshotBuffer{};
    match.setup_field();
    match.reset_ball_and_realign();
}

void deliver_to_spectator(PeerProtocol& protocol, const std::string& host_id, Json payload) {
    RelayMessage message;
    message.type = RelayType::Data;
    message.sender = host_id;
    message.kind = read_string(payload, "kind", "");
    message.payload = std::move(payload);
    protocol.on_relay_message(message);
}

} // namespace kw
