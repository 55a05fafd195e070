#include "tests/engine/net/reserved_port.h"
#include "tests/integration/process_support.h"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

// A direct start towards a relay that refuses the connection fails the run with the reason,
// headless and windowed alike; in a window even when a frame limit ends the run while the
// failure is still on screen.
TEST(StartFailure, ARelayThatCannotBeReachedFailsTheRunWithTheReason) {
    TempDir dir("kw-start-failure");
    const ReservedPort refusing;
    const std::string url = "ws://127.0.0.1:" + std::to_string(refusing.port());
    struct Case {
        std::string name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"headless", {"--headless", "--host", "--seconds", "60"}},
        {"windowed", {"--host", "--frames", "20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--relay", url, "--geo-url", ""};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ChildProcess game(KW_GAME_BIN, args,
                          {{"XDG_DATA_HOME", (dir.path() / "data").string()},
                           {"SDL_VIDEODRIVER", "offscreen"},
                           {"SDL_AUDIODRIVER", "dummy"}},
                          dir.path() / c.name, dir.path());
        ASSERT_TRUE(game.started());
        EXPECT_EQ(game.wait_exit(deadline_in(30)), 1) << game.err();
        EXPECT_NE(game.err().find("Cannot reach the relay at " + url + ": connection refused.\n"),
                  std::string::npos)
            << game.err();
        EXPECT_EQ(game.out(), "");
    }
}

} // namespace
} // namespace kw::test
