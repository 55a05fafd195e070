/*
 * Cuts a URL into scheme, host, port and request target from left to right, and stops at the first
 * part it cannot accept by returning nothing through refuse with the reason.
 */
#include "engine/net/web_socket_url.h"

#include "engine/core/host_port.h"

#include <algorithm>
#include <cctype>

namespace kw {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<WebSocketUrl> refuse(std::string* problem, std::string why) {
    if (problem)
        *problem = std::move(why);
    return std::nullopt;
}

} // namespace

std::optional<WebSocketUrl> parse_web_socket_url(std::string_view url, std::string* problem) {
    WebSocketUrl out;
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return refuse(problem, "not a URL (expected ws://HOST[:PORT] or wss://HOST[:PORT])");
    const std::string scheme = lower(url.substr(0, scheme_end));
    if (scheme == "wss")
        out.tls = true;
    else if (scheme != "ws")
        return refuse(problem, "unsupported scheme \"" + scheme + "\" (use ws:// or wss://)");
    std::string_view rest = url.substr(scheme_end + 3);
    const auto path_start = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_start);
    out.target = path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start));
    if (out.target.front() != '/')
        out.target.insert(out.target.begin(), '/');
    if (const auto hash = out.target.find('#'); hash != std::string::npos)
        out.target.resize(hash);
    // Only the authority is searched, so an @ in the path or query is still accepted.
    if (authority.find('@') != std::string_view::npos)
        return refuse(problem, "a user name in the URL is not supported");

    std::string why;
    auto split = split_host_port(authority, &why);
    if (!split)
        return refuse(problem, why);
    if (split->host.empty())
        return refuse(problem, "no host name");
    out.host = std::move(split->host);
    // Without a port the scheme decides: 443 for wss, 80 for ws.
    out.port = split->port ? std::to_string(*split->port) : out.tls ? "443" : "80";
    return out;
}

} // namespace kw
