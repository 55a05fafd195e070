/*
 * Measures and paints a style box around its children. They share one content area instead of
 * being stacked, so the largest child on each axis sets the size, to which the style's margins are
 * added.
 */
#include "engine/ui/panel.h"

#include "engine/ui/theme.h"

namespace kw {

Panel::Panel(std::string name) : Panel(std::move(name), Theme::get().panel_style()) {}

Panel::Panel(std::string name, StyleBox style) : Control(std::move(name)), _style(style) {}

void Panel::draw(Canvas& canvas) {
    _style.draw(canvas, rect());
}

Vec2 Panel::content_minimum_size() const {
    Vec2 m;
    for (const Control* c : child_controls()) {
        const Vec2 cm = c->minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return {m.x + _style.content_margin.horizontal(), m.y + _style.content_margin.vertical()};
}

double Panel::height_for_width(double w) const {
    const Margins& m = _style.content_margin;
    double h = 0.0;
    for (const Control* c : child_controls())
        h = std::max(h, c->minimum_height_at(std::max(0.0, w - m.horizontal())));
    return std::max(h + m.vertical(), content_minimum_size().y);
}

ColorRect::ColorRect(std::string name, Color color) : Control(std::move(name)), _color(color) {}

void ColorRect::draw(Canvas& canvas) {
    // A clear rectangle costs no draw call.
    if (_color.a > 0.0f)
        canvas.fill_rect(rect(), _color, false);
}

} // namespace kw
