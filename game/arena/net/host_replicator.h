#pragma once

// The host's side of the peer protocol: which client messages it accepts and what they do,
// and what it sends to "the others" (every record but its own, in table order).

#include "engine/core/json_read.h"
#include "game/global/relay_message.h"

#include <string>
#include <string_view>

namespace kw {

class Match;
class ReplicationHooks;

class HostReplicator {
  public:
    HostReplicator(Match& match, ReplicationHooks& hooks) : _match(match), _hooks(hooks) {}

    // A "data" message with an object payload; the relay vouches for its sender. Only "ping"
    // is taken from a peer without a record; everything malformed or unknown is dropped.
    void handle_data(const RelayMessage& message);

    // Relay "peer-joined": a new record and the full state to the others.
    void on_peer_joined(const std::string& peer_id);

    // After every tick; nothing when no other record exists.
    void broadcast_snap();
    // Every FULL_STATE_INTERVAL and after every change.
    void broadcast_state();
    // Right after the host played the sound itself.
    void broadcast_sfx(std::string_view name);
    void broadcast_chat_log(std::string_view event, std::string_view name);

    // The same payload to every record but the own one, in table order (in one message when
    // the relay fans out).
    void send_to_others(const Json& payload);
    // send_to_others, and the same payload once to the spectator stream (ReplicationHooks).
    void broadcast(const Json& payload);

  private:
    bool _has_others() const;
    // Someone receives what the host broadcasts: another record or the spectator stream.
    bool _has_audience() const;
    void _on_hello(const std::string& sender, const Json& payload);
    void _on_input(const std::string& sender, const Json& payload);
    void _on_team_request(const std::string& sender, const Json& payload);
    void _on_chat(const std::string& sender, const Json& payload);

    Match& _match;
    ReplicationHooks& _hooks;
};

} // namespace kw
