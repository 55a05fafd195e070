// The game's entry: the command line, the choice of app (a window, or headless for hosts,
// bots and tests), the app state and the first scene.

#include "engine/core/data_dir.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/base_path.h"
#include "engine/platform/headless_app.h"
#include "engine/platform/sdl_app.h"
#include "game/direct_start.h"
#include "game/failure_notice.h"
#include "game/global/app_state.h"
#include "game/global/local_relay_process.h"
#include "game/global/relay_endpoint.h"
#include "game/launch_options.h"
#include "game/lobby/lobby_rules.h"
#include "game/placeholder_scene.h"
#include "game/replay_start.h"
#include "game/scene_router.h"
#include "game/scripted_input.h"
#include "game/ui_gallery.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

constexpr const char* FALLBACK_PLAYER_NAME = "Player";
constexpr const char* WINDOW_ICON = "assets/icon/kickwire-128.png";

// SIGINT and SIGTERM end the run at the next frame like --frames does, so a dedicated host
// or bot stopped by its operator still leaves its room cleanly.
volatile std::sig_atomic_t stop_requested = 0;

extern "C" void on_stop_signal(int) {
    stop_requested = 1;
}

#ifndef KW_INSTALL_DATA_DIR
#define KW_INSTALL_DATA_DIR ""
#endif

// The data directory from --data-dir, KICKWIRE_DATA_DIR, beside the program or in the
// install; false (with the places looked at on stderr) when none holds the game's data.
bool take_data_dir(const kw::LaunchOptions& o) {
    kw::DataDirSearch search;
    search.explicit_dir = o.data_dir;
    if (const char* env = std::getenv("KICKWIRE_DATA_DIR"); search.explicit_dir.empty() && env)
        search.explicit_dir = env;
    search.executable_dir = kw::executable_dir();
    search.install_dir = KW_INSTALL_DATA_DIR;
    const kw::DataDirFound found = kw::find_data_dir(search);
    if (!found.dir) {
        kw::log::error(found.error);
        return false;
    }
    kw::set_data_dir(*found.dir);
    kw::log::info("Game data from " + found.dir->string());
    return true;
}

// A relay URL from the environment is checked as strictly as one on the command line.
bool relay_url_from_environment_is_usable(const kw::LaunchOptions& o) {
    const char* env = std::getenv("KICKWIRE_RELAY_URL");
    if (!o.relay_url.empty() || !env || env[0] == '\0')
        return true;
    const std::string problem = kw::relay_url_problem(env);
    if (problem.empty())
        return true;
    std::cerr << "KICKWIRE_RELAY_URL: \"" << env << "\" is no relay URL: " << problem << "\n";
    return false;
}

kw::RunOptions run_options(const kw::LaunchOptions& o) {
    kw::RunOptions run;
    run.max_frames = o.frames.value_or(0);
    run.max_seconds = o.seconds.value_or(0.0);
    run.screenshot_path = o.screenshot;
    return run;
}

// The app state's relay, location service and settings file from the command line and the
// environment (KICKWIRE_RELAY_URL, KICKWIRE_GEO_URL, XDG_DATA_HOME / HOME).
kw::AppStateConfig app_state_config(const kw::LaunchOptions& o, const kw::Platform& platform) {
    kw::AppStateConfig c;
    c.server_url = kw::configured_relay_url(o.relay_url, std::getenv("KICKWIRE_RELAY_URL"));
    c.ip_lookup_url =
        kw::configured_ip_lookup_url(o.geo_url_given, o.geo_url, std::getenv("KICKWIRE_GEO_URL"));
    c.settings_path = kw::default_settings_path(o.profile);
    c.local_relay.program = kw::find_local_relay_program(kw::executable_dir());
    c.os_name = platform.facts().os_name;
    return c;
}

// The saved name and label, unless the command line gives this run its own.
void take_player_identity(kw::AppState& state, const kw::LaunchOptions& o) {
    if (std::string saved = state.load_player_name(); !saved.empty())
        state.player_name = saved;
    if (std::string saved = state.load_player_label(); !saved.empty())
        state.player_label = saved;
    // As the lobby's profile keeps them, since every full state carries them.
    if (o.name)
        state.player_name = kw::first_characters(*o.name, kw::PLAYER_NAME_MAX_CHARS);
    if (o.label)
        state.player_label = kw::first_characters(*o.label, kw::PLAYER_LABEL_MAX_CHARS);
}

// --replay FILE: the replay as the only scene; a file that cannot be played ends the run with
// the reason.
int run_replay(kw::App& app, kw::SceneTree& tree, kw::AppState& state,
               const kw::LaunchOptions& options) {
    std::string error;
    std::optional<kw::ArenaOptions> arena = kw::replay_arena_options(options.replay_path, error);
    if (!arena) {
        std::cerr << options.replay_path << ": " << error << "\n";
        return kw::EXIT_FAILED;
    }
    kw::SceneRouter router(tree, state, kw::SceneRouter::AfterArena::Quit, std::cerr);
    return app.run(tree, router.first_arena(std::move(*arena)), run_options(options));
}

// The game as a player starts it: the splash, then the lobby, the arena and back.
int run_lobby_game(kw::App& app, kw::SceneTree& tree, kw::AppState& state,
                   const kw::LaunchOptions& options) {
    kw::SceneRouter router(tree, state, kw::SceneRouter::AfterArena::Lobby, std::cerr);
    router.set_lobby_options(
        {.load_saved_name = !options.name, .load_saved_label = !options.label});
    auto first = router.splash(kw::direct_arena_options(options));
    const int code = app.run(tree, std::move(first), run_options(options));
    kw::finish_direct_start(state);
    return code;
}

int run_game(kw::App& app, const kw::LaunchOptions& options) {
    // The app state outlives every screen: the tree (and the scene in it) goes first.
    kw::AppState state(app_state_config(options, app));
    take_player_identity(state, options);
    kw::SceneTree tree(app);
    kw::Connection state_first = app.before_frame.connect([&app, &state] {
        if (stop_requested)
            app.request_quit(0);
        state.update();
    });
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    std::unique_ptr<kw::ScriptedInput> script;
    if (!options.script.empty()) {
        kw::ParsedScript parsed = kw::read_script_file(options.script);
        if (!parsed.error.empty()) {
            std::cerr << "--script " << options.script << ": " << parsed.error << "\n";
            return kw::EXIT_USAGE;
        }
        script = std::make_unique<kw::ScriptedInput>(app, tree, std::move(parsed.steps));
    }

    if (options.ui_gallery)
        return app.run(tree, std::make_unique<kw::UiGallery>(), run_options(options));
    if (!options.replay_path.empty())
        return run_replay(app, tree, state, options);
    if (options.engine_preview)
        return app.run(tree, std::make_unique<kw::PlaceholderScene>(), run_options(options));
    const std::optional<kw::DirectStartRequest> direct = kw::DirectStartRequest::from(options);
    if (!direct)
        return run_lobby_game(app, tree, state, options);

    // Nobody to pick a name in a lobby: a dedicated host or bot without one gets a plain one.
    if (state.player_name.empty())
        state.player_name = FALLBACK_PLAYER_NAME;
    const kw::FailureDisplay display = options.headless ? kw::FailureDisplay::ErrorStream
                                                        : kw::FailureDisplay::ErrorStreamAndScreen;
    kw::SceneRouter router(tree, state, kw::SceneRouter::AfterArena::Quit, std::cerr, display);
    auto first = router.direct_start(*direct, kw::direct_arena_options(options), std::cout);
    int code = app.run(tree, std::move(first), run_options(options));
    // A run that a limit or the closed window ended while it showed a failure failed all the same.
    if (const auto* notice = dynamic_cast<const kw::FailureNotice*>(tree.current_scene()))
        code = notice->exit_code();
    kw::finish_direct_start(state);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const kw::ParsedLaunch parsed = kw::parse_launch_options(argc, argv);
    if (parsed.exit_now)
        return parsed.exit_code;
    const kw::LaunchOptions& options = parsed.options;
    if (!relay_url_from_environment_is_usable(options))
        return kw::EXIT_USAGE;
    if (!take_data_dir(options))
        return kw::EXIT_FAILED;

    if (options.headless) {
        kw::HeadlessApp app;
        return run_game(app, options);
    }
    const char* renderer_env = std::getenv("KICKWIRE_RENDERER");
    const std::string renderer = !options.renderer.empty() ? options.renderer
                                 : renderer_env            ? renderer_env
                                                           : "";
    auto app = kw::SdlApp::create("Kickwire", kw::SystemClock::instance(), renderer);
    if (!app) {
        kw::log::error("no window could be opened; --headless runs without one");
        return kw::EXIT_FAILED;
    }
    app->set_window_icon(WINDOW_ICON);
    return run_game(*app, options);
}
