/*
 * Keeps the chosen settings, shows them as button captions and reports each press as a request.
 * Time, goals and field size are held as positions in their option arrays, the two switches and
 * the bot count as plain values. A press handler steps the state, refreshes the captions and emits
 * last, so a listener that answers at once through configure() has the final word on what is
 * shown. configure() itself emits nothing, so handing values back starts no new request.
 */
#include "game/arena/ui/setup_window.h"

#include "engine/core/text.h"
#include "engine/ui/button.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Position of `value` in `options`, or 0 when it is not there.
template <class Options, class T> size_t index_of(const Options& options, const T& value) {
    // A missing value cannot be told from the first option: a goal limit of 12 shows 3, and the
    // next press asks for 4.
    const auto it = std::find(options.begin(), options.end(), value);
    return it == options.end() ? 0 : static_cast<size_t>(it - options.begin());
}

// Wraps after the last option: of five, index 4 goes to 0, so 12 minutes is followed by 4. The
// options must not be empty, as the size is the divisor.
template <class Options> size_t next_index(const Options& options, size_t index) {
    return (index + 1) % options.size();
}

} // namespace

SetupWindow::SetupWindow() : WindowFrame("SetupWindow", "MATCH SETUP") {
    set_visible(false);
    VBox& rows = add_rows(body(), "Rows");
    _time_button = &add_value_button(add_row(rows, "Time limit"), "TimeLimitButton");
    _goal_button = &add_value_button(add_row(rows, "Goal limit"), "GoalLimitButton");
    _field_button = &add_value_button(add_row(rows, "Field size"), "FieldSizeButton");
    _auto_assign_button = &add_value_button(add_row(rows, "Auto assign"), "AutoAssignButton");
    _self_assign_button = &add_value_button(add_row(rows, "Self assign"), "SelfAssignButton");
    _bots_button = &add_value_button(add_row(rows, "Bots"), "BotsButton");
    // All six buttons must exist by now, because each refresh writes every caption.
    _refresh_captions();
    set_navigation({_time_button, _goal_button, _field_button, _auto_assign_button,
                    _self_assign_button, _bots_button});

    _connections.add(_time_button->pressed.connect([this] { _on_time_pressed(); }));
    _connections.add(_goal_button->pressed.connect([this] { _on_goal_pressed(); }));
    _connections.add(_field_button->pressed.connect([this] { _on_field_pressed(); }));
    _connections.add(_auto_assign_button->pressed.connect([this] { _on_auto_assign_pressed(); }));
    _connections.add(_self_assign_button->pressed.connect([this] { _on_self_assign_pressed(); }));
    _connections.add(_bots_button->pressed.connect([this] { _on_bots_pressed(); }));
}

void SetupWindow::configure(double time_limit, int64_t goal_limit, std::string_view field_mode,
                            bool auto_assign, bool self_assign, int64_t bot_count) {
    // Seconds become the nearest whole minute: 500 / 60 is about 8.33, which selects 8.
    const double minutes = std::round(time_limit / 60.0);
    // Converting infinity or NaN to an integer is undefined, so these take the first option
    // without a cast.
    _time_index =
        std::isfinite(minutes) ? index_of(TIME_OPTIONS, static_cast<int64_t>(minutes)) : 0;
    _goal_index = index_of(GOAL_OPTIONS, goal_limit);
    // The keys are lower case, so "Medium" is found as "medium".
    _field_index = index_of(FIELD_SIZE_KEYS, std::string_view(ascii_lower(field_mode)));
    _auto_assign = auto_assign;
    _self_assign = self_assign;
    _bot_count = bot_count;
    _refresh_captions();
}

void SetupWindow::_refresh_captions() {
    _time_button->set_text(std::to_string(TIME_OPTIONS[_time_index]) + " MIN");
    _goal_button->set_text(std::to_string(GOAL_OPTIONS[_goal_index]));
    // One index serves both keys and labels, so the two arrays must keep the same order.
    _field_button->set_text(std::string(FIELD_SIZE_LABELS[_field_index]));
    _auto_assign_button->set_text(on_off_caption(_auto_assign));
    _self_assign_button->set_text(on_off_caption(_self_assign));
    _bots_button->set_text(std::to_string(_bot_count));
}

void SetupWindow::_on_time_pressed() {
    _time_index = next_index(TIME_OPTIONS, _time_index);
    _refresh_captions();
    // This goes out in minutes, while configure() takes seconds.
    time_limit_changed.emit(TIME_OPTIONS[_time_index]);
}

void SetupWindow::_on_goal_pressed() {
    _goal_index = next_index(GOAL_OPTIONS, _goal_index);
    _refresh_captions();
    goal_limit_changed.emit(GOAL_OPTIONS[_goal_index]);
}

void SetupWindow::_on_field_pressed() {
    _field_index = next_index(FIELD_SIZE_KEYS, _field_index);
    _refresh_captions();
    // The string is a temporary that lives until emit() returns; a listener that keeps the key
    // must copy it.
    field_size_changed.emit(std::string(FIELD_SIZE_KEYS[_field_index]));
}

void SetupWindow::_on_auto_assign_pressed() {
    _auto_assign = !_auto_assign;
    _refresh_captions();
    auto_assign_changed.emit(_auto_assign);
}

void SetupWindow::_on_self_assign_pressed() {
    _self_assign = !_self_assign;
    _refresh_captions();
    self_assign_changed.emit(_self_assign);
}

void SetupWindow::_on_bots_pressed() {
    // A count between the options (bots sent off as people came onto the field) steps on to
    // the next larger one.
    const auto next = std::upper_bound(BOT_OPTIONS.begin(), BOT_OPTIONS.end(), _bot_count);
    // The search finds the first option strictly above the count, so 4 goes to 5, 5 goes to 9, and
    // 21 or more wraps to 0. It needs BOT_OPTIONS in ascending order.
    _bot_count = next == BOT_OPTIONS.end() ? BOT_OPTIONS.front() : *next;
    _refresh_captions();
    bot_count_changed.emit(_bot_count);
}

} // namespace kw
