#pragma once

// The watching side of a replay: its messages go into the client's own replication, as from
// the recording's host, and a seek starts that client over as a spectator who has just come
// in. The arena (and the benchmark) implement ReplaySink with these.

#include "engine/core/json_read.h"

#include <string>

namespace kw {

class Match;
class PeerProtocol;

// No players, the match stopped, the default field with the ball on its spot, an empty
// snapshot buffer that resynchronises on the next snapshot; the catalogue of teams stays.
// Raises the match's ball_reset.
void restart_spectator(Match& match, PeerProtocol& protocol);

// One recorded message, handled as a "data" message from `host_id`.
void deliver_to_spectator(PeerProtocol& protocol, const std::string& host_id, Json payload);

} // namespace kw
