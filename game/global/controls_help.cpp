/*
 * Turns the binding tables into help text: a single line for a few chosen actions, a full listing
 * with gamepad buttons, and the keys of one action. The tables are read again at each call and
 * nothing is kept here, so the texts follow them. Single actions are looked up by name, and a name
 * the tables lack yields no text rather than an error.
 */
#include "game/global/controls_help.h"

#include "game/global/input_bindings.h"

#include <string_view>

namespace kw {

namespace {

// The actions of the match screen's line, after the movement.
constexpr std::string_view LINE_ACTIONS[] = {"kick",         "team_window", "chat_window",
                                             "camera_focus", "pause_match", "menu_window"};
// The movement, in the order the keys are read ("W A S D").
constexpr std::string_view MOVE_ACTIONS[] = {"move_up", "move_left", "move_down", "move_right"};

// Searches the play table before the window table and gives the first match, or nullptr. The
// pointer leads into a static table, so it stays valid after the call.
const ActionBinding* find_binding(std::string_view action) {
    for (const auto* table : {&play_action_bindings(), &window_action_bindings()})
        for (const ActionBinding& b : *table)
            if (b.action == action)
                return &b;
    return nullptr;
}

std::string joined_keys(const ActionBinding& b, std::string_view separator) {
    std::string out;
    for (const Key k : b.keys)
        out += (out.empty() ? "" : std::string(separator)) + key_name(k);
    return out;
}

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// "W A S D", then " / arrows" when the second keys are the arrow keys.
std::string move_keys() {
    std::string first, second;
    for (const std::string_view action : MOVE_ACTIONS) {
        const ActionBinding* b = find_binding(action);
        if (!b || b->keys.empty())
            continue;
        if (!first.empty())
            first += ' ';
        first += key_name(b->keys[0]);
        // Second keys are run together without a separator, in MOVE_ACTIONS order, to be compared
        // as one text below. Reordering MOVE_ACTIONS or changing what key_name returns for an
        // arrow key would drop " / arrows".
        if (b->keys.size() > 1)
            second += key_name(b->keys[1]);
    }
    return second == "UpLeftDownRight" ? first + " / arrows" : first;
}

} // namespace

std::string controls_help_line() {
    std::string line = "Move: " + move_keys();
    for (const std::string_view action : LINE_ACTIONS) {
        const ActionBinding* b = find_binding(action);
        if (b && !b->keys.empty())
            line += "   " + capitalised(b->caption) + ": " + joined_keys(*b, " / ");
    }
    return line;
}

std::string controls_help_list() {
    std::string out;
    for (const auto* table : {&play_action_bindings(), &window_action_bindings()}) {
        for (const ActionBinding& b : *table) {
            std::string line = "  " + std::string(b.caption);
            // Pads to 21 columns, but by at least one space: "  kick" grows from 6 characters to
            // 21, while a caption of 19, 21 with its indent, grows to 22.
            line.resize(std::max<size_t>(line.size() + 1, 21), ' ');
            line += joined_keys(b, " or ");
            for (size_t i = 0; i < b.buttons.size(); ++i)
                line +=
                    (i == 0 ? "; gamepad: " : " or ") + std::string(pad_button_name(b.buttons[i]));
            out += line + "\n";
        }
    }
    return out;
}

std::string action_keys_text(std::string_view action, std::string_view separator) {
    const ActionBinding* b = find_binding(action);
    return b ? joined_keys(*b, separator) : std::string();
}

} // namespace kw
