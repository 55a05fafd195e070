#pragma once

// SdlApp: the game's window. Owns SDL, a 1280x720 resizable window with the renderer that
// renderer_choice.h picks (vsynced where it can be), the SDL canvas (which is also the texture
// loader), the audio device and the open game controllers, and turns SDL events into InputEvents.
//
// In the shared frame loop (App) the frame's input is the SDL events waiting, drawing goes
// to the SDL canvas and presenting to the window; with vsync the display paces the loop.
// With a screenshot path the last frame is read back and saved as PNG before it is
// presented; closing the window ends the run. Runs with no display under
// SDL_VIDEODRIVER=offscreen.

#include "engine/core/clock.h"
#include "engine/core/input_event.h"
#include "engine/media/sound_player.h"
#include "engine/platform/app.h"
#include "engine/render/sdl_canvas.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_GameController;
union SDL_Event;

namespace kw {

class SdlApp final : public App {
  public:
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;

    // Nothing when SDL, the window or the renderer cannot start (the reason is logged).
    // `renderer_driver` names an SDL render driver ("software", "opengl", ...); empty: the
    // choice of renderer_choice.h.
    static std::unique_ptr<SdlApp> create(const std::string& title = "Kickwire",
                                          const Clock& clock = SystemClock::instance(),
                                          const std::string& renderer_driver = "");
    ~SdlApp() override;
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // The window's icon from a PNG (under the data directory, or absolute); false, with a
    // warning, when it does not load.
    bool set_window_icon(const std::string& png_path);

    SdlCanvas& canvas() { return *_canvas; } // the main view: multisample switch
    Color background = Color::black();       // what each frame starts from

    // One SDL event as the game sees it; nothing for events it does not use. Mouse events
    // that SDL made from touches are marked from_touch; touches from devices that are not
    // touch screens (trackpads report positions on the pad, not in the window) are dropped.
    std::vector<InputEvent> translate(const SDL_Event& e);

    // Whether the SDL touch device with this id is a touch screen. SDL answers by default;
    // tests, which have no touch hardware, stand in for it.
    using DirectTouchQuery = std::function<bool(int64_t touch_id)>;
    void set_direct_touch_query(DirectTouchQuery query) { _is_direct_touch = std::move(query); }

    PlatformFacts facts() const override;
    Vec2 window_size() const override;
    void start_text_input() override;
    void stop_text_input() override;
    std::string clipboard_text() const override;
    void set_clipboard_text(const std::string& text) override;
    const Clock& clock() const override { return _clock; }
    TextureLoader& textures() override { return *_canvas; }
    AudioDevice& audio() override { return *_audio; }
    void set_main_view_multisample(bool on) override { _canvas->set_multisample(on); }

  private:
    SdlApp(const Clock& clock, SDL_Window* window, SDL_Renderer* renderer);
    void _deliver_input(SceneTree& tree) override;
    void _draw(SceneTree& tree) override;
    bool _present(const std::string& screenshot_path) override;
    bool _display_paced() const override { return _vsync; }
    bool _save_screenshot(const std::string& path) const;
    int _finger_index(int64_t finger_id, bool pressed);
    void _release_finger(int64_t finger_id);

    const Clock& _clock;
    SDL_Window* _window;
    SDL_Renderer* _renderer;
    bool _vsync = false;
    std::unique_ptr<SdlCanvas> _canvas;
    std::unique_ptr<AudioDevice> _audio;
    std::map<int, _SDL_GameController*> _pads; // by joystick instance id
    std::map<int64_t, int> _fingers;           // SDL finger id -> our touch index
    DirectTouchQuery _is_direct_touch;
};

} // namespace kw
