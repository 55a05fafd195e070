#pragma once

// HeadlessApp: the frame loop with no window, sound or input devices, for dedicated hosts,
// bots and tests. Frames run on a 60 Hz timer or as fast as asked; each one draws into a
// RecordingCanvas so that drawing code runs (and can be inspected) exactly as on screen.
//
// A frame: before_frame, the input events pushed since the last frame, tree.frame(dt), draw.

#include "engine/core/clock.h"
#include "engine/core/input_event.h"
#include "engine/core/platform.h"
#include "engine/core/signal.h"
#include "engine/media/sound_player.h"
#include "engine/platform/frame_rate_meter.h"
#include "engine/platform/run_options.h"
#include "engine/render/recording_canvas.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>
#include <vector>

namespace kw {

class Node;
class SceneTree;

class HeadlessApp final : public Platform {
  public:
    static constexpr Vec2 WINDOW_SIZE{1280, 720};

    explicit HeadlessApp(const Clock& clock = SystemClock::instance());
    ~HeadlessApp() override;

    // Runs until request_quit(), max_frames or max_seconds; returns the requested exit code
    // (0 when a limit ended the run). A first_scene replaces the tree's scene before frame 1.
    int run(SceneTree& tree, std::unique_ptr<Node> first_scene, const RunOptions& opts);

    // Delivered at the start of the next frame, in order (bots and tests inject input).
    void push_event(InputEvent e);
    // Emitted first in every frame.
    Signal<> before_frame;
    int64_t frames_run() const { return _frames_run; }
    const RecordingCanvas& last_frame() const { return _canvas; }

    PlatformFacts facts() const override;
    double frames_per_second() const override;
    Vec2 window_size() const override { return WINDOW_SIZE; }
    void start_text_input() override {}
    void stop_text_input() override {}
    std::string clipboard_text() const override { return _clipboard; }
    void set_clipboard_text(const std::string& text) override { _clipboard = text; }
    const Clock& clock() const override { return _clock; }
    // Textures that have the size of the PNG file and no pixels.
    TextureLoader& textures() override { return *_textures; }
    // The null device.
    AudioDevice& audio() override { return _audio; }
    void request_quit(int exit_code) override;

  private:
    const Clock& _clock;
    std::unique_ptr<TextureLoader> _textures;
    AudioDevice _audio;
    RecordingCanvas _canvas;
    std::string _clipboard;
    std::vector<InputEvent> _pending_events;
    FrameRateMeter _fps;
    int64_t _frames_run = 0;
    bool _quit_requested = false;
    int _exit_code = 0;
};

} // namespace kw
