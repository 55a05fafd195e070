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

ColorRect::ColorRect(std::string name, Color color) : Control(std::move(name)), _color(color) {}

void ColorRect::draw(Canvas& canvas) {
    if (_color.a > 0.0f)
        canvas.fill_rect(rect(), _color, false);
}

} // namespace kw
