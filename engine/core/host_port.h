#pragma once

// HOST:PORT as addresses and URLs write it: a host name or IPv4 address, or an IPv6 address
// in brackets, and an optional port after the last colon.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

struct HostPort {
    std::string host;             // without the brackets of an IPv6 address; may be empty
    std::optional<uint16_t> port; // none when the text gives none
};

// Splits "HOST", "HOST:PORT", ":PORT", "[V6]" and "[V6]:PORT". Nothing when the brackets are
// not closed or text follows them, an IPv6 address stands without brackets, a colon has no
// port after it, or the port is not a number from `lowest_port` to 65535; then `problem`,
// when given, says why in a few words ("port \"8a\" is not a number").
std::optional<HostPort> split_host_port(std::string_view text, std::string* problem = nullptr,
                                        uint16_t lowest_port = 1);

} // namespace kw
