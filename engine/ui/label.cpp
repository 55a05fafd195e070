/*
 * Splits text into lines, measures them once and draws them as one aligned block. Sizing, drawing
 * and the displayed text all go through the cached lines, which are rebuilt lazily when a
 * comparison with the last measured text, font and size finds a difference. Setters therefore only
 * store values. Each line also remembers its latest shortened form and the width it was made for.
 */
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

// A null font falls back to the theme's, since measuring and drawing dereference _font unchecked.
void Label::set_font(std::shared_ptr<Font> f) {
    _font = f ? std::move(f) : Theme::get().font_medium();
}

// The returned reference points into the cache, so it holds until a later call measures again.
// Rebuilding also throws away the shortened forms stored in the old lines.
const std::vector<Label::Line>& Label::_lines() const {
    if (_measured_text != _text || _measured_font != _font.get() || _measured_size != _size) {
        _measured_text = _text;
        _measured_font = _font.get();
        _measured_size = _size;
        _measured.clear();
        _widest = 0.0;
        size_t start = 0;
        // Runs at least once, so empty text still gives one empty line and the label keeps one
        // line of height. A trailing break counts too: "a\n" gives "a" and "".
        for (;;) {
            const size_t end = _text.find('\n', start);
            Line line;
            line.text =
                _text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            line.width = _font->string_width(line.text, _size);
            _widest = std::max(_widest, line.width);
            _measured.push_back(std::move(line));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return _measured;
}

double Label::text_width() const {
    // Called for its side effect: it brings _widest up to date before the read.
    _lines();
    return _widest;
}

const std::string& Label::_fitted(const Line& line, double width) const {
    if (!_ellipsis || line.width <= width)
        return line.text;
    // The initial -1 matches no real width, so the first request cuts the text; later ones at the
    // same width reuse the result.
    if (line.fitted_for != width) {
        line.fitted_for = width;
        line.fitted = elide_text(
            line.text, width, [this](std::string_view s) { return _font->string_width(s, _size); },
            Theme::get().ellipsis);
    }
    return line.fitted;
}

std::string Label::displayed_text() const {
    std::string out;
    for (const Line& line : _lines()) {
        if (&line != &_measured.front())
            out += '\n';
        out += _fitted(line, rect().w);
    }
    return out;
}

Vec2 Label::content_minimum_size() const {
    const double lines = static_cast<double>(_lines().size());
    return {_ellipsis ? 0.0 : text_width(), _font->line_height(_size) * lines};
}

void Label::draw(Canvas& canvas) {
    if (_text.empty())
        return;
    const Rect r = rect();
    const std::vector<Line>& lines = _lines();
    const double step = _font->line_height(_size);
    // The block of lines is placed as one line would be, then each line steps down from it.
    const Rect first{r.x, r.y, r.w, r.h - step * static_cast<double>(lines.size() - 1)};
    double baseline = text_baseline(*_font, _size, first, _v_align);
    for (const Line& line : lines) {
        const std::string& shown = _fitted(line, r.w);
        if (!shown.empty()) {
            const double w =
                shown.size() == line.text.size() ? line.width : _font->string_width(shown, _size);
            const Vec2 at{text_left(w, r, _h_align), baseline};
            if (_shadow.a > 0.0f)
                canvas.draw_text(*_font, _size, at + _shadow_offset, shown, _shadow);
            canvas.draw_text(*_font, _size, at, shown, _color);
        }
        // Empty lines draw nothing but still advance, which keeps blank lines visible as space.
        baseline += step;
    }
}

} // namespace kw
