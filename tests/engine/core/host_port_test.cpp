/*
 * Runs split_host_port over a table of texts and compares the host, the optional port and the
 * exact wording of each refusal. Accepted and refused texts go through the same loop, so a new
 * case needs only a new row.
 */
#include "engine/core/host_port.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

TEST(SplitHostPort, SplitsNamesAddressesAndBracketedIPv6AndRefusesWhatIsNotOne) {
    // No port can be -1, so this keeps "no port given" apart from port 0, which "[::]:0" accepts.
    constexpr int NONE = -1;
    struct Case {
        const char* text;
        // Port 0 passes when this is 0 and is refused when it is 1; the range quoted in the
        // message follows it.
        uint16_t lowest_port;
        bool ok;
        const char* host;
        int port;            // NONE: no port given
        const char* problem; // for a refused text: the reason given
    };
    const Case cases[] = {
        {"relay.example.org:443", 1, true, "relay.example.org", 443, ""},
        {"localhost", 1, true, "localhost", NONE, ""},
        {"127.0.0.1:6379", 1, true, "127.0.0.1", 6379, ""},
        {":8080", 1, true, "", 8080, ""},
        {"", 1, true, "", NONE, ""},
        {"[::1]:9000", 1, true, "::1", 9000, ""},
        {"[fe80::1%eth0]", 1, true, "fe80::1%eth0", NONE, ""},
        {"[::]:0", 0, true, "::", 0, ""},
        {"host:65535", 1, true, "host", 65535, ""},
        {"host:0", 1, false, "", 0, "port 0 is out of range (1-65535)"},
        {"host:65536", 0, false, "", 0, "port 65536 is out of range (0-65535)"},
        {"host:1234567", 1, false, "", 0, "port 1234567 is out of range (1-65535)"},
        {"host:8a", 1, false, "", 0, "port \"8a\" is not a number"},
        {"host:-1", 1, false, "", 0, "port \"-1\" is not a number"},
        {"host:", 1, false, "", 0, "no port after \":\""},
        {"[::1", 1, false, "", 0, "unclosed \"[\" around the IPv6 address"},
        {"[::1]9000", 1, false, "", 0, "unexpected text after the IPv6 address"},
        {"[]:80", 1, false, "", 0, "no address between \"[\" and \"]\""},
        {"::1:9000", 1, false, "", 0, "an IPv6 address goes in brackets: [ADDRESS]:PORT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        const auto split = split_host_port(c.text, &problem, c.lowest_port);
        // Must be an ASSERT: going on after a mismatch could dereference an empty result below.
        ASSERT_EQ(split.has_value(), c.ok);
        // Checked for accepted texts too, whose expected problem is empty: success must leave no
        // message behind.
        EXPECT_EQ(problem, c.problem);
        if (!c.ok)
            continue;
        EXPECT_EQ(split->host, c.host);
        EXPECT_EQ(split->port ? int(*split->port) : NONE, c.port);
    }
}

} // namespace
} // namespace kw
