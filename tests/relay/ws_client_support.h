#pragma once

// A small synchronous WebSocket client for relay tests: every call returns within its
// deadline. Beast stays in ws_client_support.cpp.

#include "engine/core/json_read.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kw::test {

using namespace std::chrono_literals;

struct WsOptions {
    bool tls = false;       // wss without certificate checks (throwaway certificates)
    int receive_buffer = 0; // SO_RCVBUF before connecting; 0 keeps the system's
};

class WsClient {
  public:
    WsClient();
    ~WsClient();
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // Connects to ws(s)://127.0.0.1:port/.
    bool connect(uint16_t port, WsOptions options = {}, std::string* error = nullptr);
    bool send_text(std::string_view text);
    bool send_binary(std::string_view data);
    bool send_json(const Json& message) { return send_text(message.dump()); }

    // The next text frame, or nothing when none came within `timeout` or the link closed.
    // A read that times out stays pending and completes on a later call; a zero timeout
    // only takes what has already arrived.
    std::optional<std::string> read(std::chrono::milliseconds timeout = 3000ms);
    std::optional<Json> read_json(std::chrono::milliseconds timeout = 3000ms);
    // Skips frames until one of "type" `type` arrives.
    std::optional<Json> read_type(std::string_view type,
                                  std::chrono::milliseconds timeout = 3000ms);
    // Reads and discards until the link closes; the close code (0 for none), or nothing when
    // the link is still open at the deadline.
    std::optional<int> wait_closed(std::chrono::milliseconds timeout = 5000ms);
    bool is_open() const;
    void close();

    struct Impl;

  private:
    std::unique_ptr<Impl> _impl;
};

struct HttpResult {
    int status = 0;
    std::string body;
};

// One GET to http://127.0.0.1:port + target; status 0 when it failed.
HttpResult http_get(uint16_t port, std::string_view target);

// Reads "welcome" from a fresh client; its peer id, or "" when it did not come.
std::string read_welcome(WsClient& client);

} // namespace kw::test
