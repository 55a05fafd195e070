// The touch controls over a running match and in their edit mode, drawn by the real SDL
// canvas (offscreen driver) as a player starting the game with --touch sees them. With
// KW_PICTURES_DIR set the pictures are written there (docs/ keeps them).

#include "engine/core/scene_tree.h"
#include "engine/platform/sdl_app.h"
#include "engine/ui/texture_rect.h"
#include "game/arena/arena.h"
#include "game/arena/ui/touch_controls.h"
#include "game/global/app_state.h"
#include "tests/game/arena/arena_fixture.h"
#include "tests/game/offline_app_state.h"
#include "tests/game/picture_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace kw {
namespace {

using picture_test::load_picture;
using picture_test::picture_path;
using picture_test::pixel;
using picture_test::Rgb;

// Sets up a hosted match with four players and touch controls forced on, then runs it past the
// kickoff. Input goes straight to the scene tree, while pictures are taken by running the app
// itself for two frames.
class TouchPicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The last argument keeps a driver already set in the environment. Both variables must be
        // in place before SDL starts in SdlApp::create.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        app = SdlApp::create("touch pictures");
        // A skip here keeps the test body from running, so the tests can use `arena` without a
        // check. TearDown still runs, with `tree` empty.
        if (!app)
            GTEST_SKIP() << "no SDL video";
        tree = std::make_unique<SceneTree>(*app);
        AppState& state = offline.app;
        test::play_as_me(state, true, "Mika", "10");
        ArenaOptions options;
        options.force_touch_controls = true; // --touch
        auto scene = test::make_arena(state, std::move(options));
        // The plain pointer is taken before ownership moves to the tree; it is good only as long
        // as the tree keeps the scene.
        arena = scene.get();
        tree->set_scene(std::move(scene));

        const char* const names[] = {"Ayla", "Bruno", "Chen"};
        for (int i = 0; i < 3; ++i) {
            const std::string id = std::string("p").append(std::to_string(i));
            // The join message comes first because the lines below look the player up by id to set
            // team and name.
            test::relay_to(state, {{"type", "peer-joined"}, {"peerId", id}});
            // p0 and p2 play away and p1 at home; with "me" at home as well, there are two on each
            // side.
            arena->match().host_apply_team_assign(id, i % 2 ? HOME_TEAM_ID : AWAY_TEAM_ID);
            arena->match().players.find(id)->name = names[i];
        }
        arena->match().host_apply_team_assign("me", HOME_TEAM_ID);
        arena->on_start_stop_requested();
        frames(KICKOFF_DURATION + 0.5);
    }
    void TearDown() override {
        // The tree was built on the app and has to go before it.
        tree.reset();
        app.reset();
    }

    void frames(double seconds) {
        // Whole frames are run, so a time that is no multiple of FRAME_DT is rounded up.
        for (double t = 0.0; t < seconds; t += FRAME_DT)
            tree->frame(FRAME_DT);
    }
    void touch(InputType type, int finger, Vec2 at) {
        InputEvent e = InputEvent::touch(type, finger, at);
        tree->dispatch_input(e);
    }
    // Two frames through the app, the last one saved.
    SDL_Surface* shoot(const std::string& name) {
        RunOptions opts;
        opts.max_frames = 2;
        opts.timing = FrameTiming::AsFastAsPossible;
        opts.screenshot_path = picture_path(name);
        EXPECT_EQ(app->run(*tree, nullptr, opts), 0);
        // `shot` keeps the picture and the caller gets a plain pointer, to be used before the next
        // call replaces it. The pointer is null if loading failed, which the tests check first.
        shot = load_picture(opts.screenshot_path);
        return shot.get();
    }
    // Where a control's image is drawn, as of its last move.
    static Vec2 screen_center(const Control& c) {
        // Half the sum of opposite offsets is the middle between them: a left of 10 and a right of
        // 50 give 30 from the parent's corner.
        return c.parent_control()->rect().position() +
               Vec2{c.offset_left() + c.offset_right(), c.offset_top() + c.offset_bottom()} * 0.5;
    }

    std::unique_ptr<SdlApp> app;
    std::unique_ptr<SceneTree> tree;
    test::OfflineAppState offline{"touch-pictures"};
    Arena* arena = nullptr;
    picture_test::Picture shot{nullptr, SDL_FreeSurface};
};

TEST_F(TouchPicturesTest, OneThumbSteersWhileTheOtherHoldsTheKick) {
    TouchControls& controls = *arena->touch_controls();
    ASSERT_TRUE(controls.is_visible());
    const Vec2 window = app->window_size();
    // Fractions of the window put the thumb at the lower left whatever the window's size.
    const Vec2 thumb{window.x * 0.18, window.y * 0.72};
    touch(InputType::TouchPress, 0, thumb);
    // The first finger steers right and up and is never lifted, so the second one presses the kick
    // button while the joystick is still held.
    touch(InputType::TouchDrag, 0, thumb + Vec2{45, -30});
    touch(InputType::TouchPress, 1, screen_center(controls.kick_button()));
    frames(0.4);
    ASSERT_TRUE(controls.is_kick_pressed());
    ASSERT_NE(controls.get_direction(), Vec2{});

    SDL_Surface* s = shoot("touch-controls.png");
    ASSERT_NE(s, nullptr);
    // The knob sits light over the dark base, off its centre towards the steering.
    const Rgb knob = pixel(s, screen_center(controls.knob()));
    EXPECT_GT(knob.r, 150);
    EXPECT_GT(knob.b, 150);
    // This point lies left of and below the centre, opposite to the drag, where the displaced knob
    // does not cover the base.
    const Rgb base_edge = pixel(s, screen_center(controls.base()) + Vec2{-75, 35});
    EXPECT_LT(base_edge.g, 150) << "the dark glass of the base";
}

TEST_F(TouchPicturesTest, EditModeShowsBothControlsAndTheOverlay) {
    TouchControls& controls = *arena->touch_controls();
    controls.set_joystick_mode(int(JoystickMode::FIXED));
    controls.enter_edit_mode();
    frames(0.1);
    ASSERT_TRUE(controls.is_visible());
    ASSERT_TRUE(controls.edit_overlay().is_visible());

    SDL_Surface* s = shoot("touch-edit-mode.png");
    ASSERT_NE(s, nullptr);
    const Rect done = controls.find_child_as<Control>("DoneButton")->screen_rect();
    // Six pixels in from the left edge at half height is on the button's face, well away from its
    // middle.
    const Rgb button = pixel(s, done.position() + Vec2{6, done.h / 2});
    EXPECT_GT(button.g, button.r + 40) << "the primary button's green";
    const Rgb knob = pixel(s, screen_center(controls.knob()));
    EXPECT_GT(knob.r, 150) << "full opacity in edit mode";
}

} // namespace
} // namespace kw
