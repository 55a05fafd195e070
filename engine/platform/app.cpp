#include "engine/platform/app.h"

#include "engine/core/scene_tree.h"
#include "engine/platform/frame_pacer.h"

#include <thread>
#include <utility>

namespace kw {

void App::request_quit(int exit_code) {
    _quit_requested = true;
    _exit_code = exit_code;
}

int App::run(SceneTree& tree, std::unique_ptr<Node> first_scene, const RunOptions& opts) {
    using std::chrono::steady_clock;
    _quit_requested = false;
    _exit_code = 0;
    if (first_scene)
        tree.set_scene(std::move(first_scene));

    FramePacer pacer(opts.timing, _display_paced());
    const auto start = steady_clock::now();
    const auto limit_after = [&](int64_t frames) {
        return run_limit_reached(
            opts, frames, std::chrono::duration<double>(steady_clock::now() - start).count());
    };
    // The frame that takes the screenshot is the last one: the decision is made once, after
    // the frame, so that a time limit reached in between cannot end the run without it.
    bool last = limit_after(0);
    for (int64_t n = 0; !_quit_requested && !last; ++n) {
        if (const auto due = pacer.next_due())
            std::this_thread::sleep_until(*due);
        const auto now = steady_clock::now();
        const double dt = pacer.start_frame(now);
        _fps.note_frame(now);

        tree.input_map().begin_frame();
        before_frame.emit();
        _deliver_input(tree);
        tree.frame(dt);
        _draw(tree);
        ++_frames_run;

        last = _quit_requested || limit_after(n + 1);
        std::string shot = std::exchange(_screenshot_request, {});
        if (last && !opts.screenshot_path.empty())
            shot = opts.screenshot_path;
        const bool shown = _present(shot);
        if (!shown && _exit_code == 0)
            _exit_code = 1;
    }
    return _exit_code;
}

} // namespace kw
