#include "game/launch_options.h"

#include <CLI/CLI.hpp>

namespace kw {

ParsedLaunch parse_launch_options(int argc, char** argv) {
    ParsedLaunch parsed;
    LaunchOptions& o = parsed.options;
    CLI::App app{"Kickwire: online top-down football"};
    app.set_version_flag("--version", std::string("kickwire ") + KW_VERSION);

    app.add_flag("--headless", o.headless, "Run without window, sound or input devices");
    long frames = 0;
    double seconds = 0.0;
    auto* frames_opt = app.add_option("--frames", frames, "Quit after N frames")->check(CLI::PositiveNumber);
    auto* seconds_opt = app.add_option("--seconds", seconds, "Quit after S seconds")->check(CLI::PositiveNumber);
    app.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG file");
    app.add_flag("--ui-gallery", o.ui_gallery, "Show every widget in its states");
    app.add_option("--renderer", o.renderer,
                   "SDL render driver: software, opengl, opengles2 (default: KICKWIRE_RENDERER, "
                   "else the cheapest for this machine)");

    app.add_option("--relay", o.relay_url, "Relay URL (ws:// or wss://); default: KICKWIRE_RELAY_URL, "
                                           "else the embedded local relay");
    auto* geo_opt = app.add_option("--geo-url", o.geo_url,
                                   "Location service URL; empty turns the lookup off (default: KICKWIRE_GEO_URL)");
    app.add_option("--profile", o.profile, "Use settings-NAME.cfg, so two copies are two players");

    std::string name, label;
    auto* name_opt = app.add_option("--name", name, "Player name for this run");
    auto* label_opt = app.add_option("--label", label, "Player label for this run");

    std::string host_room;
    auto* host_opt = app.add_option("--host", host_room, "Create a room (optionally named) and enter it")
                         ->expected(0, 1);
    auto* join_opt = app.add_option("--join", o.join_key, "Join the room with this key and enter it");
    app.add_option("--password", o.password, "Password for --join")->needs(join_opt);
    host_opt->excludes(join_opt);
    app.add_option("--command", o.commands, "Chat line submitted at arena start (repeatable)");
    app.add_option("--auto-start", o.auto_start, "Host: start the match once N players are on the sides")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--bot", o.bot, "The local player is steered by the computer");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        parsed.exit_now = true;
        parsed.exit_code = app.exit(e);
        return parsed;
    }
    if (*frames_opt) o.frames = frames;
    if (*seconds_opt) o.seconds = seconds;
    o.geo_url_given = static_cast<bool>(*geo_opt);
    if (*name_opt) o.name = name;
    if (*label_opt) o.label = label;
    if (*host_opt) o.host_room = host_room;
    return parsed;
}

} // namespace kw
