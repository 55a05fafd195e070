// The game's entry: the command line, the choice of app (a window, or headless for hosts,
// bots and tests), the app state and the first scene.

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "engine/platform/sdl_app.h"
#include "game/direct_start.h"
#include "game/global/app_state.h"
#include "game/launch_options.h"
#include "game/placeholder_scene.h"
#include "game/scene_router.h"
#include "game/ui_gallery.h"

#include <csignal>
#include <iostream>
#include <memory>

namespace {

constexpr const char* FALLBACK_PLAYER_NAME = "Player";

// SIGINT and SIGTERM end the run at the next frame like --frames does, so a dedicated host
// or bot stopped by its operator still leaves its room cleanly.
volatile std::sig_atomic_t stop_requested = 0;

extern "C" void on_stop_signal(int) {
    stop_requested = 1;
}

kw::RunOptions run_options(const kw::LaunchOptions& o) {
    kw::RunOptions run;
    run.max_frames = o.frames.value_or(0);
    run.max_seconds = o.seconds.value_or(0.0);
    run.screenshot_path = o.screenshot;
    return run;
}

// The saved name and label, unless the command line gives this run its own.
void take_player_identity(kw::AppState& state, const kw::LaunchOptions& o) {
    if (std::string saved = state.load_player_name(); !saved.empty())
        state.player_name = saved;
    if (std::string saved = state.load_player_label(); !saved.empty())
        state.player_label = saved;
    if (o.name)
        state.player_name = *o.name;
    if (o.label)
        state.player_label = *o.label;
}

int run_game(kw::App& app, const kw::LaunchOptions& options) {
    // The app state outlives every screen: the tree (and the scene in it) goes first.
    kw::AppState state(kw::AppStateConfig::from(options));
    take_player_identity(state, options);
    kw::SceneTree tree(app);
    kw::Connection state_first = app.before_frame.connect([&app, &state] {
        if (stop_requested)
            app.request_quit(0);
        state.update();
    });
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);

    if (options.ui_gallery)
        return app.run(tree, std::make_unique<kw::UiGallery>(), run_options(options));
    const std::optional<kw::DirectStartRequest> direct = kw::DirectStartRequest::from(options);
    if (!direct)
        return app.run(tree, std::make_unique<kw::PlaceholderScene>(), run_options(options));

    // Nobody to pick a name in a lobby: a dedicated host or bot without one gets a plain one.
    if (state.player_name.empty())
        state.player_name = FALLBACK_PLAYER_NAME;
    kw::SceneRouter router(tree, state, kw::SceneRouter::AfterArena::Quit, std::cerr);
    auto first = router.direct_start(*direct, kw::direct_arena_options(options), std::cout);
    const int code = app.run(tree, std::move(first), run_options(options));
    kw::finish_direct_start(state);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const kw::ParsedLaunch parsed = kw::parse_launch_options(argc, argv);
    if (parsed.exit_now)
        return parsed.exit_code;
    const kw::LaunchOptions& options = parsed.options;

    if (options.headless) {
        kw::HeadlessApp app;
        return run_game(app, options);
    }
    auto app = kw::SdlApp::create();
    if (!app) {
        kw::log::error("no window could be opened; --headless runs without one");
        return 1;
    }
    return run_game(*app, options);
}
