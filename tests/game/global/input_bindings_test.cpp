#include "game/global/input_bindings.h"

#include "engine/core/input_map.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

// A focused text field takes letters, digits, Space and Enter, and Tab moves the focus: a
// window action on any of them would fire while the player types or walks the focus.
bool typed_by_a_text_field(Key k) {
    return (k >= Key::A && k <= Key::Num9) || k == Key::Space || k == Key::Enter || k == Key::Tab ||
           k == Key::Slash || k == Key::Period || k == Key::Comma || k == Key::Minus ||
           k == Key::Equals || k == Key::Backspace || k == Key::Delete;
}

TEST(InputBindings, WindowActionsKeepOffTheKeysATextFieldTakes) {
    InputMap map;
    add_game_actions(map);
    for (const char* action :
         {"move_up", "move_down", "move_left", "move_right", "kick", "camera_focus", "pause_match",
          "close_window", "menu_window", "chat_window", "team_window", "confirm_event",
          "prev_column", "next_column"})
        EXPECT_TRUE(map.has_action(action)) << action;
    for (const ActionBinding& b : window_action_bindings()) {
        EXPECT_FALSE(b.keys.empty() && b.buttons.empty()) << b.action;
        for (Key k : b.keys)
            EXPECT_FALSE(typed_by_a_text_field(k)) << b.action;
    }
    // Escape closes what is open and opens the menu otherwise.
    EXPECT_TRUE(map.event_is_action_pressed(InputEvent::key_press(Key::Escape), "close_window"));
    EXPECT_TRUE(map.event_is_action_pressed(InputEvent::key_press(Key::Escape), "menu_window"));
}

TEST(InputBindings, AnActionBoundAlreadyKeepsItsBindings) {
    InputMap map;
    map.add_action("team_window", {Key::F12});
    map.add_action("kick", {Key::K});
    add_game_actions(map);
    EXPECT_TRUE(map.event_is_action_pressed(InputEvent::key_press(Key::F12), "team_window"));
    EXPECT_FALSE(map.event_is_action_pressed(InputEvent::key_press(Key::F1), "team_window"));
    EXPECT_FALSE(map.event_is_action_pressed(InputEvent::key_press(Key::Space), "kick"));
    EXPECT_TRUE(map.event_is_action_pressed(InputEvent::key_press(Key::F2), "chat_window"));
}

} // namespace
} // namespace kw
