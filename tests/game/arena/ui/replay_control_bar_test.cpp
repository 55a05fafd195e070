/*
 * Checks the replay controls in two layers. The first tests call two free functions, one that maps
 * a key event to an optional action and one that turns seconds into clock text. The others place a
 * ReplayControlBar in the UI fixture, give it one state and record what it asks for through its
 * two signals. State goes in through show_state(), while clicks, drags and keys come out as
 * actions or as times in seconds.
 */
#include "game/arena/ui/replay_control_bar.h"

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/theme.h"
#include "game/arena/ui/replay_seek_bar.h"
#include "tests/engine/ui/ui_fixture.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(ReplayKeys, EachShortcutAsksForItsAction) {
    // An empty action means that the event asks for nothing.
    struct Case {
        Key key;
        unsigned mods;
        bool echo;
        std::optional<ReplayAction> action;
    };
    // Shift turns a seek step into the long one in the same direction. Pause, slower, faster and
    // the camera have two keys each, and W stands for a key without an action.
    const Case cases[] = {
        {Key::Space, MOD_NONE, false, ReplayAction::TogglePause},
        {Key::K, MOD_NONE, false, ReplayAction::TogglePause},
        {Key::Space, MOD_NONE, true, std::nullopt}, // a held key does not flicker the pause
        {Key::Left, MOD_NONE, false, ReplayAction::Back},
        {Key::Left, MOD_NONE, true, ReplayAction::Back}, // held: keeps seeking
        {Key::Right, MOD_SHIFT, false, ReplayAction::ForwardLong},
        {Key::Left, MOD_SHIFT, false, ReplayAction::BackLong},
        {Key::Right, MOD_NONE, false, ReplayAction::Forward},
        {Key::Home, MOD_NONE, false, ReplayAction::ToStart},
        {Key::Down, MOD_NONE, false, ReplayAction::Slower},
        {Key::Minus, MOD_NONE, false, ReplayAction::Slower},
        {Key::Up, MOD_NONE, false, ReplayAction::Faster},
        {Key::Equals, MOD_NONE, false, ReplayAction::Faster},
        {Key::C, MOD_NONE, false, ReplayAction::CycleCamera},
        {Key::F3, MOD_NONE, false, ReplayAction::CycleCamera},
        {Key::F, MOD_NONE, false, ReplayAction::FollowNext},
        {Key::Escape, MOD_NONE, false, ReplayAction::Leave},
        {Key::W, MOD_NONE, false, std::nullopt},
    };
    for (const Case& c : cases) {
        InputEvent e = InputEvent::key_press(c.key, true, c.mods);
        e.echo = c.echo;
        EXPECT_EQ(replay_action_for_key(e), c.action) << static_cast<int>(c.key);
    }
    // Space has an action when pressed, so the empty result here comes from the release.
    EXPECT_EQ(replay_action_for_key(InputEvent::key_press(Key::Space, false)), std::nullopt)
        << "releases ask for nothing";
}

TEST(ReplayKeys, ClockTextIsMinutesAndSeconds) {
    // Seconds are cut, not rounded, so 59.9 stays 0:59. From an hour on there is a third part and
    // the minutes get two digits: 3725 is 3600 + 120 + 5, hence 1:02:05. Negative times show as
    // zero.
    const std::pair<double, const char*> cases[] = {{0.0, "0:00"},       {59.9, "0:59"},
                                                    {61.0, "1:01"},      {600.0, "10:00"},
                                                    {3725.0, "1:02:05"}, {-3.0, "0:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(replay_clock_text(seconds), text) << seconds;
}

class ReplayControlBarTest : public test::UiFixture {
  protected:
    ReplayControlBarTest() {
        bar = add<ReplayControlBar>();
        actions = bar->action_requested.connect([this](ReplayAction a) { asked.push_back(a); });
        seeks = bar->seek_requested.connect([this](double t) { seeked.push_back(t); });
        // The tests below depend on these numbers: 30 of 120 seconds puts the seek bar at 0.25,
        // and a click on its middle means second 60. The flag makes the pause button offer "Play".
        bar->show_state({30.0, 120.0, 0.5, true, 2, "Pia"});
        frame();
    }
    Button& button(const char* name) { return *bar->find_child_as<Button>(name); }

    ReplayControlBar* bar = nullptr;
    std::vector<ReplayAction> asked;
    std::vector<double> seeked;
    // Declared after the vectors that their lambdas append to, so they are destroyed before them.
    Connection actions, seeks;
};

TEST_F(ReplayControlBarTest, ShowsTheStateAlongTheBottom) {
    EXPECT_NEAR(bar->rect().bottom(),
                600.0 - Theme::get().spacing - ReplayControlBar::BOTTOM_CLEARANCE, 1e-9);
    EXPECT_EQ(bar->time_label().text(), "0:30 / 2:00");
    EXPECT_EQ(button("PauseButton").text(), "Play");
    EXPECT_EQ(bar->find_child_as<Label>("SpeedLabel")->text(), "0.5x");
    EXPECT_EQ(button("CameraButton").text(), "Camera: ball");
    EXPECT_EQ(button("FollowButton").text(), "Follow: Pia");
    EXPECT_DOUBLE_EQ(bar->seek_bar().fraction(), 0.25);
}

TEST_F(ReplayControlBarTest, ButtonsAndTheSeekBarAskAndKeysWork) {
    const std::pair<const char*, ReplayAction> buttons[] = {
        {"PauseButton", ReplayAction::TogglePause}, {"SlowerButton", ReplayAction::Slower},
        {"FasterButton", ReplayAction::Faster},     {"CameraButton", ReplayAction::CycleCamera},
        {"FollowButton", ReplayAction::FollowNext}, {"LeaveButton", ReplayAction::Leave},
    };
    for (const auto& [name, action] : buttons) {
        // Emptied before each click, so the comparison also fails if a button asks twice or for
        // something else as well.
        asked.clear();
        click(button(name).rect().center());
        EXPECT_EQ(asked, std::vector<ReplayAction>{action}) << name;
    }

    // The middle of the track is the middle of the replay; a drag follows the pointer.
    const Rect track = bar->seek_bar().rect();
    press(track.center());
    // The pointer ends 50 units beyond the track, and the request has to stop at the replay's
    // length instead of running past it.
    move_to({track.right() + 50.0, track.center().y});
    release({track.right() + 50.0, track.center().y});
    // Three pointer events make two requests, one for the press and one for the drag. Both
    // elements are read next, so the test stops here if one is missing.
    ASSERT_EQ(seeked.size(), 2u);
    EXPECT_NEAR(seeked[0], 60.0, 0.5);
    EXPECT_DOUBLE_EQ(seeked[1], 120.0) << "held to the end";

    asked.clear();
    // Without Shift this is the short step, the same action that replay_action_for_key() gives for
    // the key.
    const InputEvent e = key(Key::Right);
    EXPECT_TRUE(e.handled);
    EXPECT_EQ(asked, std::vector<ReplayAction>{ReplayAction::Forward});
}

} // namespace
} // namespace kw
