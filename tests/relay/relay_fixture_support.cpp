/*
 * Runs a relay inside the test process and speaks the client side of its protocol over real
 * loopback sockets. The relay starts with the first port() call, which connect() makes, so a test
 * with limits of its own has to call start_relay() before that. Each helper then sends its request
 * and blocks until the matching answer is read or the client gives up.
 */
#include "tests/relay/relay_fixture_support.h"

namespace kw::test {

void RelayFixture::start_relay(relay::RelayConfig config) {
    config.host = "127.0.0.1";
    config.port = 0;
    if (config.threads == 0)
        config.threads = 2;
    // One each, so that a test's few connections alternate between the threads and
    // deliveries cross from one thread to another, as under load.
    config.connections_per_thread = 1;
    std::string error;
    _relay = relay::EmbeddedRelay::start(config, &error);
    ASSERT_TRUE(_relay) << error;
}

uint16_t RelayFixture::port() {
    if (!_relay)
        start_relay({});
    // The ASSERT in start_relay() leaves only that function, so a failed start still arrives here
    // with a null _relay; port 0 stands for that.
    return _relay ? _relay->port() : 0;
}

Joined RelayFixture::connect(WsOptions options) {
    Joined joined;
    joined.client = std::make_unique<WsClient>();
    std::string error;
    EXPECT_TRUE(joined.client->connect(port(), options, &error)) << error;
    joined.id = read_welcome(*joined.client);
    EXPECT_EQ(joined.id.size(), 12u);
    return joined;
}

Json RelayFixture::join(WsClient& client, std::string_view key, const Json& metadata,
                        std::string_view project, std::string_view instance) {
    client.send_json(
        {{"type", "join-room"},
         {"payload",
          {{"project", project}, {"instance", instance}, {"key", key}, {"metadata", metadata}}}});
    // Events such as peer-joined may come ahead of the answer and are thrown away here, so a test
    // that needs one must read it before joining again.
    for (;;) {
        auto answer = client.read_json();
        if (!answer)
            return Json::object();
        const auto type = read_string(*answer, "type", "");
        if (type == "room-created" || type == "room-joined" || type == "error")
            return *answer;
    }
}

Json RelayFixture::list(WsClient& client, std::string_view project, std::string_view instance) {
    client.send_json(
        {{"type", "list-rooms"}, {"payload", {{"project", project}, {"instance", instance}}}});
    auto answer = client.read_type("rooms-list");
    return answer ? read_array(*answer, "rooms") : Json::array();
}

Json data_to(std::string_view target, const Json& payload) {
    return {{"type", "data"}, {"target", target}, {"payload", payload}};
}

std::string round_trip(WsClient& client) {
    client.send_json({{"type", "ping"}});
    auto answer = client.read_json();
    return answer ? read_string(*answer, "type", "") : "";
}

} // namespace kw::test
