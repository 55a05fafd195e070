/*
 * Turns key presses and button clicks into the same ReplayAction values and emits them through one
 * signal, so a listener handles both alike. A pointer seek takes its own signal, because it
 * carries a time instead of an action. Nothing here changes a caption in answer to a press: texts
 * and seek position follow from the next show_state(), which writes the whole state each time. The
 * key mapping and the clock text are free functions that need no bar.
 */
#include "game/arena/ui/replay_control_bar.h"

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/theme.h"
#include "game/arena/ui/replay_seek_bar.h"

#include <cmath>
#include <cstdio>

namespace kw {

namespace {

const char* camera_text(int mode) {
    switch (mode) {
    case 1:
        return "Camera: player";
    case 2:
        return "Camera: ball";
    default:
        return "Camera: both";
    }
}

// Below 1 the speed keeps two significant digits, so 0.25 gives "0.25x" and 0.5 gives "0.5x"; from
// 1 upward it has no decimals, so 4.0 gives "4x".
std::string speed_text(double speed) {
    char text[16];
    std::snprintf(text, sizeof text, speed < 1.0 ? "%.2gx" : "%.0fx", speed);
    return text;
}

} // namespace

std::optional<ReplayAction> replay_action_for_key(const InputEvent& e) {
    if (e.type != InputType::Key || !e.pressed)
        return std::nullopt;
    const bool shift = (e.modifiers & MOD_SHIFT) != 0;
    // The seeking keys are matched before the test for repeats, so holding an arrow goes on
    // seeking.
    switch (e.key) {
    case Key::Left:
        return shift ? ReplayAction::BackLong : ReplayAction::Back;
    case Key::Right:
        return shift ? ReplayAction::ForwardLong : ReplayAction::Forward;
    default:
        break;
    }
    // From here on a held key counts once; otherwise holding Space would flip the pause with each
    // repeat.
    if (e.echo)
        return std::nullopt;
    switch (e.key) {
    case Key::Space:
    case Key::K:
        return ReplayAction::TogglePause;
    case Key::Home:
        return ReplayAction::ToStart;
    case Key::Down:
    case Key::Minus:
        return ReplayAction::Slower;
    case Key::Up:
    case Key::Equals:
        return ReplayAction::Faster;
    case Key::C:
    case Key::F3: // the match's camera key
        return ReplayAction::CycleCamera;
    case Key::F:
        return ReplayAction::FollowNext;
    case Key::Escape:
        return ReplayAction::Leave;
    default:
        return std::nullopt;
    }
}

// Seconds are cut, not rounded, so 59.9 still reads "0:59"; a negative time reads "0:00". Hours
// appear from 3600 on: 3725 gives 1, 62 % 60 = 2 and 5, hence "1:02:05".
std::string replay_clock_text(double seconds) {
    const long total = std::lround(std::max(0.0, std::floor(seconds)));
    char text[24];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

ReplayControlBar::ReplayControlBar() : Panel("ReplayControlBar", Theme::get().panel_style()) {
    const Theme& theme = Theme::get();
    set_preset(LayoutPreset::BottomWide, {0.0, BAR_HEIGHT}, theme.spacing);
    // Top and bottom move up by the same amount, which lifts the bar without changing its height.
    set_offsets(offset_left(), offset_top() - BOTTOM_CLEARANCE, offset_right(),
                offset_bottom() - BOTTOM_CLEARANCE);
    // The row must exist under this name before the first _add_button(), which looks it up by
    // name.
    auto* row = emplace_child<HBox>("Row");
    row->set_preset(LayoutPreset::FullRect);
    row->set_separation(theme.spacing);
    row->set_alignment(BoxAlign::Center);

    _pause = _add_button("PauseButton", "Pause", ReplayAction::TogglePause);
    _time = row->emplace_child<Label>("0:00 / 0:00", "TimeLabel");
    _time->set_custom_minimum_size({110.0, 0.0});
    _seek = row->emplace_child<ReplaySeekBar>();
    _seek->set_size_flags(SIZE_EXPAND_FILL, SIZE_SHRINK_CENTER);
    _connections += _seek->seek_requested.connect([this](double t) { seek_requested.emit(t); });
    _add_button("SlowerButton", "-", ReplayAction::Slower);
    _speed = row->emplace_child<Label>("1x", "SpeedLabel");
    _speed->set_custom_minimum_size({40.0, 0.0});
    _speed->set_h_align(HAlign::Center);
    _add_button("FasterButton", "+", ReplayAction::Faster);
    _camera = _add_button("CameraButton", camera_text(0), ReplayAction::CycleCamera);
    _follow = _add_button("FollowButton", "Follow: -", ReplayAction::FollowNext);
    _add_button("LeaveButton", "Leave", ReplayAction::Leave);
}

Button* ReplayControlBar::_add_button(const std::string& name, const std::string& text,
                                      ReplayAction action) {
    auto* row = find_child("Row");
    auto* button = row->emplace_child<Button>(text, name);
    button->set_flat(true);
    button->set_focus_mode(FocusMode::None); // the keys stay the bar's shortcuts
    // The action is captured by value, since the parameter is gone when the button is pressed.
    _connections += button->pressed.connect([this, action] { action_requested.emit(action); });
    return button;
}

void ReplayControlBar::show_state(const ReplayBarState& state) {
    _pause->set_text(state.paused ? "Play" : "Pause");
    _time->set_text(replay_clock_text(state.time) + " / " + replay_clock_text(state.duration));
    _seek->set_position(state.time, state.duration);
    _speed->set_text(speed_text(state.speed));
    _camera->set_text(camera_text(state.camera_focus_mode));
    _follow->set_text("Follow: " + (state.followed_name.empty() ? "-" : state.followed_name));
}

void ReplayControlBar::unhandled_input(InputEvent& e) {
    // A key without an action leaves the event unhandled.
    if (const std::optional<ReplayAction> action = replay_action_for_key(e)) {
        e.handled = true;
        action_requested.emit(*action);
    }
}

} // namespace kw
