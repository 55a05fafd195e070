// The cluster's Redis address as the command line gives it.

#include "relay/cluster/cluster_options.h"

#include <gtest/gtest.h>

namespace kw::relay {
namespace {

TEST(RedisUrl, TakesHostAndPortWithTheDefaultPortAndRefusesOtherUrls) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        uint16_t port;
    };
    const Case cases[] = {
        {"redis://127.0.0.1:6380", true, "127.0.0.1", 6380},
        {"redis://cache.internal/", true, "cache.internal", 6379},
        {"redis://[::1]:7000", true, "::1", 7000},
        {"redis://", false, "", 0},
        {"redis://:6379", false, "", 0},
        {"redis://host:0", false, "", 0},
        {"redis://host:port", false, "", 0},
        {"redis://user:secret@host", false, "", 0},
        {"redis://host/1", false, "", 0},
        {"http://host:6379", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto address = parse_redis_url(c.url);
        ASSERT_EQ(address.has_value(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
    }
}

} // namespace
} // namespace kw::relay
