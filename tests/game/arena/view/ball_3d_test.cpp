#include "game/arena/view/ball_3d.h"

#include "engine/render/recording_canvas.h"
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kw {
namespace {

void expect_near(Vec3 a, Vec3 b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Ball3D::Frame rolling(Vec2 pos, Vec2 vel) {
    return {true, false, false, pos, vel};
}

TEST(Ball3DTest, VisibleOnlyWhenOnDuringPlayWithoutCountdown) {
    const struct {
        bool enabled, countdown, stopped, visible;
    } cases[] = {
        {true, false, false, true}, {true, true, false, false},   {true, false, true, false},
        {true, true, true, false},  {false, false, false, false},
    };
    for (const auto& c : cases) {
        Ball3D ball;
        ball.refresh_visibility(c.enabled, c.countdown, c.stopped);
        EXPECT_EQ(ball.is_visible(), c.visible) << c.enabled << c.countdown << c.stopped;
    }
}

TEST(Ball3DTest, CentresTheContainerOnTheBallAndTurnsAboutTheRollingAxis) {
    Ball3D ball;
    ball.update(0.1, rolling({500, 300}, {100, 0}));
    const Rect r = ball.container_rect();
    EXPECT_EQ(r.center(), Vec2(500, 300));

    // 100 px/s: 100 / 8 * 0.55 rad/s, about (0, 0, 1) for travel along +x.
    const double angle = 100.0 / 8.0 * 0.55 * 0.1;
    expect_near(ball.orientation().apply({1, 0, 0}), {std::cos(angle), std::sin(angle), 0});
    // The face towards the sprite's viewer (-y) moves along the travel: it reads as rolling.
    EXPECT_GT(ball.orientation().apply({0, -1, 0}).x, 0.0);
}

TEST(Ball3DTest, TurnsAccumulateInTheParentFrame) {
    Ball3D ball;
    ball.update(1.0,
                rolling({}, {0, 8.0 / 0.55 * (std::numbers::pi / 2)})); // a quarter turn about -x
    ball.update(1.0, rolling({}, {8.0 / 0.55 * (std::numbers::pi / 2), 0})); // then one about +z
    // Parent frame: z-turn after the x-turn. (0,0,1) -x-> (0,1,0) -z-> (-1,0,0).
    expect_near(ball.orientation().apply({0, 0, 1}), {-1, 0, 0}, 1e-9);
    // The own-frame composition would leave it on the y axis instead.
}

TEST(Ball3DTest, PausedItFollowsTheBallWithoutTurning) {
    Ball3D ball;
    Ball3D::Frame paused = rolling({420, 310}, {250, -40});
    paused.match_paused = true;
    for (int i = 0; i < 30; ++i)
        ball.update(1.0 / 60.0, paused);
    EXPECT_TRUE(ball.orientation().is_identity());
    EXPECT_EQ(ball.container_rect().center(), Vec2(420, 310));

    paused.match_paused = false;
    ball.update(1.0 / 60.0, paused);
    EXPECT_FALSE(ball.orientation().is_identity()) << "play resumed";
}

TEST(Ball3DTest, DoesNothingWhileStoppedCountingDownDisabledOrAtRest) {
    Ball3D ball;
    const Vec2 vel{200, 50};
    ball.update(0.5, {true, true, false, {400, 400}, vel});
    ball.update(0.5, {true, false, true, {400, 400}, vel});
    ball.update(0.5, {false, false, false, {400, 400}, vel});
    EXPECT_TRUE(ball.orientation().is_identity());
    EXPECT_EQ(ball.container_rect().position(), Vec2());

    ball.update(0.5, rolling({400, 400}, {0.0005, 0}));
    EXPECT_TRUE(ball.orientation().is_identity());
    EXPECT_EQ(ball.container_rect().center(), Vec2(400, 400));
}

TEST(Ball3DTest, OrientationIsNeverReset) {
    Ball3D ball;
    ball.refresh_visibility(true, false, false);
    ball.update(0.2, rolling({600, 400}, {300, -120}));
    const Vec3 turned = ball.orientation().apply({0, 0, 1});

    // A goal (countdown) and a new match (stop, start) leave the orientation as it was.
    ball.refresh_visibility(true, true, false);
    ball.update(0.2, {true, false, false, {670, 450}, {}});
    ball.refresh_visibility(true, false, true);
    ball.refresh_visibility(true, false, false);
    expect_near(ball.orientation().apply({0, 0, 1}), turned);

    // Play goes on from there: the same turn again doubles it.
    ball.update(0.2, rolling({670, 450}, {300, -120}));
    Orientation3D twice;
    const Vec3 axis = Vec3{120, 0, 300}.normalized();
    const double angle = Vec2(300, -120).length() / 8.0 * 0.55 * 0.2;
    twice.rotate_in_parent(axis, angle);
    twice.rotate_in_parent(axis, angle);
    expect_near(ball.orientation().apply({0, 0, 1}), twice.apply({0, 0, 1}), 1e-9);
}

TEST(Ball3DTest, ThousandsOfSmallTurnsStayARotation) {
    Ball3D ball;
    for (int i = 0; i < 20000; ++i)
        ball.update(1.0 / 60.0, rolling({}, {320, 170}));
    const Vec3 v = ball.orientation().apply(Vec3{0.3, -0.4, 0.5});
    const Vec3 original{0.3, -0.4, 0.5};
    EXPECT_NEAR(v.length(), original.length(), 1e-9);
}

uint8_t alpha(uint32_t px) {
    return px & 0xff;
}

// Counts what the ball renders and uploads.
class UploadCounter : public TextureLoader {
  public:
    std::shared_ptr<Texture> load(const std::string&) override { return nullptr; }
    std::shared_ptr<Texture> create_streaming(int w, int h) override {
        return std::make_shared<SizeOnlyTexture>(w, h);
    }
    void update_pixels(Texture&, const uint32_t*) override { ++uploads; }
    int uploads = 0;
};

TEST(Ball3DTest, RendersAgainOnlyOnceItHasTurnedVisibly) {
    Ball3D ball;
    ball.refresh_visibility(true, false, false);
    RecordingCanvas canvas;
    UploadCounter textures;
    const auto frame = [&](Vec2 vel) {
        ball.update(1.0 / 60.0, rolling({100, 100}, vel));
        ball.draw(canvas, textures);
    };
    frame({});
    EXPECT_EQ(textures.uploads, 1); // the first picture
    for (int i = 0; i < 10; ++i)
        frame({});
    EXPECT_EQ(textures.uploads, 1) << "at rest";
    EXPECT_EQ(canvas.count<recorded::DrawTexture>(), 11u) << "shown every frame";

    // Rolling slowly, a little over a third of a visible turn a frame: a new picture every
    // third frame.
    const double visible_turn = 0.25 / Ball3D::sphere_radius_px();
    const double speed = 1.05 * visible_turn / 3 * 60 / Ball3D::BALL_ROTATION_SCALE * BALL_RADIUS;
    for (int i = 0; i < 60; ++i)
        frame({speed, 0});
    EXPECT_NEAR(textures.uploads, 1 + 20, 1);
    // Fast, every frame.
    for (int i = 0; i < 10; ++i)
        frame({400, 0});
    EXPECT_NEAR(textures.uploads, 1 + 20 + 10, 1);
}

TEST(BallSpriteTest, DrawsAnOpaqueLitDiscAndTurnsItsPattern) {
    BallSpriteImage image;
    Orientation3D upright;
    render_ball_sprite(upright, 64, 23.0, image);
    ASSERT_EQ(image.pixels.size(), 64u * 64u);
    EXPECT_EQ(alpha(image.pixels[0]), 0);              // corner: nothing
    EXPECT_EQ(alpha(image.pixels[32 * 64 + 32]), 255); // centre: the sphere
    // Shadow: soft and partly transparent down and to the right, outside the sphere.
    const uint32_t shadow = image.pixels[(32 + 26) * 64 + 32 + 8];
    EXPECT_GT(alpha(shadow), 0);
    EXPECT_LT(alpha(shadow), 128);

    // The rim is one soft pixel: a radius of 22.7 covers the pixel at 22.5 by 70 %.
    BallSpriteImage soft;
    render_ball_sprite(upright, 64, 22.7, soft);
    EXPECT_NEAR(alpha(soft.pixels[32 * 64 + 9]), 0.7 * 255, 2.0);
    EXPECT_EQ(alpha(soft.pixels[32 * 64 + 8]), 0);

    // The face towards the viewer is a dark patch upright, yellow after an eighth turn.
    const uint32_t patch = image.pixels[32 * 64 + 32];
    Orientation3D turned;
    turned.rotate_in_parent({0, 0, 1}, std::numbers::pi / 4);
    render_ball_sprite(turned, 64, 23.0, image);
    const uint32_t yellow = image.pixels[32 * 64 + 32];
    EXPECT_LT(patch >> 24, 0x40u);
    EXPECT_GT(yellow >> 24, 0xa0u);
}

} // namespace
} // namespace kw
