#include "relay/cluster/cluster_options.h"

namespace kw::relay {

std::optional<RedisAddress> parse_redis_url(std::string_view url) {
    constexpr std::string_view SCHEME = "redis://";
    if (!url.starts_with(SCHEME))
        return std::nullopt;
    std::string_view rest = url.substr(SCHEME.size());
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    if (rest.empty() || rest.find_first_of("/@?#") != std::string_view::npos)
        return std::nullopt;
    RedisAddress address;
    std::string_view port;
    if (rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        address.host = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            port = rest.substr(1);
        }
    } else {
        const auto colon = rest.find(':');
        address.host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos)
            port = rest.substr(colon + 1);
        if (colon != std::string_view::npos && port.empty())
            return std::nullopt;
    }
    if (address.host.empty())
        return std::nullopt;
    if (!port.empty()) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const int value = std::stoi(std::string(port));
        if (value < 1 || value > 65535)
            return std::nullopt;
        address.port = static_cast<uint16_t>(value);
    }
    return address;
}

bool is_web_socket_url(std::string_view url) {
    for (std::string_view scheme : {"ws://", "wss://"}) {
        if (!url.starts_with(scheme))
            continue;
        const std::string_view rest = url.substr(scheme.size());
        return !rest.empty() && rest.front() != '/' && rest.front() != ':' &&
               rest.find_first_of(" \t\r\n") == std::string_view::npos;
    }
    return false;
}

} // namespace kw::relay
