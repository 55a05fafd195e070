#pragma once

// The relay run inside the game as its local default: one thread and io_context of its own,
// invisible to the game logic.

#include "relay/relay_config.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kw::relay {

class RelayServer;

class EmbeddedRelay {
  public:
    // Starts a relay listening on 127.0.0.1:port (0 picks a free port) on its own thread.
    // Returns nullptr and fills `error` when it cannot listen (e.g. the port is taken).
    static std::unique_ptr<EmbeddedRelay> start(uint16_t port, std::string* error = nullptr);
    // As above with every setting given; config.threads 0 means one per core.
    static std::unique_ptr<EmbeddedRelay> start(const RelayConfig& config,
                                                std::string* error = nullptr);
    ~EmbeddedRelay();      // stops and joins
    void stop();           // closes every connection, stops the thread; idempotent
    uint16_t port() const; // the port actually bound

  private:
    explicit EmbeddedRelay(std::unique_ptr<RelayServer> server);
    std::unique_ptr<RelayServer> _server;
    uint16_t _port = 0;
};

} // namespace kw::relay
