/*
 * Holds the two fixed tables of actions, with their keys, gamepad buttons and captions, and
 * registers them in an InputMap on request. The help texts read the same tables, so the order of
 * entries and keys shows there. Each accessor builds its vector on the first call and returns that
 * same object afterwards, which lets callers keep pointers to its entries.
 */
#include "game/global/input_bindings.h"

#include "engine/core/input_map.h"

namespace kw {

namespace {

// Only the name is tested: for an action the map already has, the table's keys and buttons are not
// merged in.
void add_missing(InputMap& input_map, const std::vector<ActionBinding>& bindings) {
    for (const ActionBinding& b : bindings)
        if (!input_map.has_action(b.action))
            input_map.add_action(b.action, b.keys, b.buttons);
}

} // namespace

const std::vector<ActionBinding>& play_action_bindings() {
    // The help line takes its "W A S D" from the first key of each movement and its arrows from
    // the second, so the letter has to stay first.
    static const std::vector<ActionBinding> bindings = {
        {"move_up", {Key::W, Key::Up}, {PadButton::DpadUp}, "move up"},
        {"move_down", {Key::S, Key::Down}, {PadButton::DpadDown}, "move down"},
        {"move_left", {Key::A, Key::Left}, {PadButton::DpadLeft}, "move left"},
        {"move_right", {Key::D, Key::Right}, {PadButton::DpadRight}, "move right"},
        {"kick", {Key::Space, Key::X}, {PadButton::A}, "kick"},
    };
    return bindings;
}

const std::vector<ActionBinding>& window_action_bindings() {
    // An input may serve two actions: pad A is in confirm_event here and in kick in the play
    // table. Both get registered, so choosing between them is left to the code that reads the
    // actions.
    static const std::vector<ActionBinding> bindings = {
        {"team_window", {Key::F1}, {PadButton::Back}, "teams"},
        {"chat_window", {Key::F2}, {}, "chat"},
        {"camera_focus", {Key::F3}, {PadButton::Y}, "camera"},
        {"pause_match", {Key::F4}, {PadButton::X}, "pause"},
        // Escape closes what is open and, with nothing open, opens the menu.
        {"menu_window", {Key::Escape}, {PadButton::Start}, "menu"},
        {"close_window", {Key::Escape}, {PadButton::B}, "close"},
        // Keypad Enter, not Enter: Enter sends a chat line and presses the focused button.
        {"confirm_event", {Key::KeypadEnter}, {PadButton::A}, "choose"},
        {"prev_column", {Key::PageUp}, {PadButton::LeftShoulder}, "move player left"},
        {"next_column", {Key::PageDown}, {PadButton::RightShoulder}, "move player right"},
    };
    return bindings;
}

void add_play_actions(InputMap& input_map) {
    add_missing(input_map, play_action_bindings());
}

void add_window_actions(InputMap& input_map) {
    add_missing(input_map, window_action_bindings());
}

// No action name is in both tables, so the order of these calls does not matter.
void add_game_actions(InputMap& input_map) {
    add_play_actions(input_map);
    add_window_actions(input_map);
}

} // namespace kw
