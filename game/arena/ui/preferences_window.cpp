/*
 * Shows the preferences as rows of buttons and keeps their current values in members, which are
 * the source for both the captions and the stored settings. A press on a value button goes through
 * `_step`, `_toggle` or `_cycle`; each changes one member, then calls `_show_values` and
 * `_save_and_emit`. The constructor relies on its order: values are loaded, widgets built,
 * captions filled in, and handlers connected last. A new preference has to be added to loading,
 * building, showing, connecting and saving alike.
 */
#include "game/arena/ui/preferences_window.h"

#include "engine/ui/button.h"
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace kw {

namespace {

// Design pixels: a stepper (minus, value, plus) is as wide as a value button.
constexpr double STEP_BUTTON_WIDTH = 37.5;
// Minus, value and plus together take 37.5 + 45 + 37.5 = 120, without the gaps of the row.
constexpr double STEP_VALUE_WIDTH = 45.0;
constexpr double COLUMN_GAP = 25.5;

// Accepts both number types, so a zoom stored as the integer 2 reads as 2.0. Infinity and NaN give
// the fallback; a NaN would otherwise pass through `std::clamp` unchanged.
double number_or(const SettingValue& v, double fallback) {
    if (const auto* d = std::get_if<double>(&v))
        return std::isfinite(*d) ? *d : fallback;
    if (const auto* i = std::get_if<int64_t>(&v))
        return static_cast<double>(*i);
    return fallback;
}

// Numbers are not converted: a stored 1 is not taken as true but gives the fallback.
bool bool_or(const SettingValue& v, bool fallback) {
    const auto* b = std::get_if<bool>(&v);
    return b ? *b : fallback;
}

// The nearest multiple of 0.1 (never -0.0, which would show as "-0.0").
double snap_tenth(double v) {
    // Rounding removes the drift of repeated steps: 0.3 - 0.1 is slightly below 0.2 and becomes
    // 0.2 again. Adding 0.0 turns a negative zero, such as the one from rounding -0.04, into a
    // positive one.
    return std::round(v * 10.0) / 10.0 + 0.0;
}

// The result indexes the three-entry caption arrays, hence the limits 0 and 2. A fraction is cut
// off before the clamp: 1.9 gives 1, 7 gives 2 and -3 gives 0.
int64_t mode_in_range(const SettingValue& v, int64_t fallback) {
    return std::clamp(static_cast<int64_t>(number_or(v, static_cast<double>(fallback))), int64_t{0},
                      int64_t{2});
}

std::string tenths_text(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

} // namespace

PreferencesWindow::PreferencesWindow(const SettingReader& load, SettingsWriter save)
    : WindowFrame("PreferencesWindow", "PREFERENCES"), _save(std::move(save)) {
    set_visible(false);
    _load(load);
    _build();
    _show_values();
    _connect_buttons();
    // The order here is the order the keys follow, so it has to match the rows made in `_build`.
    // The buttons must exist by now, because their pointers are copied into the list.
    set_navigation({_zoom_minus, _zoom_plus, _focus, _camera_shake, _aa, _ball_3d, _volume_minus,
                    _volume_plus, _joystick_mode, _control_positions});
    // Applies the initial false, which hides the touch group and fits the frame to the rows that
    // remain.
    set_controls_available(_controls_available);
}

// Each default is given twice: to `load`, and to the helper that replaces a value of the wrong
// type. A stored volume of 0.57 becomes 0.6, and one of 1.7 becomes 1.0. Nothing is written back
// here, so a corrected value reaches the settings only with the next change.
void PreferencesWindow::_load(const SettingReader& load) {
    _current_zoom = snap_tenth(std::clamp(
        number_or(load(KEY_ZOOM, SettingValue{ZOOM_DEFAULT}), ZOOM_DEFAULT), ZOOM_MIN, ZOOM_MAX));
    _current_focus = mode_in_range(load(KEY_FOCUS, SettingValue{int64_t{0}}), 0);
    _current_3d_ball = bool_or(load(KEY_3D_BALL, SettingValue{false}), false);
    _current_aa = bool_or(load(KEY_AA, SettingValue{true}), true);
    _current_camera_shake = bool_or(load(KEY_CAMERA_SHAKE, SettingValue{true}), true);
    _current_volume = snap_tenth(
        std::clamp(number_or(load(KEY_VOLUME, SettingValue{VOLUME_DEFAULT}), VOLUME_DEFAULT),
                   VOLUME_MIN, VOLUME_MAX));
    _current_joystick_mode = mode_in_range(
        load(KEY_JOYSTICK_MODE, SettingValue{JOYSTICK_MODE_DEFAULT}), JOYSTICK_MODE_DEFAULT);
}

void PreferencesWindow::_build() {
    auto* columns = body().emplace_child<HBox>("Columns");
    columns->set_separation(COLUMN_GAP);
    VBox* left = &add_rows(*columns, "LeftColumn");
    VBox* right = &add_rows(*columns, "RightColumn");
    right->set_size_flags(SIZE_FILL, SIZE_SHRINK_BEGIN);

    // Builds one row and returns its three widgets, which `std::tie` below spreads over the
    // members. The name is a prefix: "Zoom" gives "ZoomMinusButton", "ZoomValue" and
    // "ZoomPlusButton".
    auto stepper = [this](Control& parent, const char* caption, const char* name) {
        HBox& row = add_row(parent, caption);
        Button* minus =
            &add_value_button(row, std::string(name) + "MinusButton", STEP_BUTTON_WIDTH);
        Label* value = &add_value_label(row, std::string(name) + "Value", STEP_VALUE_WIDTH);
        Button* plus = &add_value_button(row, std::string(name) + "PlusButton", STEP_BUTTON_WIDTH);
        minus->set_text("\xE2\x88\x92"); // a minus sign, as wide as the plus
        plus->set_text("+");
        return std::tuple{minus, value, plus};
    };

    add_group_heading(*left, "CAMERA");
    std::tie(_zoom_minus, _zoom_value, _zoom_plus) = stepper(*left, "Zoom", "Zoom");
    _focus = &add_value_button(add_row(*left, "Focus"), "FocusButton");
    _camera_shake = &add_value_button(add_row(*left, "Camera shake"), "CameraShakeButton");
    add_group_heading(*left, "PICTURE");
    _aa = &add_value_button(add_row(*left, "Anti-aliasing"), "AntialiasingButton");
    _ball_3d = &add_value_button(add_row(*left, "3D ball"), "Ball3dButton");

    add_group_heading(*right, "SOUND");
    std::tie(_volume_minus, _volume_value, _volume_plus) = stepper(*right, "Volume", "Volume");
    // The heading and both touch rows sit in a container of their own, so that one visibility
    // switch covers them all.
    _touch_group = &add_rows(*right, "TouchGroup");
    add_group_heading(*_touch_group, "TOUCH CONTROLS");
    _joystick_mode = &add_value_button(add_row(*_touch_group, "Joystick"), "JoystickModeButton");
    _control_positions =
        &add_value_button(add_row(*_touch_group, "Positions"), "ControlPositionsButton");
    // This button has no value behind it, so its caption is set once here and `_show_values`
    // leaves it alone.
    _control_positions->set_text("ADJUST");
}

// The handlers capture `this` and pass references to the value members, so one helper serves
// several settings. The connections are kept in `_connections`.
void PreferencesWindow::_connect_buttons() {
    auto on = [this](Button* button, std::function<void()> handler) {
        _connections.add(button->pressed.connect(std::move(handler)));
    };
    on(_zoom_minus, [this] { _step(_current_zoom, -ZOOM_STEP, ZOOM_MIN, ZOOM_MAX); });
    on(_zoom_plus, [this] { _step(_current_zoom, ZOOM_STEP, ZOOM_MIN, ZOOM_MAX); });
    on(_focus, [this] { _cycle(_current_focus, FOCUS_MODES.size()); });
    on(_camera_shake, [this] { _toggle(_current_camera_shake); });
    on(_aa, [this] { _toggle(_current_aa); });
    on(_ball_3d, [this] { _toggle(_current_3d_ball); });
    on(_volume_minus, [this] { _step(_current_volume, -VOLUME_STEP, VOLUME_MIN, VOLUME_MAX); });
    on(_volume_plus, [this] { _step(_current_volume, VOLUME_STEP, VOLUME_MIN, VOLUME_MAX); });
    on(_joystick_mode, [this] { _cycle(_current_joystick_mode, JOYSTICK_MODES.size()); });
    // Nothing is stored: the arena hands the touch controls their edit mode.
    on(_control_positions, [this] { control_positions_requested.emit(); });
}

void PreferencesWindow::set_controls_available(bool available) {
    _controls_available = available;
    _touch_group->set_visible(available);
    // The frame is fitted again after the visibility has changed, since the group's rows add to
    // the content's height.
    refit();
}

// Rewrites every caption from the members, whichever of them changed. A stepper button is disabled
// at its limit: at volume 1.0 plus is off, at 0.0 minus is off.
void PreferencesWindow::_show_values() {
    _zoom_value->set_text(tenths_text(_current_zoom));
    _zoom_minus->set_disabled(_current_zoom <= ZOOM_MIN);
    _zoom_plus->set_disabled(_current_zoom >= ZOOM_MAX);
    // The index is not checked here; `_load` and `_cycle` keep the mode within the array.
    _focus->set_text(std::string(FOCUS_MODES[static_cast<size_t>(_current_focus)]));
    _camera_shake->set_text(on_off_caption(_current_camera_shake));
    _aa->set_text(on_off_caption(_current_aa));
    _ball_3d->set_text(on_off_caption(_current_3d_ball));
    _volume_value->set_text(tenths_text(_current_volume));
    _volume_minus->set_disabled(_current_volume <= VOLUME_MIN);
    _volume_plus->set_disabled(_current_volume >= VOLUME_MAX);
    _joystick_mode->set_text(
        std::string(JOYSTICK_MODES[static_cast<size_t>(_current_joystick_mode)]));
}

void PreferencesWindow::_save_and_emit() {
    const SettingEntry entries[] = {
        {std::string(KEY_ZOOM), _current_zoom},
        {std::string(KEY_FOCUS), _current_focus},
        {std::string(KEY_3D_BALL), _current_3d_ball},
        {std::string(KEY_AA), _current_aa},
        {std::string(KEY_VOLUME), _current_volume},
        {std::string(KEY_JOYSTICK_MODE), _current_joystick_mode},
        {std::string(KEY_CAMERA_SHAKE), _current_camera_shake},
    };
    // An empty writer is allowed: calling an empty `std::function` would throw. `entries` is a
    // local array, so the span is valid only during the call and the writer must not keep it.
    if (_save)
        _save(entries);
    // Emitted after the write, so that listeners who read the settings find the new values.
    settings_changed.emit();
}

void PreferencesWindow::_step(double& value, double delta, double low, double high) {
    // `value` refers to a member, so `_show_values` already sees the new number. Clamping stops a
    // step at the limit, and snapping keeps the comparisons with the limits dependable.
    value = snap_tenth(std::clamp(value + delta, low, high));
    _show_values();
    _save_and_emit();
}

void PreferencesWindow::_toggle(bool& value) {
    value = !value;
    _show_values();
    _save_and_emit();
}

void PreferencesWindow::_cycle(int64_t& mode, size_t mode_count) {
    // Wraps after the last mode: with three modes, 0 goes to 1, 1 to 2, and 2 to 3 % 3 = 0.
    mode = (mode + 1) % static_cast<int64_t>(mode_count);
    _show_values();
    _save_and_emit();
}

} // namespace kw
