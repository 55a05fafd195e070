#pragma once

// The arena's replication in one piece: the relay messages that concern the players table
// ("room-created", "peer-joined", "peer-left", "data"), dispatched to the host's or the
// client's side by who this program is, and the client's snapshot buffer.
//
// The arena owns one PeerProtocol next to its Match, and wires the match's events so that
// `tick_simulated` calls host().broadcast_snap(), `full_state_due` host().broadcast_state(),
// `sound_cued` on the host host().broadcast_sfx() and `ball_reset`
// snapshots().reset_to_line_up().
// The link notifications and the return to the lobby stay with the arena.

#include "engine/core/json_read.h"
#include "game/arena/net/client_replicator.h"
#include "game/arena/net/host_replicator.h"
#include "game/arena/net/render_queries.h"
#include "game/arena/net/snapshot_buffer.h"

#include <string>
#include <string_view>

namespace kw {

class Match;
class ReplicationHooks;

class PeerProtocol {
  public:
    PeerProtocol(Match& match, ReplicationHooks& hooks);

    // One relay message (parsed, with its "type"); other types are ignored here.
    void on_relay_message(const Json& message);

    // "room-created": the host adds its own player once its id is known.
    void on_room_created();
    // "peer-joined": host only.
    void on_peer_joined(const std::string& peer_id);
    // "peer-left", host and client. The host shows and sends the leave notice; a client only
    // drops the record, since the host's "chat_log" brings the one notice per departure.
    void on_peer_left(const std::string& peer_id);
    // "data": by "kind", on the host's or the client's side.
    void _handle_data(const Json& message);

    HostReplicator& host() { return _host; }
    ClientReplicator& client() { return _client; }
    SnapshotBuffer& snapshots() { return _snapshots; }
    const SnapshotBuffer& snapshots() const { return _snapshots; }
    // Drawing, camera and 3D ball read positions through this.
    const RenderPositions& render_positions() const { return _render; }

  private:
    Match& _match;
    ReplicationHooks& _hooks;
    SnapshotBuffer _snapshots;
    HostReplicator _host;
    ClientReplicator _client;
    ReplicatedRenderPositions _render;
};

} // namespace kw
