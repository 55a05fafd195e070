/*
 * Fixes the relay URL at construction and, on each prepare(), sees to it that something listens
 * there when no URL was configured. It tries in turn a port that already accepts, a detached
 * process and a relay inside this process. Failures are logged rather than returned, so the caller
 * goes on to connect either way.
 */
#include "game/global/relay_endpoint.h"

#include "engine/core/log.h"
#include "engine/net/web_socket_url.h"
#include "relay/embedded_relay.h"

namespace kw {

std::string configured_relay_url(std::string_view command_line, const char* environment) {
    if (!command_line.empty())
        return std::string(command_line);
    if (environment && environment[0] != '\0')
        return environment;
    return {};
}

std::string relay_url_problem(std::string_view url) {
    std::string problem;
    parse_web_socket_url(url, &problem);
    return problem;
}

std::string relay_url_for(std::string_view configured_url, uint16_t embedded_port) {
    if (!configured_url.empty())
        return std::string(configured_url);
    return "ws://127.0.0.1:" + std::to_string(embedded_port);
}

RelayEndpoint::RelayEndpoint(std::string configured_url, uint16_t embedded_port,
                             LocalRelaySetup local)
    : _url(relay_url_for(configured_url, embedded_port)), _embedded(configured_url.empty()),
      _port(embedded_port), _local(std::move(local)) {}

// Defined here because the header only declares EmbeddedRelay, and the unique_ptr needs the
// complete type to delete it.
RelayEndpoint::~RelayEndpoint() = default;

void RelayEndpoint::prepare() {
    // With a configured URL, or a relay already held in `_relay`, the call ends before the port is
    // probed.
    if (!_embedded || _relay || loopback_port_accepts(_port))
        return;
    std::string error;
    if (!_local.program.empty()) {
        if (start_detached_relay(_local, _port, &error)) {
            ++_processes_started;
            log::info("[AppState] Started the local relay on " + _url + " (" + _local.program +
                      ", stops after " + std::to_string(static_cast<int>(_local.idle_exit_s)) +
                      " s without connections)");
            return;
        }
        // No return here: a failed process start goes on to the in-process relay below.
        log::warning("[AppState] " + error + "; running the local relay in this process");
    }
    // Trying to listen is also a probe: a taken port means a relay (most likely another
    // copy's, just started) already serves it, and the link simply goes there.
    _relay = relay::EmbeddedRelay::start(_port, &error);
    if (_relay)
        log::info("[AppState] Started the local relay on " + _url);
    else
        log::info("[AppState] Using the relay already on " + _url + " (" + error + ")");
}

} // namespace kw
