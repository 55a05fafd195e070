/*
 * Runs the command line parser in-process on made-up arguments and checks its result together with
 * what it printed. A wrong line or a request for help sets exit_now with an exit code, while a
 * right line fills the options. direct_arena_options() is then called on those options, to show
 * that the recording path, touch controls and window name reach the arena.
 */
#include "game/launch_options.h"

#include "game/direct_start.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kw {
namespace {

struct Parsed {
    ParsedLaunch launch;
    std::string said; // what the parser printed, stdout and stderr together
};

// Puts a program name in front, as main() would receive it. The casts are there only because the
// parser takes char pointers: the arguments are string literals and must not be written to.
Parsed parse(std::initializer_list<const char*> args) {
    std::vector<char*> argv{const_cast<char*>("kickwire")};
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    // Both captures must start before the parser runs. GoogleTest allows only one capture of each
    // stream at a time, so each is ended below by its GetCaptured call before parse() returns.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Parsed p{parse_launch_options(static_cast<int>(argv.size()), argv.data()), {}};
    p.said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    return p;
}

// A wrong line ends the run before anything starts, with the reason and status 2.
TEST(LaunchOptions, RefusesAWrongLineAtOnceWithTheReason) {
    struct Case {
        std::initializer_list<const char*> args;
        // Only a part of the message, found by substring, so the text around it may change freely.
        const char* reason;
    };
    // "-3" and "-1" must be taken as values and not as options, or the range check would not be
    // reached. In "--host --join", the optional room name must not swallow "--join". The README
    // stands in for a replay because it exists: the check for a missing file passes, and the
    // conflict with --join is what gets reported.
    const Case cases[] = {
        {{"--frames", "0"}, "--frames: must be at least 1"},
        {{"--frames", "-3"}, "--frames: must be at least 1"},
        {{"--frames", "ten"}, "--frames: must be a whole number, not \"ten\""},
        {{"--seconds", "0"}, "--seconds: must be more than 0"},
        {{"--seconds", "soon"}, "--seconds: must be a number of seconds, not \"soon\""},
        {{"--auto-start", "-1"}, "--auto-start: must be at least 0"},
        {{"--join", ""}, "--join: must not be empty: it takes the key of the room to join"},
        {{"--relay", "not-a-url"},
         "--relay: \"not-a-url\" is no relay URL: not a URL (expected ws://HOST[:PORT] or "
         "wss://HOST[:PORT])"},
        {{"--relay", "https://relay.example.org"},
         "--relay: \"https://relay.example.org\" is no relay URL: unsupported scheme \"https\" "
         "(use ws:// or wss://)"},
        {{"--relay", "ws://127.0.0.1:70000"},
         "--relay: \"ws://127.0.0.1:70000\" is no relay URL: port 70000 is out of range (1-65535)"},
        {{"--password", "pw"}, "--password requires --join"},
        {{"--host", "--join", "abc123"}, "excludes --join"},
        {{"--record", "visit.kwreplay"}, "--record requires --host"},
        {{"--host", "--record", ""}, "--record: must not be empty"},
        {{"--replay", "/no/such.kwreplay"}, "--replay: File does not exist: /no/such.kwreplay"},
        {{"--replay", KW_SOURCE_DIR "/README.md", "--join", "abc123"}, "excludes --replay"},
        {{"--open-window", "Teams"}, "--open-window: Teams not in"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        SCOPED_TRACE(p.said);
        EXPECT_TRUE(p.launch.exit_now);
        EXPECT_EQ(p.launch.exit_code, EXIT_USAGE);
        EXPECT_NE(p.said.find(c.reason), std::string::npos) << c.reason;
    }
}

TEST(LaunchOptions, TakesARightLine) {
    Parsed p = parse({"--host", "--frames", "1", "--relay", "wss://relay.example.org:8443/kw"});
    ASSERT_FALSE(p.launch.exit_now) << p.said;
    // The next argument is an option, so --host takes no name and host_room is the empty string.
    EXPECT_EQ(p.launch.options.host_room, "");
    EXPECT_EQ(p.launch.options.frames, 1);
    // The port and the path are both kept, not only the host.
    EXPECT_EQ(p.launch.options.relay_url, "wss://relay.example.org:8443/kw");

    p = parse({"--host", "Friday Futsal", "--data-dir", "/opt/kw", "--relay", ""});
    ASSERT_FALSE(p.launch.exit_now) << p.said;
    EXPECT_EQ(p.launch.options.host_room, "Friday Futsal");
    EXPECT_EQ(p.launch.options.data_dir, "/opt/kw");
    EXPECT_EQ(p.launch.options.relay_url, ""); // the same as no --relay
    // No --touch was given on this line; the later line that has it must give true.
    EXPECT_FALSE(direct_arena_options(p.launch.options).force_touch_controls);

    p = parse({"--host", "--record", "/tmp/visit.kwreplay"});
    ASSERT_FALSE(p.launch.exit_now) << p.said;
    // Read from the arena options and not the parsed ones, so the path must also survive that
    // step.
    EXPECT_EQ(direct_arena_options(p.launch.options).record_path, "/tmp/visit.kwreplay");

    // The arenas of the direct start and of the lobby take their options from here.
    p = parse({"--touch", "--open-window", "MenuWindow"});
    ASSERT_FALSE(p.launch.exit_now) << p.said;
    EXPECT_TRUE(direct_arena_options(p.launch.options).force_touch_controls);
    EXPECT_EQ(direct_arena_options(p.launch.options).open_window, "MenuWindow");
}

TEST(LaunchOptions, HelpTellsControlsEnvironmentExitStatusesAndExamples) {
    const Parsed p = parse({"--help"});
    EXPECT_TRUE(p.launch.exit_now);
    // Help ends the run just as a wrong line does, but as a success.
    EXPECT_EQ(p.launch.exit_code, 0);
    // Looks for fragments only, so the help can be reworded or laid out anew as long as these
    // parts stay in it.
    for (const char* part :
         {"--host [ROOM_NAME]", "the room name is optional", "Controls:", "kick",
          "KICKWIRE_RELAY_URL", "KICKWIRE_GEO_URL", "KICKWIRE_STATE_DUMP", "KICKWIRE_DATA_DIR",
          "KW_LOG_LEVEL", "Exit status:", "Examples:", "kickwire --headless --host"})
        EXPECT_NE(p.said.find(part), std::string::npos) << part;
}

} // namespace
} // namespace kw
