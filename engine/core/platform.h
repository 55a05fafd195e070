#pragma once

// What the running app provides to the game: facts about the build and device, the window
// and its multisampling, text input and clipboard, time, textures and audio. SdlApp and
// HeadlessApp implement it.

#include "engine/core/clock.h"
#include "engine/core/vec2.h"

#include <string>
#include <utility>

namespace kw {

struct PlatformFacts {
    std::string version; // the application's version, "0.1.0"
    bool debug_build = false;
    std::string os_name; // "Linux", "Windows", "Android", ...
    bool is_mobile = false;
    bool has_touchscreen = false;

    // The version and build type of this build, with the given operating system.
    static PlatformFacts of_this_build(std::string os) {
        PlatformFacts f;
#ifdef KW_VERSION
        f.version = KW_VERSION;
#endif
#ifdef KW_DEBUG_BUILD
        f.debug_build = true;
#endif
        f.os_name = std::move(os);
        return f;
    }
};

class TextureLoader; // engine/render/texture.h
class AudioDevice;   // engine/media/sound_player.h

class Platform {
  public:
    virtual ~Platform() = default;
    virtual PlatformFacts facts() const = 0;
    // Measured over the last frames.
    virtual double frames_per_second() const = 0;
    // Screen pixels.
    virtual Vec2 window_size() const = 0;
    virtual void start_text_input() = 0;
    virtual void stop_text_input() = 0;
    virtual std::string clipboard_text() const = 0;
    virtual void set_clipboard_text(const std::string& text) = 0;
    virtual const Clock& clock() const = 0;
    // Headless: textures with sizes but no pixels.
    virtual TextureLoader& textures() = 0;
    // Headless or no sound card: the null device.
    virtual AudioDevice& audio() = 0;
    // The loop ends after the current frame and run() returns exit_code.
    virtual void request_quit(int exit_code) = 0;
    // Multisample antialiasing (off or 4x) of the main view, from the next frame on. A
    // platform with nothing to smooth (headless) ignores it.
    virtual void set_main_view_multisample(bool /*on*/) {}
};

} // namespace kw
