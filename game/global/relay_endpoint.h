#pragma once

// RelayEndpoint: where the relay link goes (SERVER_URL) and, for the embedded default, the
// local relay that serves it.
//
// The URL comes from --relay, else KICKWIRE_RELAY_URL, else the embedded default
// ws://127.0.0.1:47863. With the default, prepare() makes sure a relay listens on that port:
// one already there (another copy's) is used; else kickwire-relay is started as a process of
// its own (local_relay_process.h), which outlives this copy while others use it; only when
// that program is missing or does not come up does a relay run inside this process, for the
// endpoint's lifetime.

#include "game/global/local_relay_process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kw {

namespace relay {
class EmbeddedRelay;
}

inline constexpr uint16_t EMBEDDED_RELAY_PORT = 47863;

// The configured relay URL: `command_line` when not empty, else `environment` (the value of
// KICKWIRE_RELAY_URL, may be null) when not empty, else "" for the embedded default.
std::string configured_relay_url(std::string_view command_line, const char* environment);

// Why `url` cannot be a relay URL ("unsupported scheme ..."), or "" when it can.
std::string relay_url_problem(std::string_view url);

// The URL the link uses: `configured_url`, or the embedded default on `embedded_port`.
std::string relay_url_for(std::string_view configured_url, uint16_t embedded_port);

class RelayEndpoint {
  public:
    // `configured_url` empty selects the embedded default on `embedded_port`, served by the
    // relay process of `local` (its program "": by the in-process relay only).
    explicit RelayEndpoint(std::string configured_url, uint16_t embedded_port = EMBEDDED_RELAY_PORT,
                           LocalRelaySetup local = {});
    ~RelayEndpoint();
    RelayEndpoint(const RelayEndpoint&) = delete;
    RelayEndpoint& operator=(const RelayEndpoint&) = delete;

    const std::string& url() const { return _url; }
    bool is_embedded_default() const { return _embedded; }

    // Called before each connect. With the embedded default and nothing listening on its
    // port, starts the relay process, or failing that the in-process relay.
    void prepare();
    // True while a relay started by this endpoint runs in this process.
    bool runs_relay() const { return _relay != nullptr; }
    // Relay processes this endpoint has started.
    int relay_processes_started() const { return _processes_started; }

  private:
    std::string _url;
    bool _embedded = false;
    uint16_t _port = 0;
    LocalRelaySetup _local;
    int _processes_started = 0;
    std::unique_ptr<relay::EmbeddedRelay> _relay;
};

} // namespace kw
