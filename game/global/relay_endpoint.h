#pragma once

// RelayEndpoint: where the relay link goes (SERVER_URL) and, for the embedded default, the
// in-process relay that serves it.
//
// The URL comes from --relay, else KICKWIRE_RELAY_URL, else the embedded default
// ws://127.0.0.1:47863. With the default, prepare() starts a relay in this process on that
// port when nothing listens there yet, and keeps it for the endpoint's lifetime; a second
// copy of the game on the same machine finds the first one's relay and uses it.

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
    // `configured_url` empty selects the embedded default on `embedded_port`.
    explicit RelayEndpoint(std::string configured_url,
                           uint16_t embedded_port = EMBEDDED_RELAY_PORT);
    ~RelayEndpoint();
    RelayEndpoint(const RelayEndpoint&) = delete;
    RelayEndpoint& operator=(const RelayEndpoint&) = delete;

    const std::string& url() const { return _url; }
    bool is_embedded_default() const { return _embedded; }

    // Called before each connect. With the embedded default and no relay of ours running,
    // starts one unless the port is taken (then someone already serves it).
    void prepare();
    // True while a relay started by this endpoint runs in this process.
    bool runs_relay() const { return _relay != nullptr; }

  private:
    std::string _url;
    bool _embedded = false;
    uint16_t _port = 0;
    std::unique_ptr<relay::EmbeddedRelay> _relay;
};

} // namespace kw
