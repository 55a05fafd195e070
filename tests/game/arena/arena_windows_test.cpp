#include "engine/core/input_map.h"
#include "engine/ui/button.h"
#include "game/arena/bot/host_bots.h"
#include "game/arena/net/local_input.h"
#include "game/arena/ui/menu_buttons.h"
#include "game/arena/ui/preferences_window.h"
#include "game/arena/ui/team_window.h"
#include "game/arena/ui/touch_controls.h"
#include "game/arena/ui/window_host.h"
#include "tests/game/arena/arena_fixture.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

const std::string HOME(HOME_TEAM_ID);
const std::string AWAY(AWAY_TEAM_ID);

// The arena with its window host, driven frame by frame and by key presses.
struct WindowsFixture : ArenaFixture {
    explicit WindowsFixture(bool is_host, ArenaOptions options = {})
        : ArenaFixture(is_host, Json::object(), std::move(options)) {}

    WindowHost& host() { return *arena->window_host(); }
    void frames(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            tree.input_map().begin_frame();
            tree.frame(1.0 / 60.0);
        }
    }
    void key(Key k) {
        InputEvent down = InputEvent::key_press(k);
        tree.dispatch_input(down);
        InputEvent up = InputEvent::key_press(k, false);
        tree.dispatch_input(up);
    }
    void click(Vec2 p) {
        InputEvent down = InputEvent::mouse_button_at(p, MouseButton::Left, true);
        tree.dispatch_input(down);
        InputEvent up = InputEvent::mouse_button_at(p, MouseButton::Left, false);
        tree.dispatch_input(up);
    }
    // The host's start and stop, as the team window's start button asks for them.
    void start_match() {
        arena->on_start_stop_requested();
        frames(0.3);
    }
    void state_from_host(bool stopped) {
        data_from("hostpeer", {{"kind", "state"},
                               {"players",
                                {{{"id", "hostpeer"}, {"team", HOME}, {"name", "Hosty"}},
                                 {{"id", "me"}, {"team", AWAY}, {"name", "Me"}}}},
                               {"tick", 5},
                               {"match_stopped", stopped}});
    }
};

TEST(ArenaWindows, TheTeamWindowIsTheHomeScreenWhileTheMatchIsStopped) {
    WindowsFixture f(true);
    EXPECT_TRUE(f.host().is_window_open("TeamWindow")) << "opening at start";
    EXPECT_TRUE(f.host().is_transitioning());
    EXPECT_FALSE(f.arena->menu_buttons()->is_visible()) << "only while a match runs";
    f.frames(0.3);

    // Closed by a click beside it, it comes back.
    f.click({5, 700});
    f.frames(0.14);
    EXPECT_TRUE(f.host().is_window_open("TeamWindow"));
    EXPECT_TRUE(f.host().is_transitioning()) << "opening again";
    f.frames(0.3);

    // So does its own shortcut, and "menu_window" closes without opening the menu.
    for (Key k : {Key::F1, Key::Escape}) {
        f.key(k);
        EXPECT_TRUE(f.host().is_transitioning());
        f.frames(0.14);
        EXPECT_TRUE(f.host().is_window_open("TeamWindow")) << static_cast<int>(k);
        f.frames(0.3);
    }

    // A start closes every window and shows the menu buttons; a stop brings the team back.
    f.start_match();
    EXPECT_FALSE(f.host().is_visible());
    EXPECT_TRUE(f.arena->menu_buttons()->is_visible());
    f.key(Key::Escape); // nothing open: the menu
    f.frames(0.3);
    EXPECT_TRUE(f.host().is_window_open("MenuWindow"));
    f.key(Key::Escape);
    f.frames(0.3);
    EXPECT_FALSE(f.host().is_visible()) << "running: nothing comes back";
    f.arena->on_start_stop_requested();
    f.frames(0.3);
    EXPECT_TRUE(f.host().is_window_open("TeamWindow"));
    EXPECT_FALSE(f.arena->menu_buttons()->is_visible());
}

TEST(ArenaWindows, NoShortcutActsDuringAnAnimation) {
    WindowsFixture f(true);
    f.start_match();
    f.key(Key::F1); // the team window opens
    ASSERT_TRUE(f.host().is_transitioning());
    f.key(Key::F4); // pause: swallowed
    f.key(Key::F2); // chat: swallowed
    f.frames(0.3);
    EXPECT_FALSE(f.match().flow.paused);
    EXPECT_TRUE(f.host().is_window_open("TeamWindow"));

    f.key(Key::F4); // now it acts, through the team window's pause
    EXPECT_TRUE(f.match().flow.paused);
    EXPECT_EQ(f.host().team_window()->pause_button().text(), "Resume");
    f.key(Key::F4);
    EXPECT_FALSE(f.match().flow.paused);

    // Stopped, "pause_match" does nothing.
    f.arena->on_start_stop_requested();
    f.frames(0.5);
    f.key(Key::F4);
    EXPECT_FALSE(f.match().flow.paused);
}

TEST(ArenaWindows, TheLocalPlayerStandsStillWhileAWindowShows) {
    WindowsFixture f(true);
    f.arena->_on_message(read_relay_message({{"type", "peer-joined"}, {"peerId", "p1"}}));
    f.match().host_apply_team_assign("me", HOME);
    f.start_match();
    f.frames(5.0); // past the kickoff countdown
    f.key(Key::F1);
    f.frames(0.3);
    InputEvent hold = InputEvent::key_press(Key::Right);
    f.tree.dispatch_input(hold);
    f.frames(0.1);
    EXPECT_EQ(f.arena->input_sampler()->local_input, Vec2{}) << "the team window is shown";
    const double clock = f.match().flow.time;
    f.frames(0.2);
    EXPECT_GT(f.match().flow.time, clock) << "the match goes on";

    f.key(Key::F1);
    f.tree.dispatch_input(hold);
    f.frames(0.3);
    EXPECT_FALSE(f.host().is_visible());
    EXPECT_GT(f.arena->input_sampler()->local_input.x, 0.5);
}

// A client that joins a running match sees its team window opening at start while the first
// state says the match runs: the close falls into the opening and must still happen, or the
// player would stand behind the window for the whole match.
TEST(ArenaWindows, AClientJoiningARunningMatchIsNotLeftBehindItsTeamWindow) {
    WindowsFixture f(false);
    ASSERT_TRUE(f.host().is_transitioning());
    f.frames(0.05);
    f.state_from_host(false);
    EXPECT_FALSE(f.match().flow.stopped);
    f.frames(0.4);
    EXPECT_FALSE(f.host().is_visible());
    EXPECT_TRUE(f.arena->menu_buttons()->is_visible());

    // And a stop that comes during a player's opening still brings the team window back.
    f.key(Key::Escape);
    f.frames(0.05);
    ASSERT_TRUE(f.host().is_window_open("MenuWindow"));
    f.state_from_host(true);
    f.frames(0.5);
    EXPECT_TRUE(f.host().is_window_open("TeamWindow"));
    EXPECT_FALSE(f.host().is_transitioning());
}

TEST(ArenaWindows, AClientAsksForItsOwnSideOnlyWhileSelfAssignmentIsOn) {
    WindowsFixture f(false);
    f.state_from_host(true);
    f.frames(0.3);
    TeamWindow& team = *f.host().team_window();
    const size_t queued = f.state.outbox_size();
    team.team_assign_requested.emit("me", HOME);
    EXPECT_EQ(f.state.outbox_size(), queued) << "self-assignment is off";
    f.match().settings.self_assign = true;
    team.team_assign_requested.emit("hostpeer", AWAY);
    EXPECT_EQ(f.state.outbox_size(), queued) << "never for another player";
    team.team_assign_requested.emit("me", HOME);
    EXPECT_EQ(f.state.outbox_size(), queued + 1);
}

TEST(ArenaWindows, TheSetupWindowShowsTheArenasValuesAfterARefusedChange) {
    WindowsFixture f(true);
    f.frames(0.3);
    Button& setup = *f.host().team_window()->find_child_as<Button>("SetupButton");
    setup.press();
    f.frames(0.3);
    ASSERT_TRUE(f.host().is_window_open("SetupWindow"));
    Button& time = *f.host().find_child_as<Button>("TimeLimitButton");
    EXPECT_EQ(time.text(), "4 MIN");
    time.press(); // accepted while stopped
    EXPECT_DOUBLE_EQ(f.match().settings.time_limit, 360.0);
    EXPECT_EQ(time.text(), "6 MIN");
    Button& bots = *f.host().find_child_as<Button>("BotsButton");
    EXPECT_EQ(bots.text(), "0");
    bots.press(); // the room takes its bot at once, and the caption the arena's count
    EXPECT_TRUE(f.match().players.contains(std::string(HOST_BOT_ID_PREFIX) + "1"));
    EXPECT_EQ(bots.text(), "1");

    f.start_match();
    f.host().show_window("SetupWindow");
    f.frames(0.3);
    time.press(); // refused while running: the caption goes back to the arena's value
    EXPECT_DOUBLE_EQ(f.match().settings.time_limit, 360.0);
    EXPECT_EQ(time.text(), "6 MIN");
}

TEST(ArenaWindows, TheMenuWalksItsButtonsAndLeaves) {
    WindowsFixture f(true);
    f.start_match();
    f.key(Key::Escape);
    f.frames(0.3);
    ASSERT_TRUE(f.host().is_window_open("MenuWindow"));
    EXPECT_EQ(f.host().menu_index(), 0u);
    EXPECT_TRUE(f.tree.root().find_child_as<Button>("PreferencesButton")->has_focus());
    f.key(Key::Down);
    EXPECT_EQ(f.host().menu_index(), 1u);
    EXPECT_TRUE(f.tree.root().find_child_as<Button>("LeaveButton")->has_focus());
    f.key(Key::Up);
    f.key(Key::Up); // wraps
    EXPECT_EQ(f.host().menu_index(), 1u);
    InputEvent confirm = InputEvent::pad_button_event(0, PadButton::A, true);
    f.tree.dispatch_input(confirm);
    EXPECT_EQ(f.reasons, (std::vector<std::string>{""})) << "left at once";
    EXPECT_TRUE(f.host().is_transitioning()) << "while the menu closes";
}

// The preferences' control-positions button hands the screen to the touch controls' edit
// mode, shown although the match is stopped; leaving it brings the home screen back.
TEST(ArenaWindows, TheTouchControlsEditModeTakesTheScreenFromTheWindows) {
    ArenaOptions options;
    options.force_touch_controls = true;
    WindowsFixture f(true, options);
    TouchControls& touch = *f.arena->touch_controls();
    f.frames(0.3);
    EXPECT_FALSE(touch.is_visible()) << "stopped";
    f.host().show_window("PreferencesWindow");
    f.frames(0.3);
    f.host().preferences_window()->control_positions_requested.emit();
    EXPECT_FALSE(touch.is_in_edit_mode()) << "not before the windows have closed";
    f.frames(0.3);
    EXPECT_FALSE(f.host().is_visible());
    EXPECT_TRUE(touch.is_in_edit_mode());
    EXPECT_TRUE(touch.is_visible());

    touch.exit_edit_mode();
    EXPECT_FALSE(touch.is_visible());
    EXPECT_TRUE(f.host().is_window_open("TeamWindow"));
}

// A scripted run's window opens after the home screen, and again over the match once it has
// started and closed every window.
TEST(ArenaWindows, TheDebugWindowOpensAtStartAndAfterEveryMatchStart) {
    ArenaOptions options;
    options.open_window = "MenuWindow";
    WindowsFixture f(true, options);
    f.frames(0.4);
    EXPECT_TRUE(f.host().is_window_open("MenuWindow"));
    f.arena->on_start_stop_requested();
    f.frames(0.5);
    EXPECT_FALSE(f.match().flow.stopped);
    EXPECT_TRUE(f.host().is_window_open("MenuWindow"));
    EXPECT_FALSE(f.host().is_transitioning());
}

} // namespace
} // namespace kw
