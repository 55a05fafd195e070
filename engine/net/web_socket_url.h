#pragma once

// The ws:// and wss:// URLs the WebSocket client accepts, and why another one is refused.

#include <optional>
#include <string>
#include <string_view>

namespace kw {

// Parsed form of a ws:// or wss:// URL.
struct WebSocketUrl {
    bool tls = false;
    std::string host;   // without brackets for IPv6 literals
    std::string port;   // "80" / "443" when absent
    std::string target; // "/" when absent
};

// Nothing when `url` is not a ws or wss URL with a host; then `problem`, when given, says
// why in a few words ("unsupported scheme \"http\" (use ws:// or wss://)").
std::optional<WebSocketUrl> parse_web_socket_url(std::string_view url,
                                                 std::string* problem = nullptr);

} // namespace kw
