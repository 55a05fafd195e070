#pragma once

// App: the one frame loop of the windowed and the headless app, over the little each does
// its own way: where the frame's input events come from, where it is drawn and how it is
// shown.
//
// A frame: before_frame, the input events that arrived since the last frame (dispatched into
// the tree), tree.frame(dt), drawing, presenting. FramePacer decides the steps and the waits.

#include "engine/core/platform.h"
#include "engine/core/signal.h"
#include "engine/platform/frame_rate_meter.h"
#include "engine/platform/run_options.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kw {

class Node;
class SceneTree;

class App : public Platform {
  public:
    // Runs until request_quit(), max_frames or max_seconds; returns the requested exit code
    // (0 when a limit ended the run). A first_scene replaces the tree's scene before frame 1.
    int run(SceneTree& tree, std::unique_ptr<Node> first_scene, const RunOptions& opts);

    Signal<> before_frame; // emitted first in every frame
    // The frame being run (asked for between frames: the next one) is saved as PNG at `path`
    // when it is shown, as the last frame is with a screenshot path; a later request in the
    // same frame wins. Headless apps have no pixels and save nothing.
    void request_screenshot(std::string path) { _screenshot_request = std::move(path); }
    int64_t frames_run() const { return _frames_run; }

    double frames_per_second() const override { return _fps.frames_per_second(); }
    void request_quit(int exit_code) override;

  private:
    // Dispatches the input events that arrived since the last frame into `tree`, in order.
    virtual void _deliver_input(SceneTree& tree) = 0;
    virtual void _draw(SceneTree& tree) = 0;
    // Shows the drawn frame; with a path (the run's last frame only) first saves it there as
    // PNG. False when that failed: the run then ends with 1 unless another code was asked.
    virtual bool _present(const std::string& screenshot_path) = 0;
    // True when presenting waits for the display's refresh (vsync), so the loop never sleeps.
    virtual bool _display_paced() const { return false; }

    FrameRateMeter _fps;
    int64_t _frames_run = 0;
    std::string _screenshot_request;
    bool _quit_requested = false;
    int _exit_code = 0;
};

} // namespace kw
