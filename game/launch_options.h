#pragma once

// What the command line asks of this run of the game. Every value is checked here, so a
// wrong line ends the program at once with the reason and EXIT_USAGE.

#include <optional>
#include <string>
#include <vector>

namespace kw {

struct LaunchOptions {
    bool headless = false;         // no window, sound or input devices
    std::optional<long> frames;    // quit after this many frames
    std::optional<double> seconds; // quit after this long
    std::string screenshot;        // save the last frame as PNG here
    bool ui_gallery = false;       // show the widget gallery instead of the game
    bool engine_preview = false;   // show the engine's drawing demo instead of the game
    std::string script;            // --script FILE: timed input and screenshots (scripted_input.h)
    std::string renderer; // --renderer; empty: KICKWIRE_RENDERER, then the automatic choice

    std::string relay_url;      // --relay; empty: KICKWIRE_RELAY_URL, then the embedded default
    std::string geo_url;        // --geo-url; unset: KICKWIRE_GEO_URL, then the default service
    bool geo_url_given = false; // an explicit empty --geo-url turns the lookup off
    std::string profile;        // --profile: settings-NAME.cfg instead of settings.cfg
    std::string data_dir;       // --data-dir; empty: KICKWIRE_DATA_DIR, then the usual places

    std::optional<std::string> name;  // this run's player name instead of the saved one
    std::optional<std::string> label; // this run's label instead of the saved one

    std::optional<std::string> host_room; // --host [ROOM_NAME]: create a room ("" = default name)
    std::string join_key;                 // --join KEY
    std::string password;                 // --password PW, with --join
    std::vector<std::string> commands;    // --command LINE, chat lines submitted at arena start
    int auto_start = 0;                   // --auto-start N (0: off)
    bool bot = false;                     // the local player is steered by the AI
    std::string record_path;              // --record FILE, with --host: the visit's replay
    std::string replay_path;              // --replay FILE: play that replay
    bool touch = false;                   // the touch controls also without a touch screen
    std::string open_window;              // --open-window NAME, a debug run's window
};

// Exit statuses of the program.
inline constexpr int EXIT_FAILED = 1; // the run failed (relay, link, window, data)
inline constexpr int EXIT_USAGE = 2;  // the command line (or KICKWIRE_RELAY_URL) is wrong

struct ParsedLaunch {
    LaunchOptions options;
    bool exit_now = false; // --help or --version was answered, or the line was wrong
    int exit_code = 0;
};

ParsedLaunch parse_launch_options(int argc, char** argv);

} // namespace kw
