#include "game/arena/replay/replay_spectator.h"

#include "game/arena/match/match.h"
#include "game/arena/net/peer_protocol.h"

namespace kw {

void restart_spectator(Match& match, PeerProtocol& protocol) {
    TeamCatalogue teams = std::move(match.teams);
    static_cast<MatchState&>(match) = MatchState{};
    match.teams = std::move(teams);
    match.setup_field();
    match.reset_ball_and_realign();
    // Empty, resynchronising on the next snapshot, nobody shown: through the buffer's own
    // operations, whatever else it keeps.
    SnapshotBuffer& buffer = protocol.snapshots();
    buffer.forget_players();
    buffer.reset_to_line_up(match);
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
