/*
 * Decides whether a relay's error moves the pending join to another relay. follow() works on the
 * join and the flag that join_sent() sets, and marks the join as followed only after the checks
 * have passed, so an ignored redirect does not use up the one move.
 */
#include "game/global/relay_redirect.h"

#include "engine/core/log.h"
#include "engine/net/web_socket_client.h"

namespace kw {

std::optional<std::string> RelayRedirect::follow(const Json& error, std::string_view link_url) {
    // `_join` is null until the first join_sent(), so an earlier error is not followed.
    if (read_string(error, "code", "") != CODE || _join.is_null())
        return std::nullopt;
    const std::string url = read_string(error, "url", "");
    const auto target = parse_web_socket_url(url);
    if (!target) {
        log::warning("[AppState] Ignored a redirect without a ws:// or wss:// URL");
        return std::nullopt;
    }
    const auto current = parse_web_socket_url(link_url);
    if (current && current->tls && !target->tls) {
        log::warning("[AppState] Ignored a redirect from wss to plain ws: " + url);
        return std::nullopt;
    }
    if (_followed) {
        log::warning("[AppState] The join was redirected again, to " + url + "; not following");
        return std::nullopt;
    }
    _followed = true;
    return url;
}

} // namespace kw
