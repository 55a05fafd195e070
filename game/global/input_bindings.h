#pragma once

// The game's input actions and the keys and gamepad buttons bound to them, shared by every
// screen: the lobby and the arena bind from the same table.
//
// Play: "move_up", "move_down", "move_left", "move_right" (also the selection in windows and
// lists) and "kick". Windows and match: "camera_focus", "pause_match", "close_window",
// "menu_window", "chat_window", "team_window", "confirm_event", "prev_column" and
// "next_column". The window actions keep off the keys a focused text field takes for itself
// (letters, digits, Space, Enter) and off Tab, which moves the focus: they use the function
// keys, Escape and Page Up/Down, which a text field lets through.

#include "engine/core/input_event.h"

#include <vector>

namespace kw {

class InputMap;

struct ActionBinding {
    const char* action;
    std::vector<Key> keys;
    std::vector<PadButton> buttons;
    const char* caption; // what the action does, for help texts
};

const std::vector<ActionBinding>& play_action_bindings();
const std::vector<ActionBinding>& window_action_bindings();

// Bind the table's actions, leaving an action that already exists as it is.
void add_play_actions(InputMap& input_map);
void add_window_actions(InputMap& input_map);
// Both.
void add_game_actions(InputMap& input_map);

} // namespace kw
