#pragma once

// ScrollList: a vertical list of its children that scrolls when they are taller than the
// list. Each child spans the width and gets its minimum height (wrapping text grows as it
// wraps), `separation` pixels apart. The wheel and dragging (mouse or touch, also when the
// drag starts on a row that took the press) scroll it; children are clipped to its rectangle.

#include "engine/ui/control.h"

#include <cstdint>

namespace kw {

class ScrollList : public Control {
  public:
    explicit ScrollList(std::string name = {});

    void set_separation(double px) { _separation = px; }
    double separation() const { return _separation; }
    void set_margins(Margins m) { _margins = m; }

    // Pixels scrolled from the top, 0..max_scroll().
    double scroll_offset() const { return _scroll; }
    void set_scroll_offset(double px);
    double max_scroll() const { return std::max(0.0, _content_height - content_rect().h); }
    double content_height() const { return _content_height; }
    // Scrolls to the bottom at the next layout, when the heights of children added since are
    // known (still within the current frame), and keeps it there through later changes of
    // size or content until the player scrolls.
    void scroll_to_bottom() { _stick_to_bottom = true; }
    bool is_at_bottom() const { return _scroll >= max_scroll() - 0.5; }
    // Pixels per wheel step.
    void set_wheel_step(double px) { _wheel_step = px; }

    void draw_over(Canvas& canvas) override;

  protected:
    Vec2 content_minimum_size() const override;
    Margins content_margins() const override { return _margins; }
    void layout_children() override;
    void gui_input(InputEvent& e) override;

  private:
    void _place_children();

    double _separation;
    Margins _margins;
    double _scroll = 0.0;
    double _content_height = 0.0;
    bool _stick_to_bottom = false;
    double _wheel_step = 48.0;
    uint64_t _drag_press = 0; // UiRoot press count when the current drag began
    int _drag_pointer = 0;
    double _drag_travel = 0.0; // pixels moved before the drag became a scroll
    bool _drag_active = false;
};

} // namespace kw
