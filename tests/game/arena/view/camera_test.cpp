/*
 * Drives the camera with hand-made scenes and checks where it aims, how far it zooms and how it
 * shakes. A first update, or a stopped match, puts the camera on its target at once, while later
 * updates in play glide there; that is why many tests use a fresh camera and a single update. The
 * aim is then kept within the world's edges, and the shake is added only in the transform. Shake
 * tests pass a constant in place of the random source to fix the direction.
 */
#include "game/arena/view/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kw {
namespace {

// The "mini" world: 1340 x 900, centre spot (670, 450).
constexpr Vec2 WORLD{1340.0, 900.0};
constexpr Vec2 CENTER{670.0, 450.0};
constexpr Vec2 VIEW{1280.0, 720.0};

// A scene in play unless the caller sets it to stopped afterwards.
CameraScene playing(Vec2 player, Vec2 ball, bool spectator = false) {
    return {CENTER, WORLD, false, player, spectator, ball};
}

struct ZoomCase {
    double base;
    double distance;
    double zoom;
};

TEST(CameraTest, BothModeZoomFollowsThePlayerBallDistance) {
    // The base gains 0.35 up to 150 px and loses 0.35 from 1000 px on, in a straight line between,
    // with 1.5 as the ceiling. Base 1.0 gives 1.35 at 150, 1.0 at the midpoint 575 and 0.65 at
    // 1000; base 2.0 at 1000 would be 1.65 and is cut to 1.5.
    const ZoomCase cases[] = {
        {1.5, 0.0, 1.5},     {1.5, 575.0, 1.5},  {1.5, 1000.0, 1.15}, {1.5, 1600.0, 1.15},
        {1.0, 0.0, 1.35},    {1.0, 150.0, 1.35}, {1.0, 575.0, 1.0},   {1.0, 1000.0, 0.65},
        {1.0, 1400.0, 0.65}, {2.0, 0.0, 1.5},    {2.0, 1000.0, 1.5},
    };
    for (const ZoomCase& c : cases) {
        // A new camera for each case, since a used one would only glide towards the expected zoom.
        Camera camera([] { return 0.0; });
        camera.set_base_zoom(c.base);
        // Straddling the centre, so the midpoint aims at the centre spot.
        const Vec2 half{c.distance * 0.5, 0.0};
        camera.update_camera(playing(CENTER - half, CENTER + half), VIEW, 1.0 / 60.0);
        EXPECT_NEAR(camera.camera_zoom(), c.zoom, 1e-9)
            << "base " << c.base << " at " << c.distance;
        EXPECT_NEAR(camera.camera_pos().x, CENTER.x, 1e-9);
    }
}

TEST(CameraTest, StoppedShowsTheCentreAtTheBaseZoomAtOnce) {
    Camera camera;
    camera.set_base_zoom(1.2);
    // Moves the camera off the centre and to zoom 1.5 first (1.2 + 0.35, capped), so the stop has
    // something to undo.
    camera.update_camera(playing({300, 300}, {320, 300}), VIEW, 1.0 / 60.0);
    CameraScene stopped = playing({300, 300}, {320, 300});
    stopped.match_stopped = true;
    camera.update_camera(stopped, VIEW, 1.0 / 60.0);
    EXPECT_EQ(camera.camera_pos(), CENTER);
    EXPECT_DOUBLE_EQ(camera.camera_zoom(), 1.2);
}

TEST(CameraTest, GlidesTowardsTheTargetAfterTheFirstUpdate) {
    Camera camera;
    camera.set_focus_mode(CAMERA_FOCUS_BALL);
    CameraScene stopped = playing({}, {});
    stopped.match_stopped = true;
    // Uses up the first update, which would jump to the ball instead of gliding.
    camera.update_camera(stopped, VIEW, 1.0 / 60.0);

    const Vec2 ball{800.0, 500.0};
    camera.update_camera(playing({600, 450}, ball), VIEW, 1.0 / 60.0);
    // The share of the way covered in one frame: about 0.08, so x moves 10.4 of its 130 px and y 4
    // of its 50.
    const double k = 1.0 - std::exp(-5.0 / 60.0);
    EXPECT_NEAR(camera.camera_pos().x, CENTER.x + (ball.x - CENTER.x) * k, 1e-9);
    EXPECT_NEAR(camera.camera_pos().y, CENTER.y + (ball.y - CENTER.y) * k, 1e-9);
}

TEST(CameraTest, FirstUpdateDuringPlaySnapsToTheTarget) {
    Camera camera;
    camera.set_focus_mode(CAMERA_FOCUS_PLAYER);
    // At zoom 1.5 the aim may lie within x 426.7 to 913.3 and y 240 to 660, so no edge shifts this
    // target.
    camera.update_camera(playing({700, 480}, {900, 480}), VIEW, 1.0 / 60.0);
    EXPECT_EQ(camera.camera_pos(), Vec2(700, 480));
    EXPECT_TRUE(camera.is_initialized());
}

TEST(CameraTest, KeepsTheViewInsideTheWorldAndCentresWhereTheViewIsWider) {
    Camera camera;
    camera.set_focus_mode(CAMERA_FOCUS_PLAYER);
    // Half view at zoom 1.5: 800 x 200 world pixels; 1340 - 800 < 800, so x is centred.
    const Vec2 wide{2400.0, 600.0};
    camera.update_camera(playing({100, 40}, {}), wide, 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(camera.camera_pos().x, WORLD.x / 2);
    EXPECT_DOUBLE_EQ(camera.camera_pos().y, 200.0);

    // Narrower than the world: clamped to the far edges, and the clamp is stored.
    for (int frame = 0; frame < 600; ++frame) {
        // Ten seconds of frames, after which the rest of the glide is far below the tolerance.
        camera.update_camera(playing({1330, 890}, {}), VIEW, 1.0 / 60.0);
    }
    // Half the view at zoom 1.5 is VIEW / 2 / 1.5 = VIEW / 3, about 426.7 x 240, which puts the
    // limit at (913.3, 660).
    const Vec2 half = VIEW / 3.0;
    const Vec2 clamped{WORLD.x - half.x, WORLD.y - half.y};
    EXPECT_NEAR(camera.camera_pos().x, clamped.x, 1e-9);
    EXPECT_NEAR(camera.camera_pos().y, clamped.y, 1e-9);
}

TEST(CameraTest, SpectatorsFollowTheBallInEveryMode) {
    const Vec2 ball{820.0, 430.0};
    for (int mode : {0, 1, 2, 7}) {
        Camera camera;
        camera.set_focus_mode(mode);
        camera.update_camera(playing({400, 600}, ball, true), VIEW, 1.0 / 60.0);
        EXPECT_EQ(camera.camera_pos(), ball) << "mode " << mode;
        EXPECT_DOUBLE_EQ(camera.camera_zoom(), 1.5);
    }
}

TEST(CameraTest, WithoutAnOwnRecordAimsAtTheCentre) {
    Camera camera;
    camera.set_base_zoom(1.0);
    CameraScene scene = playing({}, {900, 300});
    // With no player there is no distance either, so the zoom stays at the base and the ball is
    // ignored.
    scene.local_player.reset();
    camera.update_camera(scene, VIEW, 1.0 / 60.0);
    EXPECT_EQ(camera.camera_pos(), CENTER);
    EXPECT_DOUBLE_EQ(camera.camera_zoom(), 1.0);
}

TEST(CameraTest, OtherModeValuesBehaveAsBoth) {
    Camera camera;
    camera.set_focus_mode(-3);
    // The midpoint of 600 and 740 is 670, the centre spot; aiming at either one alone would miss
    // it.
    camera.update_camera(playing({600, 450}, {740, 450}), VIEW, 1.0 / 60.0);
    EXPECT_EQ(camera.camera_pos(), CENTER);
    EXPECT_DOUBLE_EQ(camera.camera_zoom(), 1.5);
}

TEST(CameraTest, CyclesTheFocusButNotForASpectator) {
    Camera camera;
    const int expected[] = {CAMERA_FOCUS_PLAYER, CAMERA_FOCUS_BALL, CAMERA_FOCUS_BOTH};
    for (int mode : expected) {
        camera.cycle_camera_focus(false);
        EXPECT_EQ(camera.focus_mode(), mode);
    }
    camera.cycle_camera_focus(true);
    EXPECT_EQ(camera.focus_mode(), CAMERA_FOCUS_BOTH);
    // A value outside the modes cycles back into them.
    camera.set_focus_mode(-1);
    camera.cycle_camera_focus(false);
    EXPECT_EQ(camera.focus_mode(), CAMERA_FOCUS_BOTH);
}

TEST(CameraTest, TransformPlacesTheCameraAtTheViewCentreMovedByTheShake) {
    Camera camera([] { return 0.25; }); // straight down the screen
    CameraScene stopped = playing({}, {});
    stopped.match_stopped = true;
    camera.update_camera(stopped, VIEW, 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(camera.world_transform().scale, 1.5);
    EXPECT_EQ(camera.world_transform().apply(CENTER), VIEW * 0.5);

    camera.trigger_camera_shake();
    camera.update_camera(stopped, VIEW, 1.0 / 60.0);
    const Vec2 screen = camera.world_transform().apply(CENTER);
    EXPECT_NEAR(screen.x, VIEW.x / 2, 1e-9);
    // The camera moves 12 world pixels down, so the world moves up the screen by 12 * 1.5 = 18,
    // from 360 to 342.
    EXPECT_NEAR(screen.y, VIEW.y / 2 - 12.0 * 1.5, 1e-9);
}

TEST(CameraTest, ShakeFadesOverASecondAndRestartsAtFullStrength) {
    Camera camera([] { return 0.0; });
    EXPECT_EQ(camera.compute_shake_offset(), Vec2());
    camera.trigger_camera_shake();
    EXPECT_NEAR(camera.compute_shake_offset().x, 12.0, 1e-9);
    camera.update_camera_shake(0.5);
    // Half a second leaves 0.5^2.5 of the strength, about 2.12 px.
    EXPECT_NEAR(camera.compute_shake_offset().x, 12.0 * std::pow(0.5, 2.5), 1e-9);
    camera.trigger_camera_shake();
    EXPECT_NEAR(camera.compute_shake_offset().x, 12.0, 1e-9);
    // Together 1.4 s, past the end of the shake: the time must stop at 0 and not go negative.
    camera.update_camera_shake(0.7);
    camera.update_camera_shake(0.7);
    EXPECT_DOUBLE_EQ(camera.shake_time(), 0.0);
    EXPECT_EQ(camera.compute_shake_offset(), Vec2());
}

TEST(CameraTest, ShakePreferenceOffStartsNoShakeButLetsARunningOneEnd) {
    Camera camera([] { return 0.5; });
    camera.trigger_camera_shake();
    camera.set_shake_enabled(false);
    // The constant 0.5 turns the shake to the left, so its length is checked rather than x.
    EXPECT_GT(camera.compute_shake_offset().length(), 11.9);
    camera.update_camera_shake(1.0);
    camera.trigger_camera_shake();
    EXPECT_EQ(camera.compute_shake_offset(), Vec2());
}

} // namespace
} // namespace kw
