#pragma once

// WebSocketClient: one client link over ws:// or wss://, carrying text frames.
//
// Nothing happens behind the caller's back: resolving, connecting, the TLS and WebSocket
// handshakes, reads and writes all advance only inside poll(), which the owner calls once
// per frame. Outgoing frames wait in a queue and go out one write at a time; received text
// frames wait until the owner takes them. An open link keeps itself alive: after half its
// idle time without a frame from the server it sends a ping, and once the whole idle time
// has passed with nothing received it closes, so a server that froze or a route that died
// ends as a closed link instead of a silent one. A wss link verifies the server's certificate
// against the system's CA store (plus an optional extra CA file) and its host name, and
// sends SNI for names.

#include "engine/net/web_socket_url.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

class WebSocketClient {
  public:
    enum class State { NotStarted, Connecting, Open, Closing, Closed };

    struct Options {
        std::string extra_ca_file;          // PEM file trusted besides the system store
        size_t max_message_bytes = 1 << 20; // a larger incoming message closes the link
        double connect_timeout_s = 10.0;    // resolve + TCP connect + TLS handshake
        double idle_timeout_s = 15.0;       // open link: ping at half of it, closed after all of it
    };

    WebSocketClient();
    explicit WebSocketClient(Options options);
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Starts connecting to `url` (ws://host[:port][/path] or wss://...). Only from NotStarted.
    // False when the link cannot start (bad URL, bad CA file, already started): the state
    // goes to Closed and last_error() says why.
    bool connect(std::string_view url);

    // Advances every pending operation that is ready; never blocks.
    void poll();

    State state() const;
    bool is_open() const { return state() == State::Open; }

    // Queues a text frame; false (and nothing queued) unless the link is open.
    bool send_text(std::string text);
    // The oldest received text frame, if any.
    std::optional<std::string> take_message();
    size_t pending_messages() const;

    // Starts the closing handshake (after queued frames are written). A link that is still
    // connecting is dropped at once.
    void close();

    // Why the link closed or failed to start; empty while nothing went wrong.
    const std::string& last_error() const;
    // The same in plain words for a person, without error codes: "connection refused",
    // "TLS certificate not trusted", "the server answered HTTP 404, not a relay".
    const std::string& failure_cause() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace kw
