/*
 * Converts between a pointer position and a time in the replay, and draws the result. Both
 * directions share _fraction: set_position() writes it from outside, a press or drag writes it at
 * once and then emits the time. Until set_position() gives a duration, each seek asks for 0
 * seconds.
 */
#include "game/arena/ui/replay_seek_bar.h"

#include "engine/ui/theme.h"

#include <algorithm>

namespace kw {

namespace {

constexpr double TRACK_HEIGHT = 6.0;
constexpr double HANDLE_RADIUS = 7.0;

} // namespace

ReplaySeekBar::ReplaySeekBar(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Stop);
}

void ReplaySeekBar::set_position(double time, double duration) {
    _duration = duration;
    // A duration of zero would divide by zero, so it shows the start.
    _fraction = duration > 0.0 ? std::clamp(time / duration, 0.0, 1.0) : 0.0;
}

void ReplaySeekBar::gui_input(InputEvent& e) {
    if (e.type == InputType::MouseButton && e.mouse_button == MouseButton::Left) {
        // The release ends the drag without another seek.
        _dragging = e.pressed;
        if (e.pressed)
            _seek_to(e.position.x);
        e.handled = true;
    } else if (e.type == InputType::MouseMotion && _dragging) {
        _seek_to(e.position.x);
        e.handled = true;
    }
}

void ReplaySeekBar::_seek_to(double x) {
    const Rect r = rect();
    // The handle's radius stays free at both ends. At width 214, 200 pixels are usable and x = 107
    // from the left gives 0.5. The minimum of 1 keeps the division valid on a very narrow bar.
    const double usable = std::max(1.0, r.w - 2 * HANDLE_RADIUS);
    _fraction = std::clamp((x - r.x - HANDLE_RADIUS) / usable, 0.0, 1.0);
    seek_requested.emit(_fraction * _duration);
}

void ReplaySeekBar::draw(Canvas& canvas) {
    const Theme& theme = Theme::get();
    const Rect r = rect();
    const double usable = std::max(1.0, r.w - 2 * HANDLE_RADIUS);
    // The track must use the same geometry as _seek_to(), or the handle would not sit under the
    // pointer.
    const Rect track{r.x + HANDLE_RADIUS, r.center().y - TRACK_HEIGHT / 2, usable, TRACK_HEIGHT};
    canvas.fill_rounded_rect(track, TRACK_HEIGHT / 2, theme.field_bg);
    canvas.fill_rounded_rect({track.x, track.y, usable * _fraction, TRACK_HEIGHT}, TRACK_HEIGHT / 2,
                             theme.accent);
    canvas.fill_circle({track.x + usable * _fraction, r.center().y}, HANDLE_RADIUS,
                       is_hovered() ? theme.accent_hover : theme.text);
}

} // namespace kw
