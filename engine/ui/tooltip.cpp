/*
 * Decides when the hovered control's tooltip appears, where its box goes and how it is drawn. The
 * hover call sets source and anchor, advance adds up time until the delay is reached, and dismiss
 * blocks it until hover reports a different source. The source pointer is only compared here, not
 * followed.
 */
#include "engine/ui/tooltip.h"

#include "engine/media/font.h"
#include "engine/render/canvas.h"
#include "engine/ui/theme.h"

#include <algorithm>

namespace kw {

namespace {

constexpr Vec2 POINTER_GAP{12.0, 20.0}; // pixels from the pointer to the box's corner
constexpr double EDGE = 4.0;            // pixels kept from the window's edges

} // namespace

void Tooltip::hover(const Control* source, std::string text, Vec2 pointer) {
    // Empty text counts as no source, so it also hides a tooltip being shown.
    if (text.empty())
        source = nullptr;
    if (source != _source) {
        _source = source;
        _text = std::move(text);
        _rest = 0.0;
        _shown = false;
        _dismissed = false;
    }
    // Once shown, the anchor is frozen and the box does not follow the pointer.
    if (!_shown)
        _pointer = pointer;
}

void Tooltip::dismiss() {
    _shown = false;
    _dismissed = true;
}

void Tooltip::advance(double dt) {
    if (!_source || _dismissed || _shown)
        return;
    _rest += dt;
    if (_rest >= Theme::get().tooltip_delay)
        _shown = true;
}

Rect Tooltip::box(Vec2 window) const {
    const Theme& th = Theme::get();
    const StyleBox style = th.tooltip_style();
    const auto font = th.font_medium();
    const double w = font->string_width(_text, th.size_small) + style.content_margin.horizontal();
    const double h = font->line_height(th.size_small) + style.content_margin.vertical();
    Vec2 p = _pointer + POINTER_GAP;
    // Slides left to stay inside: with a window 800 wide, a box of 100 and the pointer at 750, x
    // would be 762 and becomes 696.
    if (p.x + w > window.x - EDGE)
        p.x = std::max(EDGE, window.x - EDGE - w);
    // Flips above the pointer instead of sliding up over it; a window too short for that pins the
    // box near the top edge.
    if (p.y + h > window.y - EDGE)
        p.y = std::max(EDGE, _pointer.y - h - EDGE);
    return {p.x, p.y, w, h};
}

void Tooltip::draw(Canvas& canvas, Vec2 window) const {
    if (!_shown)
        return;
    const Theme& th = Theme::get();
    const StyleBox style = th.tooltip_style();
    const auto font = th.font_medium();
    const Rect r = box(window);
    style.draw(canvas, r);
    const Rect inner = style.content_margin.shrink(r);
    const double text_h = font->ascent(th.size_small) + font->descent(th.size_small);
    // The box height comes from the line height, but the ascent-to-descent band is what gets
    // centred in it.
    const double baseline = inner.y + (inner.h - text_h) * 0.5 + font->ascent(th.size_small);
    canvas.draw_text(*font, th.size_small, {inner.x, baseline}, _text, th.text);
}

} // namespace kw
