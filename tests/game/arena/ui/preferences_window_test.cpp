/*
 * Drives a PreferencesWindow through its buttons and keys and compares what it shows with what it
 * stores. The fixture gives the window a load and a save callback over a SettingsStore in a
 * temporary directory. The save callback also copies each batch, so a test can check both the
 * batch and the file. Stored entries pass through the load callback into captions, and a press
 * comes back through the save callback, with settings_changed counted beside it. A test has to
 * call open() before it uses button() or value_text(), since both go through the window pointer.
 */
#include "game/arena/ui/preferences_window.h"

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/global/input_bindings.h"
#include "tests/engine/ui/ui_fixture.h"

#include <filesystem>
#include <unistd.h>

namespace kw::test {
namespace {

// The key order expected in a saved batch. Whole vectors are compared, so a key added, dropped or
// moved in the window needs the same change here.
const std::vector<std::string> SAVE_ORDER{
    "camera_base_zoom", "camera_focus_mode", "enable_3d_ball",      "enable_antialiasing",
    "sfx_volume",       "joystick_mode",     "camera_shake_enabled"};

// A preferences window over a real settings file of its own; every write is recorded.
class PreferencesWindowTest : public UiFixture {
  protected:
    // The process id in the directory name keeps test programs that run at the same time out of
    // each other's settings.
    PreferencesWindowTest()
        : dir(std::filesystem::temp_directory_path() /
              ("kw-prefs-window-test-" + std::to_string(getpid()))),
          store(dir / "settings.cfg") {
        // Files left under the same name by an earlier run would otherwise supply values to tests
        // that expect the defaults.
        std::filesystem::remove_all(dir);
        add_game_actions(tree.input_map());
    }
    ~PreferencesWindowTest() override { std::filesystem::remove_all(dir); }

    // Entries are saved before the window is built, because the window loads them as it opens.
    // They go straight to the store and so do not count in writes. A second call only replaces the
    // pointer: the caller has to free the earlier window first, as the loop over the load cases
    // does.
    PreferencesWindow& open(std::initializer_list<SettingEntry> stored = {}) {
        if (stored.size() > 0)
            store.save(stored);
        window = scene->emplace_child<PreferencesWindow>(
            [this](std::string_view key, const SettingValue& fallback) {
                return store.load(key, fallback);
            },
            [this](std::span<const SettingEntry> entries) {
                // The span is only a view of the caller's entries, so they are copied for checks
                // made after the call returns.
                writes.emplace_back(entries.begin(), entries.end());
                store.save(entries);
            });
        conns.add(window->settings_changed.connect([this] { ++changes; }));
        conns.add(window->control_positions_requested.connect([this] { ++position_requests; }));
        frame();
        return *window;
    }

    Button& button(std::string_view name) const {
        auto* b = window->find_child_as<Button>(name);
        EXPECT_NE(b, nullptr) << name;
        return *b;
    }
    // A missing label is reported as a failure and read as empty text, so the test can go on to
    // its other checks.
    std::string value_text(std::string_view name) const {
        auto* l = window->find_child_as<Label>(name);
        EXPECT_NE(l, nullptr) << name;
        return l ? l->text() : "";
    }

    // Declared before store, because members are initialised in declaration order and the store's
    // path is built from dir.
    std::filesystem::path dir;
    SettingsStore store;
    PreferencesWindow* window = nullptr;
    // One element per call of the save callback, with the entries in the order the window passed
    // them.
    std::vector<std::vector<SettingEntry>> writes;
    int changes = 0;
    int position_requests = 0;
    // Declared last and therefore destroyed first, before the counters that the connected lambdas
    // write to.
    ConnectionBag conns;
};

TEST_F(PreferencesWindowTest, StoredValuesAreClampedAndSnappedAsTheyAreLoaded) {
    // The flags follow from the values: minus is off at the lower bound, plus at the upper one.
    // Zoom runs from 1.0 to 2.0 and volume from 0.0 to 1.0.
    struct Shown {
        const char *zoom, *focus, *shake, *aa, *ball, *volume, *joystick;
        bool zoom_minus_off, zoom_plus_off, volume_minus_off, volume_plus_off;
    };
    // Numbers are rounded to tenths and held in range: 1.234 shows as 1.2, 2.37 as 2.0. Focus mode
    // 7 ends on the last mode, BALL, not on the default BOTH, and 1.9 loses its fraction and reads
    // as 1, PLAYER. Text in place of a number gives the default, and so does NaN, which a plain
    // clamp would let through because its comparisons are false.
    const struct {
        const char* what;
        std::vector<SettingEntry> stored;
        Shown shown;
    } cases[] = {
        {"nothing stored",
         {},
         {"1.5", "BOTH", "ON", "ON", "OFF", "1.0", "FLOATING", false, false, false, true}},
        {"2.37 and -1",
         {{"camera_base_zoom", 2.37}, {"sfx_volume", -1.0}},
         {"2.0", "BOTH", "ON", "ON", "OFF", "0.0", "FLOATING", false, true, true, false}},
        {"1.234 and 0.46",
         {{"camera_base_zoom", 1.234}, {"sfx_volume", 0.46}},
         {"1.2", "BOTH", "ON", "ON", "OFF", "0.5", "FLOATING", false, false, false, false}},
        {"integers, modes out of range",
         {{"camera_base_zoom", int64_t{1}},
          {"sfx_volume", int64_t{3}},
          {"camera_focus_mode", int64_t{7}},
          {"joystick_mode", int64_t{-2}}},
         {"1.0", "BALL", "ON", "ON", "OFF", "1.0", "FLOATING", true, false, false, true}},
        {"modes, switches, and values of the wrong kind",
         {{"camera_base_zoom", std::string("far")},
          {"camera_focus_mode", 1.9},
          {"joystick_mode", int64_t{2}},
          {"camera_shake_enabled", false},
          {"enable_antialiasing", false},
          {"enable_3d_ball", true},
          {"sfx_volume", std::numeric_limits<double>::quiet_NaN()}},
         {"1.5", "PLAYER", "OFF", "OFF", "ON", "1.0", "FOLLOWING", false, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a key stored by one case, such as the volume of -1, would show through in
        // a later case that does not set it.
        std::filesystem::remove_all(dir);
        if (!c.stored.empty())
            store.save(c.stored);
        // The first pass has no window yet. Later passes queue the old one for removal and run a
        // frame before the next opens, so that two do not share the scene.
        if (window)
            window->queue_free();
        frame();
        open();
        EXPECT_EQ(value_text("ZoomValue"), c.shown.zoom);
        EXPECT_EQ(button("FocusButton").text(), c.shown.focus);
        EXPECT_EQ(button("CameraShakeButton").text(), c.shown.shake);
        EXPECT_EQ(button("AntialiasingButton").text(), c.shown.aa);
        EXPECT_EQ(button("Ball3dButton").text(), c.shown.ball);
        EXPECT_EQ(value_text("VolumeValue"), c.shown.volume);
        EXPECT_EQ(button("JoystickModeButton").text(), c.shown.joystick);
        EXPECT_EQ(button("ZoomMinusButton").is_disabled(), c.shown.zoom_minus_off);
        EXPECT_EQ(button("ZoomPlusButton").is_disabled(), c.shown.zoom_plus_off);
        EXPECT_EQ(button("VolumeMinusButton").is_disabled(), c.shown.volume_minus_off);
        EXPECT_EQ(button("VolumePlusButton").is_disabled(), c.shown.volume_plus_off);
    }
    EXPECT_TRUE(writes.empty()); // loading stores nothing
}

// From the default 1.0, ten steps of 0.1 end exactly on the lower bound.
TEST_F(PreferencesWindowTest, TenPressesOfVolumeMinusReachSilenceAndStop) {
    open();
    for (int i = 0; i < 10; ++i)
        button("VolumeMinusButton").press();
    EXPECT_EQ(value_text("VolumeValue"), "0.0");
    EXPECT_TRUE(button("VolumeMinusButton").is_disabled());
    EXPECT_FALSE(button("VolumePlusButton").is_disabled());
    button("VolumeMinusButton").press(); // disabled: nothing
    EXPECT_EQ(writes.size(), 10u);
    EXPECT_EQ(changes, 10);
    // Subtracting 0.1 ten times from 1.0 in doubles leaves a tiny remainder, so this exact
    // comparison holds only if the steps are snapped to tenths.
    EXPECT_EQ(std::get<double>(store.load("sfx_volume")), 0.0);

    button("VolumePlusButton").press();
    EXPECT_EQ(value_text("VolumeValue"), "0.1");
}

TEST_F(PreferencesWindowTest, ZoomStopsAtItsBoundsInTenths) {
    open({{"camera_base_zoom", 1.96}});
    EXPECT_EQ(value_text("ZoomValue"), "2.0");
    button("ZoomPlusButton").press(); // disabled
    // Neither rounding 1.96 to 2.0 on load nor the press on the disabled button may store
    // anything.
    EXPECT_TRUE(writes.empty());
    button("ZoomMinusButton").press();
    EXPECT_EQ(value_text("ZoomValue"), "1.9");
    EXPECT_FALSE(button("ZoomPlusButton").is_disabled());
    // Nine presses lead from 1.9 to 1.0, so the last three of the twelve fall on a disabled
    // button.
    for (int i = 0; i < 12; ++i)
        button("ZoomMinusButton").press();
    EXPECT_EQ(value_text("ZoomValue"), "1.0");
    EXPECT_EQ(writes.size(), 10u); // 1.9 down to 1.0; the presses after it did nothing
    EXPECT_EQ(std::get<double>(store.load("camera_base_zoom")), 1.0);
}

TEST_F(PreferencesWindowTest, ModeButtonsCycleAndWrap) {
    open();
    std::vector<std::string> focus, joystick;
    // The two buttons are pressed in turn, so the test also shows that neither disturbs the other.
    // The third press brings both back to their defaults.
    for (int i = 0; i < 3; ++i) {
        button("FocusButton").press();
        focus.push_back(button("FocusButton").text());
        button("JoystickModeButton").press();
        joystick.push_back(button("JoystickModeButton").text());
    }
    EXPECT_EQ(focus, (std::vector<std::string>{"PLAYER", "BALL", "BOTH"}));
    EXPECT_EQ(joystick, (std::vector<std::string>{"FIXED", "FOLLOWING", "FLOATING"}));
}

TEST_F(PreferencesWindowTest, EveryChangeStoresAllSevenInOneWrite) {
    // The arena's focus shortcut changed the stored mode behind the window's back: the next
    // change of any preference stores the window's own value again.
    open({{"camera_focus_mode", int64_t{1}}});
    store.save("camera_focus_mode", int64_t{2});

    // The cases run in order on one window and build on each other: zoom goes from 1.5 to 1.6 and
    // back, volume from 1.0 to 0.9 and back. Moving or removing a row changes the values expected
    // after it.
    const struct {
        const char* button;
        const char* key;
        SettingValue value;
    } cases[] = {
        {"CameraShakeButton", "camera_shake_enabled", false},
        {"ZoomPlusButton", "camera_base_zoom", 1.6},
        {"ZoomMinusButton", "camera_base_zoom", 1.5},
        {"FocusButton", "camera_focus_mode", int64_t{2}},
        {"AntialiasingButton", "enable_antialiasing", false},
        {"Ball3dButton", "enable_3d_ball", true},
        {"VolumeMinusButton", "sfx_volume", 0.9},
        {"VolumePlusButton", "sfx_volume", 1.0},
        {"JoystickModeButton", "joystick_mode", int64_t{1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Cleared on each pass, so that writes[0] and the count belong to this press alone.
        writes.clear();
        changes = 0;
        button(c.button).press();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(changes, 1);
        std::vector<std::string> keys;
        for (const SettingEntry& e : writes[0])
            keys.push_back(e.key);
        EXPECT_EQ(keys, SAVE_ORDER);
        const auto it = std::find_if(writes[0].begin(), writes[0].end(),
                                     [&](const SettingEntry& e) { return e.key == c.key; });
        ASSERT_NE(it, writes[0].end());
        // The kind counts as well as the number: an int64_t 1 is not equal to a double 1.0.
        EXPECT_EQ(it->value, c.value);
        // The file held 2 and the window 1, and this unrelated press put 1 back. It is checked
        // here only, because the focus case later moves the mode to 2 itself.
        if (c.button == std::string_view("CameraShakeButton")) {
            EXPECT_EQ(std::get<int64_t>(store.load("camera_focus_mode")), 1);
        }
    }

    // What was stored is what the arena reads back.
    const ArenaPreferences read =
        ArenaPreferences::read([this](std::string_view key, const SettingValue& fallback) {
            return store.load(key, fallback);
        });
    // The sum of the nine presses: zoom and volume are back where they began, both modes have
    // moved on one step and the three switches are flipped. The fields stand in a different order
    // from SAVE_ORDER.
    EXPECT_EQ(read, (ArenaPreferences{1.5, 2, true, false, false, 1.0, 1}));
}

TEST_F(PreferencesWindowTest, ControlPositionsAsksForTheEditModeAndStoresNothing) {
    open();
    // The button belongs to the touch group, which stays hidden until touch controls are
    // available.
    window->set_controls_available(true);
    button("ControlPositionsButton").press();
    EXPECT_EQ(position_requests, 1);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(changes, 0);
}

TEST_F(PreferencesWindowTest, KeysMoveOverEightButtonsWhileTheTouchGroupIsHidden) {
    open().set_visible(true);
    frame();
    // Gives a readable name even without a focus owner, so a failed move shows up in the
    // comparison.
    const auto focused = [this] {
        return ui->focus_owner() ? ui->focus_owner()->name() : std::string("(none)");
    };
    std::vector<std::string> walk;
    // The selection starts on ZoomMinusButton, so the first move lands on plus and the eighth
    // completes the round.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(key(Key::Down).handled);
        walk.push_back(focused());
    }
    EXPECT_EQ(walk,
              (std::vector<std::string>{"ZoomPlusButton", "FocusButton", "CameraShakeButton",
                                        "AntialiasingButton", "Ball3dButton", "VolumeMinusButton",
                                        "VolumePlusButton", "ZoomMinusButton"}));
    key(Key::Up);
    EXPECT_EQ(focused(), "VolumePlusButton");

    // With touch controls the moves reach the two buttons of their group.
    window->set_controls_available(true);
    key(Key::Right);
    EXPECT_EQ(focused(), "JoystickModeButton");
    key(Key::Right);
    EXPECT_EQ(focused(), "ControlPositionsButton");
    // One step back to JoystickModeButton and one forward again; the next move leaves the last
    // button and wraps to the first.
    key(Key::Left);
    key(Key::Right);
    key(Key::Right);
    EXPECT_EQ(focused(), "ZoomMinusButton");
    key(Key::Left);
    EXPECT_EQ(focused(), "ControlPositionsButton");

    // Selected, then hidden: "confirm_event" presses nothing.
    window->set_controls_available(false);
    // The key still counts as handled, and the selection stays on the hidden button: once the
    // group is back, the same key presses it without another move.
    EXPECT_TRUE(key(Key::KeypadEnter).handled);
    EXPECT_EQ(position_requests, 0);
    window->set_controls_available(true);
    key(Key::KeypadEnter);
    EXPECT_EQ(position_requests, 1);
}

TEST_F(PreferencesWindowTest, ConfirmPressesTheSelectedButtonUnlessItIsDisabled) {
    // At the upper bound the second button is disabled and its neighbour is not, so one move
    // separates the two outcomes.
    open({{"camera_base_zoom", 2.0}}).set_visible(true);
    frame();
    key(Key::Down); // zoom plus, disabled at 2.0
    EXPECT_TRUE(key(Key::KeypadEnter).handled);
    EXPECT_TRUE(writes.empty());
    key(Key::Up); // zoom minus
    key(Key::KeypadEnter);
    EXPECT_EQ(value_text("ZoomValue"), "1.9");
    EXPECT_EQ(writes.size(), 1u); // once: the focused button did not take the key as well

    // Hidden, the window leaves the keys alone.
    window->set_visible(false);
    frame();
    EXPECT_FALSE(key(Key::KeypadEnter).handled);
    EXPECT_FALSE(key(Key::Down).handled);
    EXPECT_EQ(writes.size(), 1u);
}

} // namespace
} // namespace kw::test
