/*
 * Splits an address in two steps: the host is cut off first, by bracket or by colon, and what
 * remains is then checked as a port. Both branches leave the remainder either empty or starting
 * with a colon, which the port step relies on. The first problem found ends the parse.
 */
#include "engine/core/host_port.h"

#include <algorithm>

namespace kw {

namespace {

// Lets a failing branch report and return in one statement; the reason is dropped when the caller
// passed no place for it.
std::optional<HostPort> refuse(std::string* problem, std::string why) {
    if (problem)
        *problem = std::move(why);
    return std::nullopt;
}

} // namespace

std::optional<HostPort> split_host_port(std::string_view text, std::string* problem,
                                        uint16_t lowest_port) {
    HostPort out;
    std::string_view after_host;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            return refuse(problem, "unclosed \"[\" around the IPv6 address");
        out.host = std::string(text.substr(1, close - 1));
        if (out.host.empty())
            return refuse(problem, "no address between \"[\" and \"]\"");
        after_host = text.substr(close + 1);
        if (!after_host.empty() && after_host.front() != ':')
            return refuse(problem, "unexpected text after the IPv6 address");
    } else {
        // Two colons without brackets can only be meant as IPv6. Without this test "::1" would
        // split at its first colon into an empty host and the port text ":1".
        const auto colon = text.find(':');
        if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos)
            return refuse(problem, "an IPv6 address goes in brackets: [ADDRESS]:PORT");
        // Without a colon the length is npos, which takes the whole text.
        out.host = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos)
            after_host = text.substr(colon);
    }
    if (after_host.empty())
        return out;
    const std::string_view port = after_host.substr(1);
    if (port.empty())
        return refuse(problem, "no port after \":\"");
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return refuse(problem, "port \"" + std::string(port) + "\" is not a number");
    // More than five digits could overflow stoi, which throws, so they become 65536 and fail the
    // range test below. Length alone decides this: "000080" is refused too, while "00080" gives
    // 80.
    const int value = port.size() > 5 ? 65536 : std::stoi(std::string(port));
    if (value < lowest_port || value > 65535)
        return refuse(problem, "port " + std::string(port) + " is out of range (" +
                                   std::to_string(lowest_port) + "-65535)");
    out.port = static_cast<uint16_t>(value);
    return out;
}

} // namespace kw
