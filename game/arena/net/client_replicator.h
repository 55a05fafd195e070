#pragma once

// A client's side of the peer protocol: it accepts messages only from the room's host, takes
// players, score, clock, match state and settings from them, and feeds the snapshot buffer.

#include "engine/core/json_read.h"
#include "game/arena/net/snapshot_buffer.h"
#include "game/global/relay_message.h"

#include <string>
#include <string_view>
#include <vector>

namespace kw {

class Match;
class ReplicationHooks;
struct StatePlayer;

class ClientReplicator {
  public:
    ClientReplicator(Match& match, SnapshotBuffer& buffer, ReplicationHooks& hooks)
        : _match(match), _buffer(buffer), _hooks(hooks) {}

    // A "data" message with an object payload; ignored unless its sender is the host.
    void handle_data(const RelayMessage& message);

    void apply_snap(const Json& payload);
    void apply_state(const Json& payload);

    // "hello" with the own name and label to the host; nothing while the host is unknown.
    void send_hello();
    // "team_request" for a side's id or "" (the grandstand); nothing while the host is unknown.
    void send_team_request(std::string_view team_id);

  private:
    // Takes the table of a full state: records, sides, drawn positions of new players, and
    // the removal of the missing ones. Returns every entry's position.
    PositionSet _apply_players(const std::vector<StatePlayer>& players);

    Match& _match;
    SnapshotBuffer& _buffer;
    ReplicationHooks& _hooks;
};

} // namespace kw
