#include "engine/ui/button.h"

#include "engine/media/font.h"
#include "engine/ui/text_box.h"
#include "engine/ui/theme.h"

namespace kw {

Button::Button(std::string text, std::string name)
    : BaseButton(std::move(name)), _text(std::move(text)), _font(Theme::get().font_black()),
      _size(Theme::get().size_button) {}

void Button::set_font(std::shared_ptr<Font> f) {
    _font = f ? std::move(f) : Theme::get().font_black();
}

StyleBox Button::style_for(State s) const {
    if (const auto& custom = _custom[static_cast<size_t>(s)])
        return *custom;
    const Theme& th = Theme::get();
    StyleBox box;
    box.corner_radius = th.radius_button;
    box.content_margin = Margins::symmetric(th.button_padding_x, th.button_padding_y);
    if (_primary) {
        switch (s) {
        case State::Normal:
            box.bg = th.accent;
            break;
        case State::Hover:
            box.bg = th.accent_hover;
            break;
        case State::Pressed:
            box.bg = th.accent_pressed;
            break;
        case State::Disabled:
            box.bg = th.accent.with_alpha(0.3f);
            break;
        }
        // A light top edge makes the filled button read as raised glass.
        box.border_color = Color{1, 1, 1, s == State::Disabled ? 0.05f : 0.18f};
        box.border_width = th.border_width;
        return box;
    }
    switch (s) {
    case State::Normal:
        box.bg = _flat ? Color::transparent() : th.button_bg;
        break;
    case State::Hover:
        box.bg = th.button_hover;
        break;
    case State::Pressed:
        box.bg = th.button_pressed;
        break;
    case State::Disabled:
        box.bg = _flat ? Color::transparent() : th.button_disabled;
        break;
    }
    if (!_flat) {
        box.border_color = s == State::Hover ? th.edge.with_alpha(0.2f) : th.edge;
        box.border_width = th.border_width;
    }
    return box;
}

Color Button::text_color_for(State s) const {
    const Theme& th = Theme::get();
    if (s == State::Disabled)
        return th.text_disabled;
    if (_text_color)
        return *_text_color;
    return _primary ? th.text_on_accent : th.text;
}

Vec2 Button::content_minimum_size() const {
    const Margins m = style_for(State::Normal).content_margin;
    const double w = _text.empty() ? 0.0 : _font->string_width(_text, _size);
    return {w + m.horizontal(), _font->line_height(_size) + m.vertical()};
}

void Button::draw(Canvas& canvas) {
    const State s = state();
    const StyleBox box = style_for(s);
    box.draw(canvas, rect());
    if (!_text.empty()) {
        const Rect inner = box.content_margin.shrink(rect());
        const double w = _font->string_width(_text, _size);
        // Pressed text sinks a pixel, as a pushed key does.
        const double sink = s == State::Pressed ? 1.0 : 0.0;
        const Vec2 at{text_left(w, inner, _h_align),
                      text_baseline(*_font, _size, inner, VAlign::Center) + sink};
        canvas.draw_text(*_font, _size, at, _text, text_color_for(s));
    }
}

void Button::draw_over(Canvas& canvas) {
    draw_focus_frame(canvas, style_for(state()).corner_radius);
}

} // namespace kw
