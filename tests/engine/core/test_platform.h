/*
 * Gives scene tree tests a Platform with fixed answers, a hand-driven clock and a record of the
 * quit code.
 */
#pragma once

// A Platform for scene tree tests: nothing here touches textures or audio.

#include "engine/core/clock.h"
#include "engine/core/platform.h"

#include <cstdlib>

namespace kw::test {

class TestPlatform final : public Platform {
  public:
    PlatformFacts facts() const override { return {}; }
    double frames_per_second() const override { return 60.0; }
    Vec2 window_size() const override { return {1280, 720}; }
    void start_text_input() override {}
    void stop_text_input() override {}
    std::string clipboard_text() const override { return {}; }
    void set_clipboard_text(const std::string&) override {}
    const Clock& clock() const override { return manual_clock; }
    // A reference must be returned and there is no loader to refer to, so a test that gets here
    // stops at once.
    TextureLoader& textures() override { std::abort(); }
    AudioDevice& audio() override { std::abort(); }
    void request_quit(int code) override { quit_code = code; }

    ManualClock manual_clock;
    // Stays -1 until request_quit() stores a code.
    int quit_code = -1;
};

} // namespace kw::test
