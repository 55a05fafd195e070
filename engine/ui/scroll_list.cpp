/*
 * Stacks its children in a clipped column and shifts them by _scroll. layout_children() measures
 * the content, settles the offset and places the rows; wheel and drag go through
 * set_scroll_offset(), which places them again without a new total. Drag state is tied to one
 * press and one pointer, and draw_over() paints the bar from the same offset and height.
 */
#include "engine/ui/scroll_list.h"

#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

constexpr double DRAG_THRESHOLD = 6.0; // pixels a press may wander before it becomes a scroll

} // namespace

ScrollList::ScrollList(std::string name)
    : Control(std::move(name)), _separation(Theme::get().spacing_small) {
    set_clip_contents(true);
}

void ScrollList::set_scroll_offset(double px) {
    // Any explicit scroll, wheel and drag included, ends the sticking; otherwise the next layout
    // would jump back to the end.
    _stick_to_bottom = false;
    _scroll = std::clamp(px, 0.0, max_scroll());
    _place_children();
}

Vec2 ScrollList::content_minimum_size() const {
    double w = 0.0;
    for (const Control* c : child_controls())
        w = std::max(w, c->minimum_size().x);
    // Only the margins count in height, because rows that do not fit are scrolled to instead of
    // making the list taller.
    return {w + _margins.horizontal(), _margins.vertical()};
}

void ScrollList::layout_children() {
    const Rect inner = content_rect();
    const std::vector<Control*> kids = child_controls();
    _content_height = 0.0;
    for (size_t i = 0; i < kids.size(); ++i)
        _content_height += kids[i]->minimum_height_at(inner.w) + (i > 0 ? _separation : 0.0);
    // Must follow the new total height: as rows are added, a sticking list then moves on to the
    // new end.
    if (_stick_to_bottom)
        _scroll = max_scroll();
    // When the content has shrunk, this pulls the offset back into range.
    _scroll = std::clamp(_scroll, 0.0, max_scroll());
    _place_children();
}

void ScrollList::_place_children() {
    const Rect inner = content_rect();
    // With the content area starting at 100 and a scroll of 30, the first row is placed at 70 and
    // its top is clipped.
    double y = inner.y - _scroll;
    for (Control* c : child_controls()) {
        const double h = c->minimum_height_at(inner.w);
        fit_child(*c, {inner.x, y, inner.w, h});
        y += h + _separation;
    }
}

void ScrollList::gui_input(InputEvent& e) {
    UiRoot* root = ui_root();
    const int pointer = UiRoot::pointer_of(e);
    switch (e.type) {
    case InputType::MouseWheel:
        if (e.relative.y != 0.0) {
            set_scroll_offset(_scroll - e.relative.y * _wheel_step);
            e.handled = true;
        }
        break;
    case InputType::MouseButton:
    case InputType::TouchPress:
    case InputType::TouchRelease:
        if (e.type == InputType::MouseButton && e.mouse_button != MouseButton::Left)
            break;
        // Press and release both end whatever drag was under way.
        _drag_active = false;
        _drag_travel = 0.0;
        e.handled = true;
        break;
    case InputType::MouseMotion:
    case InputType::TouchDrag: {
        // Drags arrive here from the list itself or from a child that took the press.
        if (!root || !root->is_pointer_captured(pointer))
            break;
        // If a child took the press, the branch above did not run for it; a changed press count or
        // pointer shows that this drag is a new one.
        if (_drag_press != root->press_count() || _drag_pointer != pointer) {
            _drag_press = root->press_count();
            _drag_pointer = pointer;
            _drag_active = false;
            _drag_travel = 0.0;
        }
        // Positions are on screen; a scaled list moves its content by the unscaled distance.
        const double s = screen_transform().scale;
        // At a scale of 2, a 10 pixel move on screen shifts the content by 5.
        const double dy = e.relative.y / (s > 0.0 ? s : 1.0);
        if (!_drag_active) {
            // The travel is signed, so jitter cancels out: 4 down and 3 up leave 1, well inside
            // the dead zone.
            _drag_travel += dy;
            if (std::abs(_drag_travel) < DRAG_THRESHOLD)
                break;
            // Past the dead zone it is a scroll, not a tap: the row under the finger lets go.
            _drag_active = true;
            root->steal_pointer(pointer, this);
            // The whole travel is applied at once, so the content catches up with the pointer:
            // moves of 4 and then 3 scroll by 7.
            set_scroll_offset(_scroll - _drag_travel);
        } else {
            set_scroll_offset(_scroll - dy);
        }
        e.handled = true;
        break;
    }
    default:
        break;
    }
}

void ScrollList::draw_over(Canvas& canvas) {
    const double max = max_scroll();
    // Also keeps the division by `max` below from meeting zero.
    if (max <= 0.0)
        return;
    const Theme& th = Theme::get();
    const Rect r = rect();
    const double view = r.h;
    // The bar takes the share of the view that the view takes of the content: 200 shown of 800
    // gives 50, and long lists stop at 24.
    const double bar_h = std::max(24.0, view * view / (_content_height + _margins.vertical()));
    // The bar travels over what it leaves free: with a view of 200 and a bar of 50, half the
    // scroll puts it 75 down.
    const double y = r.y + (view - bar_h) * (_scroll / max);
    const double w = th.scrollbar_width;
    canvas.fill_rounded_rect({r.right() - w - 2.0, y + 2.0, w, bar_h - 4.0}, w * 0.5, th.scrollbar);
}

} // namespace kw
