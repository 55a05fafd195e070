#include "game/arena/view/pitch_layer.h"

#include "engine/render/recording_canvas.h"
#include "game/arena/match/match.h"
#include "game/arena/match/render_positions.h"
#include "game/arena/view/arena_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kw {
namespace {

using namespace recorded;

// The arena's view on a recording canvas, which has layers: each frame's commands show
// whether the pitch was drawn into its layer, drawn straight, or only shown.
class PitchLayerTest : public ::testing::Test {
  protected:
    PitchLayerTest() {
        match.identity = {"me", true, "Me", ""};
        match.setup_field();
        match.reset_ball_and_realign();
        match.add_player("me");
        match.host_apply_team_assign("me", HOME_TEAM_ID);
        view.apply_preferences(prefs);
    }

    void frame() {
        match.update(1.0 / 60.0, {});
        const RecordRenderPositions positions(match.players, match.ball.pos, match.ball.vel);
        view.update(1.0 / 60.0, match, positions, canvas.viewport_size());
        canvas.clear();
        view.draw(canvas, match, positions, {}, nullptr);
    }
    // Enough frames for a zoom just set to count as at rest.
    void frames_to_rest() {
        for (int i = 0; i <= PitchLayer::REST_FRAMES; ++i)
            frame();
    }
    int redraws() const { return view.pitch_layer().redraw_count(); }
    // The centre circle is part of the pitch: drawn when the pitch is, wherever.
    size_t pitch_drawings() const { return canvas.count<DrawArc>(); }

    Match match;
    ArenaPreferences prefs;
    ArenaView view{ArenaAssets{}, [] { return 0.0; }};
    RecordingCanvas canvas;
};

TEST_F(PitchLayerTest, ThePitchIsDrawnOnceIntoItsLayerAndThenOnlyShown) {
    // Until the new zoom has been at rest a while: drawn straight.
    for (int i = 0; i < PitchLayer::REST_FRAMES; ++i) {
        frame();
        EXPECT_EQ(redraws(), 0);
        EXPECT_EQ(canvas.count<DrawLayer>(), 0u);
        EXPECT_GT(pitch_drawings(), 0u);
    }

    frame();
    EXPECT_EQ(redraws(), 1);
    ASSERT_EQ(canvas.count<BeginLayer>(), 1u);
    ASSERT_EQ(canvas.count<DrawLayer>(), 1u);
    // Into the layer at the camera's zoom, the world's corner one pixel in.
    const auto background = canvas.of<FillRect>().front();
    EXPECT_EQ(background.transform, (Transform2D{1.5, {1, 1}}));
    const Rect world{0, 0, match.field.world_w, match.field.world_h};
    EXPECT_EQ(background.rect, world);

    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_EQ(canvas.count<BeginLayer>(), 0u);
        EXPECT_EQ(pitch_drawings(), 0u);
        ASSERT_EQ(canvas.count<DrawLayer>(), 1u);
    }
    EXPECT_EQ(redraws(), 1);

    // Shown on whole pixels, and the rest of the world lines up with it.
    const auto shown = canvas.of<DrawLayer>().front();
    EXPECT_EQ(shown.top_left.x, std::round(shown.top_left.x));
    EXPECT_EQ(shown.top_left.y, std::round(shown.top_left.y));
    const auto spot = canvas.of<FillCircle>().front();
    EXPECT_EQ(spot.center, match.field.center()); // the centre spot is drawn every frame
    EXPECT_EQ(spot.transform.scale, 1.5);
    EXPECT_EQ(spot.transform.offset, shown.top_left + Vec2(1, 1));
}

TEST_F(PitchLayerTest, ZoomViewportFieldAndAntialiasingDrawItAgainOtherChangesDoNot) {
    struct Case {
        const char* change;
        std::function<void()> apply;
        int redraws; // more than before, once the zoom is at rest
    };
    const Case cases[] = {
        {"zoom",
         [this] {
             prefs.camera_base_zoom = 1.2;
             view.apply_preferences(prefs);
         },
         1},
        {"window size",
         [this] {
             canvas.set_viewport_size({1024, 600});
         },
         1},
        {"field",
         [this] {
             match.settings.field_mode = "large";
             match.setup_field();
         },
         1},
        {"antialiasing",
         [this] {
             prefs.enable_antialiasing = !prefs.enable_antialiasing;
             view.apply_preferences(prefs);
         },
         1},
        {"3D ball and volume",
         [this] {
             prefs.enable_3d_ball = !prefs.enable_3d_ball;
             prefs.sfx_volume = 0.3;
             view.apply_preferences(prefs);
         },
         0},
        {"kickoff countdown",
         [this] {
             // Following the player, the camera keeps the base zoom in play.
             prefs.camera_focus_mode = CAMERA_FOCUS_PLAYER;
             view.apply_preferences(prefs);
             match.start_match();
         },
         0},
    };
    for (const Case& c : cases) {
        frames_to_rest();
        const int before = redraws();
        c.apply();
        frames_to_rest();
        EXPECT_EQ(redraws(), before + c.redraws) << c.change;
        frame();
        EXPECT_EQ(redraws(), before + c.redraws) << c.change << ": only once";
        EXPECT_EQ(canvas.count<DrawLayer>(), 1u) << c.change;
        if (!match.flow.stopped)
            match.stop_match();
    }
}

TEST_F(PitchLayerTest, LayerContentFollowsTheLatestState) {
    frames_to_rest();
    prefs.enable_antialiasing = false;
    prefs.camera_base_zoom = 1.0;
    view.apply_preferences(prefs);
    for (int i = 0; i < PitchLayer::REST_FRAMES; ++i) {
        frame(); // the zoom jumped: straight onto the screen, with the new state
        EXPECT_EQ(canvas.count<BeginLayer>(), 0u);
        ASSERT_GT(pitch_drawings(), 0u);
        EXPECT_FALSE(canvas.of<DrawArc>().front().antialiased);
        EXPECT_EQ(canvas.of<DrawArc>().front().transform.scale, 1.0);
    }
    frame();
    ASSERT_EQ(canvas.count<BeginLayer>(), 1u);
    EXPECT_FALSE(canvas.of<DrawArc>().front().antialiased);
    EXPECT_EQ(canvas.of<FillRect>().front().transform, (Transform2D{1.0, {1, 1}}));
}

TEST_F(PitchLayerTest, WithoutLayersThePitchIsDrawnStraightEveryFrame) {
    canvas.set_layers_available(false);
    for (int i = 0; i < 2 * PitchLayer::REST_FRAMES; ++i) {
        frame();
        EXPECT_EQ(canvas.count<DrawLayer>(), 0u);
        EXPECT_EQ(pitch_drawings(), 5u); // the centre circle and the nets' corners
        EXPECT_EQ(canvas.of<FillRect>().front().transform, view.camera().world_transform());
    }
    EXPECT_EQ(redraws(), 0);
}

} // namespace
} // namespace kw
