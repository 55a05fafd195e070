#pragma once

// The local relay as a process of its own: the first copy of the game on a machine starts
// kickwire-relay in the background on the embedded default's port, detached from itself (a
// session of its own, no terminal), so that it keeps serving the other copies when the copy
// that started it quits. The relay stops by itself once no connection has been open for
// LOCAL_RELAY_IDLE_EXIT_S. Copies that come later find the port taken and use that relay.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kw {

inline constexpr double LOCAL_RELAY_IDLE_EXIT_S = 60.0;
inline constexpr double LOCAL_RELAY_START_WAIT_S = 3.0; // until it listens, else given up

// How the embedded default's relay is run as a process: `program` "" means it is not.
struct LocalRelaySetup {
    std::string program;                          // kickwire-relay
    std::filesystem::path log;                    // its log, appended to
    double idle_exit_s = LOCAL_RELAY_IDLE_EXIT_S; // it stops after so long without connections
};

// The kickwire-relay that goes with the game in `game_dir`: beside it (an install) or in
// the build tree's relay/ folder; "" when neither holds one.
std::string find_local_relay_program(const std::filesystem::path& game_dir);

// Something accepts TCP connections on 127.0.0.1:`port` now.
bool loopback_port_accepts(uint16_t port);

// Starts the setup's program detached, listening on 127.0.0.1:`port` with one thread, its
// log appended to the setup's file (none when it cannot be opened) and nothing else of this
// process inherited. Waits up to LOCAL_RELAY_START_WAIT_S for the port to accept; false, with
// `error` filled, when it does not.
bool start_detached_relay(const LocalRelaySetup& setup, uint16_t port, std::string* error);

} // namespace kw
