#pragma once

// Starts an in-process relay on an ephemeral loopback port and hands out connected clients.

#include "relay/embedded_relay.h"
#include "relay/relay_config.h"
#include "tests/relay/ws_client_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kw::test {

struct Joined {
    std::unique_ptr<WsClient> client;
    std::string id;
};

class RelayFixture : public ::testing::Test {
  protected:
    // Tests with other limits call this before their first client.
    void start_relay(relay::RelayConfig config);
    uint16_t port();

    // A connected client that has read its "welcome".
    Joined connect(WsOptions options = {});
    // Sends join-room and returns the answer ("room-created", "room-joined" or "error").
    Json join(WsClient& client, std::string_view key, const Json& metadata = Json::object(),
              std::string_view project = "kickwire", std::string_view instance = "1");
    // The rooms of (project, instance) as the relay lists them.
    Json list(WsClient& client, std::string_view project = "kickwire",
              std::string_view instance = "1");

    std::unique_ptr<relay::EmbeddedRelay> _relay;
};

Json data_to(std::string_view target, const Json& payload);

// Sends a JSON ping and returns the "type" of the first frame that comes back ("" for none).
// "pong" means nothing else was waiting for this client, and that everything it sent before
// has been handled: the relay handles one connection's messages in order.
std::string round_trip(WsClient& client);

} // namespace kw::test
