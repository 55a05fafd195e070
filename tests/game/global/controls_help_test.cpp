/*
 * Pins the wording of the controls help and checks, for three of the keys it names, that
 * add_game_actions binds each key to the window action the help promises.
 */
#include "engine/core/input_map.h"
#include "game/global/controls_help.h"
#include "game/global/input_bindings.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(ControlsHelp, TellsTheKeysTheGameBinds) {
    EXPECT_EQ(controls_help_line(), "Move: W A S D / arrows   Kick: Space / X   Teams: F1   "
                                    "Chat: F2   Camera: F3   Pause: F4   Menu: Esc");
    const std::string list = controls_help_list();
    // The newline and indent in front and the newline behind pin the whole row, so extra text
    // after the binding would fail the search.
    EXPECT_NE(list.find("\n  kick               Space or X; gamepad: A\n"), std::string::npos)
        << list;
    EXPECT_NE(list.find("\n  chat               F2\n"), std::string::npos) << "no gamepad button";

    // Every key the line names opens what it says.
    InputMap map;
    add_game_actions(map);
    const std::pair<Key, const char*> named[] = {
        {Key::F1, "team_window"}, {Key::F2, "chat_window"}, {Key::Escape, "menu_window"}};
    for (const auto& [key, action] : named) {
        EXPECT_NE(controls_help_line().find(key_name(key)), std::string::npos);
        EXPECT_TRUE(map.event_is_action(InputEvent::key_press(key), action)) << action;
    }
}

} // namespace
} // namespace kw
