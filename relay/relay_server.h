#pragma once

// The relay's network side: accepts TCP (or TLS) connections, answers /healthz and /metrics,
// upgrades the rest to WebSocket and hands every frame to a RelayHub. Boost.Beast lives in
// relay_server.cpp only.

#include "relay/relay_config.h"
#include "relay/room_directory.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kw::relay {

class RelayServer {
  public:
    // With a `directory`, a node of a cluster (see RelayHub); the directory must have
    // stopped calling back before the server is destroyed.
    explicit RelayServer(const RelayConfig& config, RoomDirectory* directory = nullptr);
    ~RelayServer(); // stops and joins
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Loads the TLS files (if any), binds and listens. False, with `error` filled, when it
    // cannot.
    bool listen(std::string* error);
    // The port actually bound (after listen).
    uint16_t port() const;

    // Runs the relay on the configured number of threads, the caller's among them, until
    // stop() or SIGINT/SIGTERM. False, at once, when the threads cannot be started.
    bool run_until_signal();
    // Runs the relay on background threads and returns at once; false when the threads
    // cannot be started.
    bool start();
    // Connections accepted and not yet closed (WebSocket or plain HTTP).
    size_t connection_count() const;
    // Closes every connection and the listener, then stops and joins the threads.
    // Idempotent; call it from outside the relay's threads.
    void stop();

    struct Impl; // the Beast side, in relay_server.cpp

  private:
    std::unique_ptr<Impl> _impl;
};

} // namespace kw::relay
