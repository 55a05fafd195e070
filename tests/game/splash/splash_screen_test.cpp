// The splash screen's sequence, run on a headless tree by advancing time.

#include "game/splash/splash_screen.h"

#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "engine/ui/ui_root.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Steps a splash screen through its sequence in fixed frames of a sixtieth of a second, with no
// real waiting. The fixture puts the screen into a tree and notes the tree time at which finished
// fires. Tests move to a moment with run_until, then compare the logo's opacity or the noted time.
constexpr double FRAME = 1.0 / 60.0;

struct SplashFixture {
    SplashFixture() : tree(app) {
        auto scene = std::make_unique<SplashScreen>();
        splash = scene.get();
        connection = splash->finished.connect([this] { finished_at = tree.time_seconds(); });
        tree.set_scene(std::move(scene));
    }
    void run_until(double seconds) {
        // The target is a time since the start, not a step. The small margin absorbs rounding in
        // the summed frames, so 0.75 s stops at 45 frames and not 46.
        while (tree.time_seconds() < seconds - 1e-9)
            tree.frame(FRAME);
    }

    // Must stay ahead of tree, which is constructed from it.
    HeadlessApp app;
    SceneTree tree;
    SplashScreen* splash = nullptr;
    Connection connection;
    double finished_at = -1.0;
};

TEST(SplashScreenTest, FadesTheLogoInAndOutAndFinishesAfterFourPointThreeSeconds) {
    SplashFixture f;
    EXPECT_DOUBLE_EQ(f.splash->logo_opacity(), 0.0);
    f.run_until(0.75);
    EXPECT_NEAR(f.splash->logo_opacity(), 0.5, 0.02); // halfway through the sine fade in
    f.run_until(2.0);
    EXPECT_DOUBLE_EQ(f.splash->logo_opacity(), 1.0);
    f.run_until(4.0);
    EXPECT_DOUBLE_EQ(f.splash->logo_opacity(), 0.0);
    f.run_until(4.25);
    EXPECT_LT(f.finished_at, 0.0);
    f.run_until(4.4);
    EXPECT_NEAR(f.finished_at, 4.3, FRAME);
    f.run_until(6.0);
    // A second signal would overwrite the noted time with a later one.
    EXPECT_NEAR(f.finished_at, 4.3, FRAME); // once
}

TEST(SplashScreenTest, InputChangesNothing) {
    SplashFixture f;
    f.tree.root().add_child(std::make_unique<UiRoot>());
    f.run_until(1.0);
    const double opacity = f.splash->logo_opacity();
    for (InputEvent e : {InputEvent::key_press(Key::Escape), InputEvent::key_press(Key::Enter),
                         InputEvent::mouse_button_at({640, 360}, MouseButton::Left, true),
                         InputEvent::mouse_button_at({640, 360}, MouseButton::Left, false),
                         InputEvent::touch(InputType::TouchPress, 0, {640, 360})}) {
        f.tree.dispatch_input(e);
        EXPECT_FALSE(e.handled);
    }
    EXPECT_DOUBLE_EQ(f.splash->logo_opacity(), opacity);
    // Catches a skip that only takes effect in later frames.
    f.run_until(4.4);
    EXPECT_NEAR(f.finished_at, 4.3, FRAME);
}

} // namespace
} // namespace kw
