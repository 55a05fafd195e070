// The game's entry: the command line, the choice of app (a window, or headless for hosts,
// bots and tests) and the first scene.

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "engine/platform/sdl_app.h"
#include "game/launch_options.h"
#include "game/placeholder_scene.h"

#include <memory>

namespace {

kw::RunOptions run_options(const kw::LaunchOptions& o) {
    kw::RunOptions run;
    run.max_frames = o.frames.value_or(0);
    run.max_seconds = o.seconds.value_or(0.0);
    run.screenshot_path = o.screenshot;
    return run;
}

template <class App>
int run_game(App& app, const kw::LaunchOptions& options) {
    kw::SceneTree tree(app);
    return app.run(tree, std::make_unique<kw::PlaceholderScene>(), run_options(options));
}

} // namespace

int main(int argc, char** argv) {
    const kw::ParsedLaunch parsed = kw::parse_launch_options(argc, argv);
    if (parsed.exit_now) return parsed.exit_code;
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
