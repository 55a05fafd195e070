/*
 * Checks Redis and WebSocket URLs by prefix and character rules, and splits the Redis one into
 * host and port.
 */
#include "relay/cluster/cluster_options.h"

#include "engine/core/host_port.h"

namespace kw::relay {

std::optional<RedisAddress> parse_redis_url(std::string_view url) {
    constexpr std::string_view SCHEME = "redis://";
    if (!url.starts_with(SCHEME))
        return std::nullopt;
    std::string_view rest = url.substr(SCHEME.size());
    // Has to run before the check below, which refuses every remaining slash, user info, query or
    // fragment.
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    if (rest.empty() || rest.find_first_of("/@?#") != std::string_view::npos)
        return std::nullopt;
    const auto split = split_host_port(rest);
    if (!split || split->host.empty())
        return std::nullopt;
    RedisAddress address;
    address.host = split->host;
    if (split->port)
        address.port = *split->port;
    return address;
}

bool is_web_socket_url(std::string_view url) {
    for (std::string_view scheme : {"ws://", "wss://"}) {
        // At most one prefix can match, because "ws:" and "wss" differ at the third character, so
        // the first match decides.
        if (!url.starts_with(scheme))
            continue;
        const std::string_view rest = url.substr(scheme.size());
        return !rest.empty() && rest.front() != '/' && rest.front() != ':' &&
               rest.find_first_of(" \t\r\n") == std::string_view::npos;
    }
    return false;
}

} // namespace kw::relay
