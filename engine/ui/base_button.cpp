#include "engine/ui/base_button.h"

#include "engine/core/scene_tree.h"
#include "engine/ui/theme.h"

namespace kw {

namespace {

bool is_primary_press(const InputEvent& e) {
    return (e.type == InputType::MouseButton && e.mouse_button == MouseButton::Left) ||
           e.type == InputType::TouchPress || e.type == InputType::TouchRelease;
}

} // namespace

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::All);
}

void BaseButton::set_disabled(bool d) {
    _disabled = d;
    if (d)
        _held = false;
}

void BaseButton::press() {
    if (!_disabled)
        pressed.emit();
}

BaseButton::State BaseButton::state() const {
    if (_disabled)
        return State::Disabled;
    if (_held && is_hovered())
        return State::Pressed;
    return is_hovered() ? State::Hover : State::Normal;
}

void BaseButton::gui_input(InputEvent& e) {
    if (is_primary_press(e)) {
        const bool down =
            e.type == InputType::TouchPress || (e.type == InputType::MouseButton && e.pressed);
        e.handled = true;
        if (_disabled)
            return;
        if (down) {
            _held = true;
        } else if (_held) {
            _held = false;
            // Released off the button (it kept the pointer captured): no press.
            if (has_point(e.position))
                press();
        }
        return;
    }
    if (tree() && tree()->input_map().event_is_action_pressed(e, "ui_accept") && has_focus()) {
        e.handled = true;
        press();
    }
}

void BaseButton::draw_focus_frame(Canvas& canvas, double radius) const {
    if (!_focus_frame || !has_focus())
        return;
    const Theme& th = Theme::get();
    const double gap = th.focus_frame_gap;
    canvas.stroke_rounded_rect(rect().grown(gap + th.focus_frame_width * 0.5), radius + gap,
                               th.accent, th.focus_frame_width);
}

} // namespace kw
