/*
 * Runs a RelayServer inside another program, handing out an EmbeddedRelay only once the server
 * listens and its threads have started.
 */
#include "relay/embedded_relay.h"

#include "relay/relay_server.h"

namespace kw::relay {

std::unique_ptr<EmbeddedRelay> EmbeddedRelay::start(uint16_t port, std::string* error) {
    RelayConfig config;
    config.host = "127.0.0.1";
    config.port = port;
    config.threads = 1;
    return start(config, error);
}

std::unique_ptr<EmbeddedRelay> EmbeddedRelay::start(const RelayConfig& config, std::string* error) {
    auto server = std::make_unique<RelayServer>(config);
    if (!server->listen(error))
        return nullptr;
    if (!server->start()) {
        if (error)
            *error = "cannot start the relay's threads";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used here.
    return std::unique_ptr<EmbeddedRelay>(new EmbeddedRelay(std::move(server)));
}

// The port is read through _server, which is declared first and so already holds the pointer moved
// out of the parameter.
EmbeddedRelay::EmbeddedRelay(std::unique_ptr<RelayServer> server)
    : _server(std::move(server)), _port(_server->port()) {}

EmbeddedRelay::~EmbeddedRelay() {
    stop();
}

void EmbeddedRelay::stop() {
    _server->stop();
}

uint16_t EmbeddedRelay::port() const {
    return _port;
}

} // namespace kw::relay
