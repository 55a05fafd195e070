/*
 * Lets a UI test drive a scene step by step and read the outcome back. The input helpers build an
 * event and dispatch it into the tree at once, while updates and drawing happen only when the test
 * calls frame(). Tests add nodes under the shared scene, send input or step frames, then look at
 * the nodes, the UiRoot, the canvas or the platform's public fields.
 */
#pragma once

// A scene tree with a UiRoot on a platform whose window size, clipboard and text input the test
// controls; frames are stepped and drawn into a RecordingCanvas by hand.

#include "engine/core/clock.h"
#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/render/recording_canvas.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace kw {

// GoogleTest finds these printers by argument-dependent lookup, so they belong in the namespace of
// the types they print.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "Rect(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "Vec2(" << v.x << ", " << v.y << ")";
}

} // namespace kw

namespace kw::test {

class UiTestPlatform final : public Platform {
  public:
    PlatformFacts facts() const override { return platform_facts; }
    double frames_per_second() const override { return 60.0; }
    Vec2 window_size() const override { return window; }
    // The counters sit beside the flag so a test can tell a repeated start from a single one.
    void start_text_input() override {
        ++text_input_starts;
        text_input_on = true;
    }
    void stop_text_input() override {
        ++text_input_stops;
        text_input_on = false;
    }
    std::string clipboard_text() const override { return clipboard; }
    void set_clipboard_text(const std::string& t) override { clipboard = t; }
    const Clock& clock() const override { return manual_clock; }
    // There is no loader to return a reference to, so a test that reaches for textures or audio
    // ends the process here.
    TextureLoader& textures() override { std::abort(); }
    AudioDevice& audio() override { std::abort(); }
    void request_quit(int) override {}

    Vec2 window{800, 600};
    PlatformFacts platform_facts;
    std::string clipboard;
    int text_input_starts = 0;
    int text_input_stops = 0;
    bool text_input_on = false;
    ManualClock manual_clock;
};

class FakeTexture final : public Texture {
  public:
    FakeTexture(int w, int h) : _w(w), _h(h) {}
    int width() const override { return _w; }
    int height() const override { return _h; }

  private:
    int _w, _h;
};

class UiFixture : public ::testing::Test {
  protected:
    UiFixture() {
        // The tree takes ownership, so the raw pointer is taken before the move.
        auto s = std::make_unique<Node>("scene");
        scene = s.get();
        tree.set_scene(std::move(s));
        ui = scene->emplace_child<UiRoot>();
    }

    template <class T, class... A> T* add(A&&... args) {
        return scene->emplace_child<T>(std::forward<A>(args)...);
    }

    // One frame as the app runs it: update, tweens, deferred work, then drawing.
    void frame(double dt = 1.0 / 60.0) {
        tree.input_map().begin_frame();
        tree.frame(dt);
        // Without this the canvas would still hold earlier frames, and tests read the last
        // recorded text as the topmost one.
        canvas.clear();
        tree.draw(canvas);
    }

    // The copy is dispatched by reference and handed back, so the caller can check what the
    // controls did to it, such as setting handled.
    InputEvent send(InputEvent e) {
        tree.dispatch_input(e);
        return e;
    }
    InputEvent press(Vec2 p) {
        return send(InputEvent::mouse_button_at(p, MouseButton::Left, true));
    }
    InputEvent release(Vec2 p) {
        return send(InputEvent::mouse_button_at(p, MouseButton::Left, false));
    }
    void click(Vec2 p) {
        press(p);
        release(p);
    }
    InputEvent move_to(Vec2 p) { return send(InputEvent::mouse_motion_to(p)); }
    // The returned event is the key going down; the result of the release is dropped.
    InputEvent key(Key k, unsigned mods = MOD_NONE) {
        InputEvent down = send(InputEvent::key_press(k, true, mods));
        send(InputEvent::key_press(k, false, mods));
        return down;
    }
    InputEvent type(std::string utf8) { return send(InputEvent::text_typed(std::move(utf8))); }

    // Declared before the tree, which is built on it and so must be destroyed first.
    UiTestPlatform platform;
    SceneTree tree{platform};
    RecordingCanvas canvas{{800, 600}};
    Node* scene = nullptr;
    UiRoot* ui = nullptr;
};

} // namespace kw::test
