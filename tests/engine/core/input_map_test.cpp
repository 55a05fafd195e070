/*
 * Feeds synthetic key and controller events into an InputMap and checks the actions it derives
 * from them. The map answers two kinds of question: what is held or newly pressed, which depends
 * on the events fed since begin_frame(), and whether one given event matches an action, which
 * needs no feeding. Controller tests also cover the list of connected pads and the left stick kept
 * for each.
 */
#include "engine/core/input_map.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

class InputMapTest : public ::testing::Test {
  protected:
    // "kick" can be triggered by two keys or a pad button, "move_up" by keys alone; the tests rely
    // on actions having several bindings.
    void SetUp() override {
        map.add_action("kick", {Key::Space, Key::X}, {PadButton::A});
        map.add_action("move_up", {Key::W, Key::Up});
    }
    void key(Key k, bool down) { map.feed(InputEvent::key_press(k, down)); }

    InputMap map;
};

TEST_F(InputMapTest, HeldAndJustPressedAcrossFrames) {
    map.begin_frame();
    key(Key::Space, true);
    EXPECT_TRUE(map.is_action_pressed("kick"));
    EXPECT_TRUE(map.is_action_just_pressed("kick"));
    EXPECT_FALSE(map.is_action_pressed("move_up"));

    // A new frame ends "just pressed" but not "pressed": Space has not been released, so the
    // action is still held.
    map.begin_frame();
    EXPECT_TRUE(map.is_action_pressed("kick"));
    EXPECT_FALSE(map.is_action_just_pressed("kick"));

    // A second binding going down while the action is already held is no new press...
    key(Key::X, true);
    EXPECT_FALSE(map.is_action_just_pressed("kick"));
    // ...and the action stays held until its last binding is released.
    key(Key::Space, false);
    EXPECT_TRUE(map.is_action_pressed("kick"));
    key(Key::X, false);
    EXPECT_FALSE(map.is_action_pressed("kick"));

    // Pressed and released inside one frame still counts as just pressed.
    map.begin_frame();
    key(Key::Space, true);
    key(Key::Space, false);
    EXPECT_TRUE(map.is_action_just_pressed("kick"));
    EXPECT_FALSE(map.is_action_pressed("kick"));
}

TEST_F(InputMapTest, EventQueriesIgnoreRepeatsAndUnknownActions) {
    InputEvent press = InputEvent::key_press(Key::Up);
    InputEvent repeat = press;
    repeat.echo = true;
    const InputEvent release = InputEvent::key_press(Key::Up, false);
    EXPECT_TRUE(map.event_is_action_pressed(press, "move_up"));
    EXPECT_FALSE(map.event_is_action_pressed(repeat, "move_up"));
    EXPECT_FALSE(map.event_is_action_pressed(release, "move_up"));
    // event_is_action matches a release as well, while event_is_action_pressed wants a press that
    // is not a repeat.
    EXPECT_TRUE(map.event_is_action(release, "move_up"));
    EXPECT_FALSE(map.event_is_action(press, "kick"));
    EXPECT_FALSE(map.event_is_action(press, "no_such_action"));
    EXPECT_FALSE(map.is_action_pressed("no_such_action"));
    EXPECT_TRUE(
        map.event_is_action_pressed(InputEvent::pad_button_event(3, PadButton::A, true), "kick"));
    // Typed text is a separate kind of event, so a typed space does not count as the Space key.
    EXPECT_FALSE(map.event_is_action(InputEvent::text_typed(" "), "kick"));

    map.begin_frame();
    key(Key::W, true);
    // Clears the new press made by W; without it the check below would see that press instead of
    // the effect of the repeat.
    map.begin_frame();
    map.feed(repeat); // a repeat of a held key is not a new press
    EXPECT_FALSE(map.is_action_just_pressed("move_up"));
}

TEST_F(InputMapTest, BindingAddsToActionsAndCreatesMissingOnes) {
    map.bind_key("kick", Key::Enter);
    map.bind_pad_button("pause_match", PadButton::Start);
    EXPECT_TRUE(map.has_action("pause_match"));
    key(Key::Enter, true);
    EXPECT_TRUE(map.is_action_pressed("kick"));
    // Pad 1 never announced itself and was not named in the binding: a button binding holds for
    // whichever controller sends it.
    map.feed(InputEvent::pad_button_event(1, PadButton::Start, true));
    EXPECT_TRUE(map.is_action_pressed("pause_match"));
    EXPECT_TRUE(map.is_action_just_pressed("pause_match"));
}

TEST_F(InputMapTest, PadButtonsAndSticksOfEveryConnectedController) {
    map.feed(InputEvent::pad_connection(7, true));
    map.feed(InputEvent::pad_connection(2, true));
    map.feed(InputEvent::pad_connection(7, true)); // repeated arrival
    // Pads are listed in order of arrival, not by number, and a repeated arrival neither adds an
    // entry nor moves one.
    EXPECT_EQ(map.connected_pads(), (std::vector<int>{7, 2}));

    map.feed(InputEvent::pad_axis_event(7, PadAxis::LeftX, 0.5));
    map.feed(InputEvent::pad_axis_event(7, PadAxis::LeftY, -1.5)); // clamped
    map.feed(InputEvent::pad_axis_event(2, PadAxis::LeftY, 0.02)); // raw: no dead zone
    map.feed(InputEvent::pad_axis_event(2, PadAxis::RightX, 0.9)); // not the left stick
    EXPECT_EQ(map.left_stick(7), Vec2(0.5, -1.0));
    EXPECT_EQ(map.left_stick(2), Vec2(0.0, 0.02));
    // An unknown pad reads as a centred stick, so callers need not check the connection first.
    EXPECT_EQ(map.left_stick(99), Vec2());

    map.feed(InputEvent::pad_button_event(2, PadButton::A, true));
    EXPECT_TRUE(map.is_action_pressed("kick"));
    map.feed(InputEvent::pad_connection(2, false)); // unplugged while held
    // Unplugging has to drop the pad's held buttons, as no release event is fed for them and the
    // action would otherwise stay pressed.
    EXPECT_FALSE(map.is_action_pressed("kick"));
    EXPECT_EQ(map.connected_pads(), (std::vector<int>{7}));
    EXPECT_EQ(map.left_stick(2), Vec2());

    // A controller whose arrival was missed is known by its first input.
    map.feed(InputEvent::pad_axis_event(4, PadAxis::LeftX, -0.25));
    EXPECT_EQ(map.connected_pads(), (std::vector<int>{7, 4}));
    // An axis that has sent nothing yet reads as zero.
    EXPECT_EQ(map.left_stick(4), Vec2(-0.25, 0.0));
}

TEST(KeyNames, NameEveryKeyAndButton) {
    EXPECT_STREQ(key_name(Key::A), "A");
    EXPECT_STREQ(key_name(Key::Num9), "9");
    EXPECT_STREQ(key_name(Key::Escape), "Esc");
    EXPECT_STREQ(key_name(Key::F12), "F12");
    EXPECT_STREQ(key_name(Key::KeypadEnter), "Keypad Enter");
    EXPECT_STREQ(pad_button_name(PadButton::A), "A");
    EXPECT_STREQ(pad_button_name(PadButton::DpadRight), "D-pad right");
}

} // namespace
} // namespace kw
