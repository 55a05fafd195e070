// Renders arena scenes through the real SDL canvas (offscreen driver) and checks what landed
// on the screen. With KW_PICTURES_DIR set the pictures are written there (docs/ keeps them);
// otherwise into the test's temporary directory.

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/sdl_app.h"
#include "game/arena/match/match.h"
#include "game/arena/match/render_positions.h"
#include "game/arena/view/arena_view.h"
#include "tests/game/arena/view/view_test_support.h"
#include "tests/game/picture_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace kw {
namespace {

using picture_test::load_picture;
using picture_test::picture_path;
using picture_test::pixel;
using picture_test::Rgb;
using view_test::source_path;

// One frame of a scripted match: called before the match steps.
using Script = std::function<void(Match&, LocalInput&, int frame)>;

// Steps the match as a host does, runs the view and draws it.
class PictureScene : public Node {
  public:
    PictureScene(Match& match, ArenaView& view, Script script)
        : _match(match), _view(view), _script(std::move(script)) {}

    void step(double dt, Vec2 viewport) {
        if (_script)
            _script(_match, _input, _frame++);
        _match.update(dt, _input);
        const RecordRenderPositions positions(_match.players, _match.ball.pos, _match.ball.vel);
        _view.update(dt, _match, positions, viewport);
    }

    void update(double dt) override { step(dt, tree()->platform().window_size()); }

    void draw(Canvas& canvas) override {
        const RecordRenderPositions positions(_match.players, _match.ball.pos, _match.ball.vel);
        _view.draw(canvas, _match, positions, _input.direction, &tree()->platform().textures());
    }

  private:
    Match& _match;
    ArenaView& _view;
    Script _script;
    LocalInput _input;
    int _frame = 0;
};

class ArenaPicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        app = SdlApp::create("arena pictures");
        if (!app)
            GTEST_SKIP() << "no SDL video";
        app->background = Color::black();
    }

    // A hosted match on `field_mode` with the local player "me" and `others` more players,
    // half of them at home.
    void set_up_match(const char* field_mode, int others) {
        match.identity = {"me", true, "Mika", "10"};
        match.load_teams_data(source_path("data/teams.json"));
        match.settings.field_mode = field_mode;
        match.setup_field();
        match.reset_ball_and_realign();
        static const char* const names[] = {"Ayla", "Bruno", "Chen", "Dara", "Emre", "Fenna"};
        static const char* const labels[] = {"7", "9", "4", "", "11", "3"};
        match.add_player("me");
        match.host_apply_team_assign("me", HOME_TEAM_ID);
        for (int i = 0; i < others; ++i) {
            const std::string id = std::string("p").append(std::to_string(i));
            match.add_player(id);
            match.host_apply_team_assign(id, i % 2 ? HOME_TEAM_ID : AWAY_TEAM_ID);
            match.players.find(id)->name = names[i];
            match.players.find(id)->label = labels[i];
        }
        match.players.find("me")->name = "Mika";
        match.players.find("me")->label = "10";
    }

    // Runs the scene for `frames` frames outside SDL, then `app_frames` through the app, and
    // loads the saved picture.
    SDL_Surface* shoot(const std::string& name, ArenaView& view, Script script, int frames,
                       int app_frames = 2) {
        auto scene = std::make_unique<PictureScene>(match, view, std::move(script));
        for (int i = 0; i < frames; ++i)
            scene->step(FRAME_DT, app->window_size());
        SceneTree tree(*app);
        RunOptions opts;
        opts.max_frames = app_frames;
        opts.timing = FrameTiming::AsFastAsPossible;
        opts.screenshot_path = picture_path(name);
        EXPECT_EQ(app->run(tree, std::move(scene), opts), 0);
        shots.push_back(load_picture(opts.screenshot_path));
        return shots.back().get();
    }

    static bool is_grass(Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; }
    static bool is_ball_yellow(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 110; }

    ArenaView make_view(ArenaPreferences prefs = {}) {
        ArenaView view(ArenaAssets::load(app->textures(), KW_SOURCE_DIR), [] { return 0.3; });
        view.apply_preferences(prefs);
        ArenaView::set_main_view_multisample(*app, prefs.enable_antialiasing);
        return view;
    }

    std::unique_ptr<SdlApp> app;
    Match match;
    std::vector<picture_test::Picture> shots;
};

TEST_F(ArenaPicturesTest, StoppedMiniFieldShowsTheBallOnTheCentreSpot) {
    set_up_match("mini", 3);
    ArenaView view = make_view();
    SDL_Surface* shot = shoot("arena-stopped-mini.png", view, {}, 1);
    ASSERT_NE(shot, nullptr);
    const Vec2 centre = app->window_size() * 0.5;
    EXPECT_TRUE(is_ball_yellow(pixel(shot, centre)));
    // Between the ball and the centre circle: grass; the circle line itself is light.
    EXPECT_TRUE(is_grass(pixel(shot, centre + Vec2(45, 0))));
    const Rgb line = pixel(shot, centre + Vec2(60 * 1.5, 0));
    EXPECT_GT(line.r + line.g + line.b, 500);
    // No player: the home column's slot stays grass.
    const Vec2 home_slot = view.camera().world_transform().apply(match.players.find("me")->pos);
    EXPECT_TRUE(is_grass(pixel(shot, home_slot)));
}

TEST_F(ArenaPicturesTest, ThePitchShownFromItsLayerLooksAsDrawnStraight) {
    set_up_match("large", 5);
    ArenaView view = make_view();
    SDL_Surface* straight = shoot("pitch-straight.png", view, {}, 0, 1);
    ASSERT_EQ(view.pitch_layer().redraw_count(), 0);
    SDL_Surface* layered = shoot("pitch-layered.png", view, {}, 0, PitchLayer::REST_FRAMES + 2);
    ASSERT_EQ(view.pitch_layer().redraw_count(), 1);
    ASSERT_TRUE(straight && layered);
    // Pixel for pixel: the layer is drawn on the same whole-pixel grid it is shown on.
    int differing = 0;
    for (int y = 0; y < straight->h; ++y) {
        for (int x = 0; x < straight->w; ++x) {
            const Rgb a = pixel(straight, {double(x), double(y)});
            const Rgb b = pixel(layered, {double(x), double(y)});
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(ArenaPicturesTest, StoppedLargeFieldAtTheWidestZoom) {
    set_up_match("large", 5);
    ArenaPreferences prefs;
    prefs.camera_base_zoom = 1.0;
    ArenaView view = make_view(prefs);
    SDL_Surface* shot = shoot("arena-stopped-large.png", view, {}, 1);
    ASSERT_NE(shot, nullptr);
    const Transform2D& t = view.camera().world_transform();
    EXPECT_TRUE(is_ball_yellow(pixel(shot, t.apply(match.field.center()))));
    // The left post: black ring around a white cap.
    const Rgb cap = pixel(shot, t.apply({match.field.left, match.field.goalTopY}));
    EXPECT_GT(cap.r + cap.g + cap.b, 600);
}

// A little attack: the local player dribbles at the right goal and kicks now and then, two
// team-mates run into space on the wings, the away side falls back between ball and goal.
void lively_play(Match& m, LocalInput& input, int frame) {
    const Vec2 goal{m.field.right, m.field.centerY};
    const Vec2 ball = m.ball.pos;
    const Vec2 wing_offsets[] = {{110, -120}, {70, 125}};
    const double back_offsets[] = {-70, 0, 70};
    int home = 0, away = 0;
    for (auto& [id, record] : m.players) {
        if (is_spectator(record))
            continue;
        Vec2 target;
        if (id == "me") {
            target = ball - (goal - ball).normalized() * 10.0;
        } else if (record.team == HOME_TEAM_ID) {
            target = ball + wing_offsets[home++ % 2];
        } else {
            target = goal + (ball - goal) * 0.45 + Vec2(0, back_offsets[away++ % 3]);
        }
        const Vec2 to = target - record.pos;
        const Vec2 dir = to.normalized() * std::min(1.0, to.length() / 30.0);
        if (id == "me") {
            input.direction = dir.normalized();
            input.kick_pressed = frame % 70 > 58;
            if (frame % 70 == 59)
                input.kick_seq = (input.kick_seq + 1) % 256;
        } else {
            m.apply_player_input(id, dir);
        }
    }
}

TEST_F(ArenaPicturesTest, RunningMatchWithNamesAndLabels) {
    set_up_match("small", 5);
    match.start_match();
    ArenaView view = make_view();
    // Past the kickoff countdown and some play.
    SDL_Surface* shot = shoot("arena-match.png", view, lively_play, 60 * 5 + 200);
    ASSERT_NE(shot, nullptr);
    ASSERT_FALSE(match.flow.countdown_active);
    const Transform2D& t = view.camera().world_transform();
    for (const auto& [id, record] : match.players) {
        const Vec2 at = t.apply(record.pos);
        if (at.x < 0 || at.y < 0 || at.x >= 1280 || at.y >= 720)
            continue;
        EXPECT_FALSE(is_grass(pixel(shot, at))) << id << " is drawn";
    }
}

TEST_F(ArenaPicturesTest, KickoffCountdownShowsTheNumber) {
    set_up_match("mini", 3);
    match.start_match();
    ArenaView view = make_view();
    SDL_Surface* shot = shoot("arena-countdown.png", view, {}, 60 * 2 + 10);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(match.countdown_number(), 3);
    // No ball at the centre spot; the digit's light strokes stand there instead.
    const Vec2 centre = view.camera().world_transform().apply(match.field.center());
    int light = 0;
    for (int dx = -20; dx <= 20; ++dx) {
        const Rgb c = pixel(shot, centre + Vec2(dx, 0));
        EXPECT_FALSE(is_ball_yellow(c));
        light += c.r + c.g + c.b > 600;
    }
    EXPECT_GT(light, 3);
}

TEST_F(ArenaPicturesTest, ThreeDimensionalBallRollsOnThePitch) {
    set_up_match("mini", 3);
    match.start_match();
    ArenaPreferences prefs;
    prefs.enable_3d_ball = true;
    prefs.camera_base_zoom = 2.0;
    prefs.camera_focus_mode = CAMERA_FOCUS_BALL;
    ArenaView view = make_view(prefs);
    const Script script = [&view](Match& m, LocalInput& input, int frame) {
        lively_play(m, input, frame);
        view.refresh_ball_viewport_visibility(m);
    };
    SDL_Surface* shot = shoot("arena-3d-ball.png", view, script, 60 * 5 + 150);
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(view.ball_3d().is_visible());
    EXPECT_FALSE(view.ball_3d().orientation().is_identity());
    const Vec2 ball =
        view.camera().world_transform().apply(view.ball_3d().container_rect().center());
    EXPECT_FALSE(is_grass(pixel(shot, ball)));
}

} // namespace
} // namespace kw
