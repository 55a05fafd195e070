#include "engine/ui/label.h"

#include "engine/media/font.h"
#include "engine/ui/text_box.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/theme.h"

namespace kw {

Label::Label(std::string text, std::string name)
    : Control(std::move(name)), _text(std::move(text)), _font(Theme::get().font_medium()),
      _size(Theme::get().size_body), _color(Theme::get().text) {
    set_mouse_filter(MouseFilter::Ignore);
}

void Label::set_font(std::shared_ptr<Font> f) {
    _font = f ? std::move(f) : Theme::get().font_medium();
}

double Label::text_width() const {
    if (_measured_text != _text || _measured_font != _font.get() || _measured_size != _size) {
        _measured_text = _text;
        _measured_font = _font.get();
        _measured_size = _size;
        _measured_width = _font->string_width(_text, _size);
        _elided_width = -1.0;
    }
    return _measured_width;
}

std::string Label::displayed_text() const {
    const double width = rect().w;
    if (!_ellipsis || text_width() <= width)
        return _text;
    if (_elided_width != width || _elided_for != _text) {
        _elided_for = _text;
        _elided_width = width;
        _elided = elide_text(
            _text, width, [this](std::string_view s) { return _font->string_width(s, _size); },
            Theme::get().ellipsis);
    }
    return _elided;
}

Vec2 Label::content_minimum_size() const {
    return {_ellipsis ? 0.0 : text_width(), _font->line_height(_size)};
}

void Label::draw(Canvas& canvas) {
    if (_text.empty())
        return;
    const std::string shown = displayed_text();
    if (shown.empty())
        return;
    const double w =
        shown.size() == _text.size() ? text_width() : _font->string_width(shown, _size);
    const Vec2 at{text_left(w, rect(), _h_align), text_baseline(*_font, _size, rect(), _v_align)};
    if (_shadow.a > 0.0f)
        canvas.draw_text(*_font, _size, at + _shadow_offset, shown, _shadow);
    canvas.draw_text(*_font, _size, at, shown, _color);
}

} // namespace kw
