#pragma once

// The controls as the player reads them, built from the binding tables of input_bindings.h so
// that the help never tells other keys than the game binds: one short line for the match
// screen, and a list with the gamepad buttons for `kickwire --help` and the README.

#include <string>
#include <string_view>

namespace kw {

// "Move: W A S D / arrows   Kick: Space / X   Teams: F1   Chat: F2   ..."
std::string controls_help_line();
// One line per action: "  kick             Space or X; gamepad: A".
std::string controls_help_list();
// The keys bound to one action, joined ("PgUp"); "" for an action without keys.
std::string action_keys_text(std::string_view action, std::string_view separator = " / ");

} // namespace kw
