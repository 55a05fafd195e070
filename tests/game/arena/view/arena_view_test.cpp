/*
 * Runs a whole arena view against a real match and reads the outcome from a recording canvas and a
 * recording texture loader, so no window or graphics card is involved. Preferences and match state
 * go in, a frame steps the match and redraws, and the recorded commands tell which ball was drawn,
 * where and at what zoom. The visibility of the 3D ball is not part of a frame: the tests refresh
 * it themselves after each change of preference or match state.
 */
#include "game/arena/view/arena_view.h"

#include "engine/render/recording_canvas.h"
#include "engine/render/texture.h"
#include "game/arena/match/match.h"
#include "game/arena/match/render_positions.h"
#include "tests/game/arena/view/view_test_support.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using namespace recorded;

using view_test::SizeOnlyTexture;

// Keeps the last uploaded picture.
class UploadRecorder : public TextureLoader {
  public:
    std::shared_ptr<Texture> load(const std::string&) override { return nullptr; }
    std::shared_ptr<Texture> create_streaming(int w, int h) override {
        ++created;
        return std::make_shared<SizeOnlyTexture>(w, h);
    }
    void update_pixels(Texture& t, const uint32_t* rgba) override {
        ++uploads;
        // Copies one 32-bit value per pixel, so a later picture can be compared with this one
        // whatever becomes of the caller's buffer.
        last.assign(rgba, rgba + t.width() * t.height());
    }
    int created = 0;
    int uploads = 0;
    std::vector<uint32_t> last;
};

class ArenaViewTest : public ::testing::Test {
  protected:
    // Leaves the match stopped with one player in the home team; a test that needs play starts it
    // itself.
    ArenaViewTest() {
        match.identity = {"me", true, "Me", ""};
        match.setup_field();
        match.reset_ball_and_realign();
        match.add_player("me");
        match.host_apply_team_assign("me", HOME_TEAM_ID);
    }

    // One frame as the arena runs it: match step, view update, redraw.
    void frame() {
        // The positions are taken after the match step, so the view and the drawing both see the
        // new state. Clearing the canvas just before drawing makes every count cover a single
        // frame.
        match.update(1.0 / 60.0, {});
        const RecordRenderPositions positions(match.players, match.ball.pos, match.ball.vel);
        view.update(1.0 / 60.0, match, positions, {1280, 720});
        canvas.clear();
        view.draw(canvas, match, positions, {}, &textures);
    }
    // Tells the flat ball from other circles, such as the centre spot, by its exact radius.
    size_t two_d_balls() const {
        size_t n = 0;
        for (const auto& c : canvas.of<FillCircle>())
            n += c.radius == BALL_RADIUS;
        return n;
    }

    Match match;
    ArenaView view{ArenaAssets{}, [] { return 0.0; }};
    RecordingCanvas canvas;
    UploadRecorder textures;
};

TEST_F(ArenaViewTest, PreferencesReachCameraDrawingAndSound) {
    ArenaPreferences prefs;
    prefs.camera_base_zoom = 1.2;
    prefs.camera_focus_mode = CAMERA_FOCUS_BALL;
    prefs.enable_antialiasing = false;
    prefs.enable_camera_shake = false;
    prefs.sfx_volume = 0.5;
    view.set_sound(std::make_unique<ArenaSound>());
    view.apply_preferences(prefs);
    EXPECT_DOUBLE_EQ(view.camera().camera_base_zoom(), 1.2);
    EXPECT_EQ(view.camera().focus_mode(), CAMERA_FOCUS_BALL);
    view.camera().trigger_camera_shake();
    EXPECT_DOUBLE_EQ(view.camera().shake_time(), 0.0);

    frame();
    // The match is stopped, so the camera shows the base zoom at once and no glide has to be
    // waited for.
    EXPECT_DOUBLE_EQ(canvas.of<FillCircle>().front().transform.scale, 1.2);
    for (const auto& c : canvas.of<FillCircle>())
        EXPECT_FALSE(c.antialiased);
    EXPECT_EQ(canvas.transform(), Transform2D{}) << "the HUD draws in screen space after it";

    // A cycled focus lasts until the preferences are applied again.
    view.camera().cycle_camera_focus(false);
    view.apply_preferences(prefs);
    EXPECT_EQ(view.camera().focus_mode(), CAMERA_FOCUS_BALL);
}

TEST_F(ArenaViewTest, ThreeDimensionalBallTakesTheFlatBallsPlaceDuringPlay) {
    ArenaPreferences prefs;
    prefs.enable_3d_ball = true;
    view.apply_preferences(prefs);
    view.refresh_ball_viewport_visibility(match);
    frame();
    EXPECT_EQ(two_d_balls(), 0u) << "stopped: no ball at all";
    EXPECT_EQ(canvas.count<DrawTexture>(), 0u);

    match.start_match();
    view.refresh_ball_viewport_visibility(match);
    frame();
    EXPECT_EQ(two_d_balls(), 0u) << "countdown: no ball at all";
    EXPECT_EQ(canvas.count<DrawTexture>(), 0u);

    // Ends the countdown by its flag instead of running it down. At 120 px/s the ball turns 120 /
    // 8 * 0.55 / 60 = 0.1375 rad a frame, enough to need a new picture each time.
    match.flow.countdown_active = false;
    match.ball.pos = {700, 470};
    match.ball.vel = {120, 0};
    view.refresh_ball_viewport_visibility(match);
    frame();
    EXPECT_EQ(two_d_balls(), 0u);
    const auto drawn = canvas.of<DrawTexture>();
    ASSERT_EQ(drawn.size(), 1u);
    // Compared with the ball's present position, not with (700, 470), because the match step in
    // the frame has already moved it.
    EXPECT_NEAR(drawn[0].dst.center().x, match.ball.pos.x, 1e-9);
    EXPECT_NEAR(drawn[0].dst.center().y, match.ball.pos.y, 1e-9);
    EXPECT_EQ(textures.created, 1);
    EXPECT_EQ(textures.uploads, 1);
    const std::vector<uint32_t> first = textures.last;

    // Rendered afresh while it turns visibly from frame to frame.
    frame();
    EXPECT_EQ(textures.created, 1);
    EXPECT_EQ(textures.uploads, 2);
    EXPECT_NE(textures.last, first);

    // At rest it keeps its picture: shown every frame, rendered no more.
    match.ball.vel = {};
    // Without speed there is no turn, so both frames show the texture uploaded before.
    frame();
    frame();
    EXPECT_EQ(textures.uploads, 2);
    EXPECT_EQ(canvas.count<DrawTexture>(), 1u);
    EXPECT_EQ(view.ball_3d().render_count(), 2);

    // Turned off during play: the flat ball is back at once.
    prefs.enable_3d_ball = false;
    view.apply_preferences(prefs);
    view.refresh_ball_viewport_visibility(match);
    frame();
    EXPECT_EQ(two_d_balls(), 1u);
    EXPECT_EQ(canvas.count<DrawTexture>(), 0u);
}

} // namespace
} // namespace kw
