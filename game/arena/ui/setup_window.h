#pragma once

// SetupWindow: the host's match settings while the match is stopped (the window host's child
// "SetupWindow"). Six buttons, each showing one setting (the last the host's bot count); a
// press steps the setting to its next option, shows it at once and reports it. The window decides
// nothing: the arena applies each request through the guarded changes the slash commands use and
// hands its actual values back through configure(), accepted or refused, so a caption never keeps a
// refused value. The keys move over the six buttons in the order of the rows.

#include "engine/core/signal.h"
#include "game/arena/ui/window_frame.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

class Button;

class SetupWindow final : public WindowFrame {
  public:
    static constexpr std::array<int64_t, 5> TIME_OPTIONS{4, 6, 8, 10, 12}; // minutes
    static constexpr std::array<int64_t, 8> GOAL_OPTIONS{3, 4, 5, 6, 7, 8, 9, 10};
    static constexpr std::array<std::string_view, 4> FIELD_SIZE_KEYS{"mini", "small", "medium",
                                                                     "large"};
    static constexpr std::array<std::string_view, 4> FIELD_SIZE_LABELS{"MINI", "SMALL", "MEDIUM",
                                                                       "LARGE"};
    static constexpr std::array<int64_t, 6> BOT_OPTIONS{0, 1, 3, 5, 9, 21};

    SetupWindow();

    // The arena's values: the time limit in seconds, the field size a key. A value that is
    // not among the options shows as the first option, except the bot count, which shows as
    // it is and steps on to the next larger option.
    void configure(double time_limit, int64_t goal_limit, std::string_view field_mode,
                   bool auto_assign, bool self_assign, int64_t bot_count);

    // A press asked for a new value (the window host passes them on prefixed "setup_").
    Signal<int64_t> time_limit_changed; // minutes
    Signal<int64_t> goal_limit_changed;
    Signal<const std::string&> field_size_changed; // a key of FIELD_SIZE_KEYS
    Signal<bool> auto_assign_changed;
    Signal<bool> self_assign_changed;
    Signal<int64_t> bot_count_changed;

  private:
    void _on_time_pressed();
    void _on_goal_pressed();
    void _on_field_pressed();
    void _on_auto_assign_pressed();
    void _on_self_assign_pressed();
    void _on_bots_pressed();
    void _refresh_captions();

    Button* _time_button = nullptr;
    Button* _goal_button = nullptr;
    Button* _field_button = nullptr;
    Button* _auto_assign_button = nullptr;
    Button* _self_assign_button = nullptr;
    Button* _bots_button = nullptr;
    size_t _time_index = 0;
    size_t _goal_index = 0;
    size_t _field_index = 0;
    bool _auto_assign = false;
    bool _self_assign = false;
    int64_t _bot_count = 0;
    ConnectionBag _connections;
};

} // namespace kw
