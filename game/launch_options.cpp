/*
 * Describes the command line to CLI11 and returns either filled options or, with exit_now set, the
 * status to end with. The validators run on the raw text of an argument and answer with an empty
 * string to accept it or with the reason to refuse it. Many options write straight into
 * LaunchOptions. Those whose absence must stay visible go into locals first and are copied after
 * the parse, only when they were given.
 */
#include "game/launch_options.h"

#include "game/arena/ui/replay_control_bar.h"
#include "game/global/controls_help.h"
#include "game/global/relay_endpoint.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace kw {

namespace {

// After the controls, which come from the binding tables.
constexpr const char* HELP_FOOTER = R"(
Environment:
  KICKWIRE_RELAY_URL   relay URL when --relay is not given (ws:// or wss://)
  KICKWIRE_GEO_URL     location service URL when --geo-url is not given; set and empty: off
  KICKWIRE_DATA_DIR    folder holding assets/ and data/ when --data-dir is not given
  KICKWIRE_STATE_DUMP  file the arena rewrites once a second with a JSON summary of itself
  KW_LOG_LEVEL         debug, info (default), warning or error; the log goes to stderr
  XDG_DATA_HOME, HOME  where the settings live: $XDG_DATA_HOME/kickwire/settings.cfg,
                       else ~/.local/share/kickwire/settings.cfg

Exit status:
  0  the run ended normally: the window was closed, the player left, or --frames or
     --seconds ran out
  1  the run failed: the relay could not be reached or refused the room, the link was
     lost, the host left, no window could be opened, or the game's data is missing
  2  the command line or KICKWIRE_RELAY_URL is wrong

Examples:
  kickwire --headless --host "Friday Futsal" --command "/auto_assign true" --auto-start 2
      a dedicated host: prints "room-created KEY" once the relay confirms the room
  kickwire --relay wss://relay.example.org --headless --join KEY --bot --name "Bot One"
      a computer player in that room)";

// Whole numbers from `min` up, with the reason in plain words.
CLI::Validator whole_number_at_least(long min) {
    return CLI::Validator(
        [min](std::string& text) -> std::string {
            long value = 0;
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, value);
            // Tested before the general error below, which would otherwise report a number with
            // too many digits as no number at all.
            if (ec == std::errc::result_out_of_range)
                return "is too large";
            // from_chars stops at the first character it cannot use, so `ptr` short of `end` means
            // trailing text.
            if (ec != std::errc() || ptr != end)
                return "must be a whole number, not \"" + text + "\"";
            if (value < min)
                return "must be at least " + std::to_string(min);
            return {};
        },
        "");
}

CLI::Validator more_than_zero() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0.0;
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (ec != std::errc() || ptr != end)
                return "must be a number of seconds, not \"" + text + "\"";
            // Written as a negation so that "nan", which from_chars accepts, is refused: every
            // comparison with NaN is false.
            if (!(value > 0.0))
                return "must be more than 0";
            return {};
        },
        "");
}

// `what` completes the message, as in "must not be empty: it takes the replay file to write". The
// lambda keeps its own copy because it runs during the parse, long after this function has
// returned.
CLI::Validator not_empty(std::string what) {
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            return text.empty() ? "must not be empty: it takes " + what : std::string();
        },
        "");
}

CLI::Validator relay_url() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text.empty())
                return {}; // the same as no --relay
            // relay_url_problem() also uses an empty string for "no problem", so only a real
            // reason needs wrapping.
            const std::string problem = relay_url_problem(text);
            return problem.empty() ? std::string() : "\"" + text + "\" is no relay URL: " + problem;
        },
        "");
}

} // namespace

ParsedLaunch parse_launch_options(int argc, char** argv) {
    ParsedLaunch parsed;
    // CLI11 keeps references to the variables it fills, so `o` and the locals below must stay
    // alive and in place until parse() has run.
    LaunchOptions& o = parsed.options;
    CLI::App app{"Kickwire: online top-down football"};
    app.set_version_flag("--version", std::string("kickwire ") + KW_VERSION);
    app.footer("Controls:\n" + controls_help_list() +
               "  In the chat, /help lists the slash commands.\n" + REPLAY_KEYS_HELP + HELP_FOOTER);

    app.add_flag("--headless", o.headless, "Run without window, sound or input devices");
    // The starting values of these two locals never reach the options: they are copied only when
    // their option was given.
    long frames = 0;
    double seconds = 0.0;
    auto* frames_opt = app.add_option("--frames", frames, "Quit after N frames (at least 1)")
                           ->type_name("N")
                           ->check(whole_number_at_least(1));
    auto* seconds_opt = app.add_option("--seconds", seconds, "Quit after S seconds")
                            ->type_name("S")
                            ->check(more_than_zero());
    app.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG file")
        ->type_name("FILE");
    app.add_flag("--ui-gallery", o.ui_gallery, "Show every widget in its states");
    app.add_flag("--engine-preview", o.engine_preview,
                 "Show the engine's drawing demo (antialiased and not) instead of the game");
    // A FILE that does not exist is refused during the parse, so the program ends with EXIT_USAGE
    // before the script is needed.
    app.add_option("--script", o.script,
                   "Play timed input from FILE: waits, keys, text, clicks on named controls and "
                   "screenshots, one step a line (docs/scripted-input.md)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--renderer", o.renderer,
                   "SDL render driver: software, opengl, opengles2 (default: KICKWIRE_RENDERER, "
                   "else the cheapest for this machine)");

    app.add_option("--relay", o.relay_url,
                   "Relay URL, ws://HOST[:PORT] or wss://HOST[:PORT]; default: "
                   "KICKWIRE_RELAY_URL, else the local relay on ws://127.0.0.1:47863")
        ->type_name("URL")
        ->check(relay_url());
    // The option's handle is kept because the text alone cannot tell an empty --geo-url, which
    // turns the lookup off, from one that was not given.
    auto* geo_opt = app.add_option("--geo-url", o.geo_url,
                                   "Location service URL; empty turns the lookup off (default: "
                                   "KICKWIRE_GEO_URL, else the built-in service)")
                        ->type_name("URL");
    app.add_option("--profile", o.profile, "Use settings-NAME.cfg, so two copies are two players")
        ->type_name("NAME");
    app.add_option("--data-dir", o.data_dir,
                   "Folder holding assets/ and data/ (default: KICKWIRE_DATA_DIR, else beside "
                   "the program or in the install's share/kickwire)")
        ->type_name("DIR");

    std::string name, label;
    auto* name_opt = app.add_option("--name", name, "Player name for this run")->type_name("NAME");
    auto* label_opt =
        app.add_option("--label", label, "Player label for this run")->type_name("XX");

    std::string host_room;
    // The name may be left out, so whether to host is read from `host_opt` after the parse and not
    // from the text in `host_room`.
    auto* host_opt = app.add_option("--host", host_room,
                                    "Create a room and enter it; the room name is optional "
                                    "(default: \"Room \" and the room's key)")
                         ->expected(0, 1)
                         ->type_name("[ROOM_NAME]");
    auto* join_opt =
        app.add_option("--join", o.join_key, "Join the room with this key and enter it")
            ->type_name("KEY")
            ->check(not_empty("the key of the room to join"));
    // needs() makes --password without --join a usage error instead of a password that goes
    // unused.
    app.add_option("--password", o.password, "Password for --join")
        ->type_name("PW")
        ->needs(join_opt);
    // CLI11 records an exclusion on both options, so stating it once covers either order on the
    // line.
    host_opt->excludes(join_opt);
    app.add_option("--command", o.commands, "Chat line submitted at arena start (repeatable)")
        ->type_name("LINE");
    // Zero is allowed here, unlike for --frames, which starts at 1.
    app.add_option("--auto-start", o.auto_start,
                   "Host: start the match once N players are on the sides, and after every stop")
        ->type_name("N")
        ->check(whole_number_at_least(0));
    app.add_flag("--bot", o.bot, "The local player is steered by the computer");
    app.add_flag("--touch", o.touch,
                 "Show the touch controls without a touch screen, to try them with the mouse");
    // Because this needs --host, and --replay excludes --host, recording and replaying cannot be
    // combined either, though no rule says so directly.
    app.add_option("--record", o.record_path,
                   "Host: record the whole visit into this replay file (instead of one file "
                   "per match in the replays folder of the data directory)")
        ->type_name("FILE")
        ->check(not_empty("the replay file to write"))
        ->needs(host_opt);
    // description("") returns a copy of the check with no help text, so the shared ExistingFile
    // that --script uses stays as it is.
    app.add_option("--replay", o.replay_path, "Play this replay file")
        ->type_name("FILE")
        ->check(CLI::ExistingFile.description(""))
        ->excludes(host_opt)
        ->excludes(join_opt);
    // The name must match one of these exactly, including case: "chatwindow" is refused.
    app.add_option("--open-window", o.open_window,
                   "Debug: open this in-match window when the arena starts and again whenever a "
                   "match starts (for screenshots and scripted runs)")
        ->type_name("NAME")
        ->check(CLI::IsMember(
            {"TeamWindow", "ChatWindow", "MenuWindow", "SetupWindow", "PreferencesWindow"}));

    try {
        // Conversions, checks, needs and excludes are all applied in this call. A failure in any
        // of them arrives as a ParseError, and so do --help and --version.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The options may be partly filled at this point, so a caller has to look at exit_now
        // before using them. app.exit() also prints the help, the version or the error text.
        parsed.exit_now = true;
        // --help and --version end with 0; every mistake on the line with the one status.
        parsed.exit_code = app.exit(e) == 0 ? 0 : EXIT_USAGE;
        return parsed;
    }
    // An option tests true when it appeared on the line. An absent one leaves the default in `o`
    // alone, while an empty --name or --label still counts as given.
    if (*frames_opt)
        o.frames = frames;
    if (*seconds_opt)
        o.seconds = seconds;
    // The cast is needed because the option's conversion to bool is explicit.
    o.geo_url_given = static_cast<bool>(*geo_opt);
    if (*name_opt)
        o.name = name;
    if (*label_opt)
        o.label = label;
    // A bare --host also arrives here and sets host_room to an empty name, which still means
    // hosting.
    if (*host_opt)
        o.host_room = host_room;
    return parsed;
}

} // namespace kw
