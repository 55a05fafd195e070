#pragma once

// HeadlessApp: the frame loop with no window, sound or input devices, for dedicated hosts,
// bots and tests. Frames run on a 60 Hz timer or as fast as asked; each one draws into a
// RecordingCanvas so that drawing code runs (and can be inspected) exactly as on screen.
//
// In the shared frame loop (App) the frame's input is the events pushed since the last
// frame and presenting shows nothing; the loop keeps 60 Hz itself.

#include "engine/core/clock.h"
#include "engine/core/input_event.h"
#include "engine/media/sound_player.h"
#include "engine/platform/app.h"
#include "engine/render/recording_canvas.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>
#include <vector>

namespace kw {

class HeadlessApp final : public App {
  public:
    static constexpr Vec2 WINDOW_SIZE{1280, 720};

    explicit HeadlessApp(const Clock& clock = SystemClock::instance());
    ~HeadlessApp() override;

    // Delivered at the start of the next frame, in order (bots and tests inject input).
    void push_event(InputEvent e);
    const RecordingCanvas& last_frame() const { return _canvas; }

    PlatformFacts facts() const override;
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

  private:
    void _deliver_input(SceneTree& tree) override;
    void _draw(SceneTree& tree) override;
    // Nothing to show; a screenshot is not taken, since there are no pixels.
    bool _present(const std::string&) override { return true; }

    const Clock& _clock;
    std::unique_ptr<TextureLoader> _textures;
    AudioDevice _audio;
    RecordingCanvas _canvas;
    std::string _clipboard;
    std::vector<InputEvent> _pending_events;
};

} // namespace kw
