// Pictures of the whole arena scene, world and HUD, through the real SDL canvas (offscreen
// driver): a running match with its score panel and info line, the goal and end messages, and
// the chat window. With KW_PICTURES_DIR set they are written there (docs/ keeps them);
// otherwise into the test's temporary directory.

#include "engine/core/scene_tree.h"
#include "engine/platform/sdl_app.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_list.h"
#include "game/arena/arena.h"
#include "game/arena/ui/chat_window.h"
#include "game/arena/ui/hud.h"
#include "game/arena/ui/score_panel.h"
#include "game/global/app_state.h"
#include "tests/game/arena/arena_fixture.h"
#include "tests/game/offline_app_state.h"
#include "tests/game/picture_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace kw {
namespace {

using picture_test::count_near;
using picture_test::load_picture;
using picture_test::picture_path;
using Surface = picture_test::Picture;

// Sets up a hosted arena with four players on a real SdlApp. The test plays the relay by emitting
// messages into the app state, changes the match directly, and runs frames so that the scene
// catches up. Checks on a picture count pixels near a colour within a rectangle, so they do not
// depend on exact glyph shapes.
class ArenaHudPicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL reads these when it starts, so they are set before the app is created. The final 0
        // keeps a value already in the environment, which lets a run choose another driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A fixed local time keeps the time of day from varying between runs.
        clock.set_local_time({2026, 12, 30, 20, 45, 0});
        app = SdlApp::create("arena hud pictures", clock);
        // The skip returns from SetUp with arena and tree still null; GoogleTest then does not run
        // the test body.
        if (!app)
            GTEST_SKIP() << "no SDL video";
        test::play_as_me(state, true, "Mika", "10");
        auto scene = test::make_arena(state);
        arena = scene.get();
        tree = std::make_unique<SceneTree>(*app);
        tree->set_scene(std::move(scene));
        arena->match().host_apply_team_assign("me", HOME_TEAM_ID);
        const char* const names[] = {"Ayla", "Bruno", "Chen"};
        for (int i = 0; i < 3; ++i) {
            const std::string id = "p" + std::to_string(i);
            // Each peer joins first and introduces itself after, as a real client would; the
            // labels come out as 7, 8 and 9.
            relay({{"type", "peer-joined"}, {"peerId", id}});
            data_from(id,
                      {{"kind", "hello"}, {"name", names[i]}, {"label", std::to_string(i + 7)}});
            // Odd indices go home: p1 joins "me" there while p0 and p2 play away, two on each
            // side.
            arena->match().host_apply_team_assign(id, i % 2 ? HOME_TEAM_ID : AWAY_TEAM_ID);
        }
    }

    void relay(Json message) { test::relay_to(state, std::move(message)); }
    void data_from(const std::string& sender, Json payload) {
        test::data_to(state, sender, std::move(payload));
    }

    // Runs n frames without waiting for real time. A failed assertion in here ends this helper,
    // not the test that called it.
    void frames(int n) {
        RunOptions opts;
        opts.max_frames = n;
        opts.timing = FrameTiming::AsFastAsPossible;
        ASSERT_EQ(app->run(*tree, nullptr, opts), 0);
    }

    // Starts the match and plays past the kickoff.
    void start_match() {
        arena->on_start_stop_requested();
        // The kickoff's length is turned into a number of frames, and 30 more carry the match
        // safely into play.
        frames(static_cast<int>(KICKOFF_DURATION * FRAME_RATE) + 30);
    }

    // A second at the real frame rate, so the info line shows it, and the last frame saved.
    Surface shoot(const std::string& name) {
        RunOptions opts;
        opts.max_frames = 70;
        opts.timing = FrameTiming::RealTime;
        opts.screenshot_path = picture_path(name);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Callers assert on the returned picture instead.
        EXPECT_EQ(app->run(*tree, nullptr, opts), 0);
        return load_picture(opts.screenshot_path);
    }

    // Asks the match's own teams, so the expected colours follow the loaded team data.
    Color primary(std::string_view team) const {
        return arena->match().teams.get_team_primary_color(team);
    }
    const Label& message() const { return arena->hud()->match_message(); }
    // The middle of the screen, where the match message stands.
    Rect message_band() const {
        // A window of 1000 x 600 gives {250, 260, 500, 80}: the middle half of the width, 40
        // pixels either side of the centre line.
        const Vec2 size = app->window_size();
        return {size.x * 0.25, size.y * 0.5 - 40, size.x * 0.5, 80};
    }

    // Members are destroyed in reverse order, so the tree and its arena go before the state and
    // the app they refer to, and the clock outlives the app.
    ManualClock clock;
    std::unique_ptr<SdlApp> app;
    test::OfflineAppState offline{"hud-pictures"};
    AppState& state = offline.app;
    std::unique_ptr<SceneTree> tree;
    Arena* arena = nullptr;
};

TEST_F(ArenaHudPicturesTest, ARunningMatchShowsScoreClockAndInfoLine) {
    start_match();
    arena->match().score = {2, 1};
    // The match keeps running while the picture is taken, so the timer is compared with
    // time_text() and not with a fixed string.
    arena->match().flow.time = 48.0;
    Surface shot = shoot("arena-hud-match.png");
    ASSERT_TRUE(shot);
    const ScorePanel& panel = arena->hud()->score_panel();
    EXPECT_EQ(panel.timer_label().text(), arena->match().time_text());
    EXPECT_EQ(panel.home_row().name_label().text(),
              arena->match().teams.get_team_short_name(HOME_TEAM_ID));
    const Rect home = panel.home_row().screen_rect();
    // More than half of the row's area must be near the team colour, which leaves room for the
    // text on it.
    EXPECT_GT(count_near(shot.get(), home, primary(HOME_TEAM_ID)), home.w * home.h / 2)
        << "the row in the home colour";
    // Only the ending is compared, since the measured frame rate in front of it varies.
    EXPECT_TRUE(arena->hud()->info_label().text().ends_with(" FPS   HOST (you)"));
}

TEST_F(ArenaHudPicturesTest, AGoalShowsTheMessageInTheScorersColour) {
    start_match();
    Match& match = arena->match();
    // Twenty units beyond the left edge at mid-height is inside the goal that the home team
    // defends, so the away team scores.
    match.ball.pos = {match.field.left - 20, match.field.center().y};
    // Lets the match notice the ball and raise the message before the text is checked.
    frames(2);
    ASSERT_EQ(message().text(), "GOAL");
    Surface shot = shoot("arena-hud-goal.png");
    ASSERT_TRUE(shot);
    EXPECT_GT(count_near(shot.get(), message_band(), primary(AWAY_TEAM_ID)), 500);
    EXPECT_EQ(arena->hud()->score_panel().away_row().score_label().text(), "1");
}

TEST_F(ArenaHudPicturesTest, TheEndOfTheMatchShowsTheResult) {
    start_match();
    // "me" plays for the home team, so 3 to 1 is a win from this player's side and the message
    // takes the home colour.
    arena->match().score = {3, 1};
    arena->match().end_match();
    ASSERT_EQ(message().text(), "VICTORY");
    Surface shot = shoot("arena-hud-end.png");
    ASSERT_TRUE(shot);
    EXPECT_GT(count_near(shot.get(), message_band(), primary(HOME_TEAM_ID)), 500);
}

TEST_F(ArenaHudPicturesTest, TheChatWindowShowsLinesNoticesAndAnswers) {
    start_match();
    // Two lines come from peers and four from the local player. Commands count too: each
    // submission adds one entry to the window, which gives the six lines expected below.
    data_from("p0", {{"kind", "chat"}, {"text", "Hi all, who plays in goal?"}});
    data_from("p1", {{"kind", "chat"}, {"text", "me, [keeper] mode on"}});
    arena->on_chat_message_submitted("/t take the left wing");
    arena->on_chat_message_submitted("/goal_limit 3");
    arena->on_chat_message_submitted("gl hf");
    relay({{"type", "peer-left"}, {"peerId", "p2"}});
    arena->on_chat_message_submitted("/label AB");
    // A named variable is needed because dispatch_input takes the event by reference.
    InputEvent t = InputEvent::key_press(Key::F2, true);
    tree->dispatch_input(t);
    ChatWindow* chat = arena->chat_window();
    // Both the pointer and the visibility are needed before the window's rectangle can be searched
    // in the picture.
    ASSERT_TRUE(chat && chat->is_visible());
    Surface shot = shoot("arena-chat.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(chat->entry_count(), 10u) << "three joins, six lines, a departure";
    EXPECT_TRUE(chat->lines_list().is_at_bottom());
    // Notices are thin text that covers few pixels, so the limits are low, and lower still for the
    // single departure than for the three joins.
    EXPECT_GT(count_near(shot.get(), chat->screen_rect(), JOIN_COLOR), 50);
    EXPECT_GT(count_near(shot.get(), chat->screen_rect(), LEAVE_COLOR), 20);
}

} // namespace
} // namespace kw
