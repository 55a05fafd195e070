/*
 * Lays text spans out on demand. _lines_at() wraps them and caches the lines and their total
 * height for one width; measuring and drawing both go through it, so they agree on where lines
 * break. Setters that affect the layout call _invalidate(), while colour and alignment are read
 * only when drawing and need no new layout.
 */
#include "engine/ui/rich_label.h"

#include "engine/media/font.h"
#include "engine/ui/theme.h"

#include <cmath>

namespace kw {

RichLabel::RichLabel(std::string name)
    : Control(std::move(name)), _base_font(Theme::get().font_medium()),
      _base_size(Theme::get().size_body), _base_color(Theme::get().text) {
    set_mouse_filter(MouseFilter::Ignore);
}

void RichLabel::add_text(std::string text) {
    // The unset font, size and colour are looked up at each use, so a later change to a base value
    // reaches this span too.
    add_span({std::move(text), nullptr, 0, std::nullopt});
}

void RichLabel::add_span(TextSpan span) {
    _spans.push_back(std::move(span));
    _invalidate();
}

void RichLabel::set_spans(std::vector<TextSpan> spans) {
    _spans = std::move(spans);
    _invalidate();
}

void RichLabel::clear() {
    _spans.clear();
    _invalidate();
}

std::string RichLabel::plain_text() const {
    std::string out;
    for (const TextSpan& s : _spans)
        out += s.text;
    return out;
}

void RichLabel::set_base_font(std::shared_ptr<Font> f) {
    // _font_of() dereferences the base font without a check, so null is replaced by the theme's
    // font.
    _base_font = f ? std::move(f) : Theme::get().font_medium();
    _invalidate();
}

void RichLabel::set_base_size(int s) {
    _base_size = s;
    _invalidate();
}

void RichLabel::set_line_spacing(double px) {
    _line_spacing = px;
    _invalidate();
}

void RichLabel::set_autowrap(bool on) {
    _autowrap = on;
    _invalidate();
}

const Font& RichLabel::_font_of(size_t span) const {
    // An index beyond the last span is allowed and gives the base font, so a line without runs can
    // be measured even when the label has no spans.
    return span < _spans.size() && _spans[span].font ? *_spans[span].font : *_base_font;
}

int RichLabel::_size_of(size_t span) const {
    return span < _spans.size() && _spans[span].size > 0 ? _spans[span].size : _base_size;
}

Color RichLabel::_color_of(size_t span) const {
    return span < _spans.size() && _spans[span].color ? *_spans[span].color : _base_color;
}

const std::vector<LaidLine>& RichLabel::_lines_at(double width) const {
    // Without wrapping every width maps to 0, so a resize does not cause a new layout.
    const double limit = _autowrap ? width : 0.0;
    if (limit != _cached_width) {
        _cached_width = limit;
        std::vector<std::string_view> texts;
        texts.reserve(_spans.size());
        for (const TextSpan& s : _spans)
            texts.emplace_back(s.text);
        // A label not laid out yet has no width: wrap at nothing rather than at every character.
        _lines =
            wrap_spans(texts, limit > 0.0 ? limit : 0.0, [this](size_t span, std::string_view t) {
                return _font_of(span).string_width(t, _size_of(span));
            });
        // Spacing goes between lines only: three lines of 20 with a spacing of 4 give 20 + 24 + 24
        // = 68.
        _height = 0.0;
        for (size_t i = 0; i < _lines.size(); ++i)
            _height += _line_metrics(_lines[i]).height + (i > 0 ? _line_spacing : 0.0);
    }
    return _lines;
}

// Takes the largest ascent and the largest line height separately, so runs of different sizes
// share one baseline and the tallest still fits.
RichLabel::Metrics RichLabel::_line_metrics(const LaidLine& line) const {
    Metrics m;
    auto take = [&](size_t span) {
        const Font& f = _font_of(span);
        const int size = _size_of(span);
        m.ascent = std::max(m.ascent, f.ascent(size));
        m.height = std::max(m.height, f.line_height(size));
    };
    // A blank line has no runs, yet must keep its height; the hint names the span whose font it
    // uses.
    if (line.runs.empty())
        take(line.span_hint);
    for (const LaidRun& r : line.runs)
        take(r.span);
    return m;
}

double RichLabel::height_for_width(double w) const {
    // Called for its side effect: it brings _height up to date for this width.
    _lines_at(w);
    return _height;
}

Vec2 RichLabel::content_minimum_size() const {
    const std::vector<LaidLine>& lines = _lines_at(rect().w);
    double widest = 0.0;
    if (!_autowrap)
        for (const LaidLine& l : lines)
            widest = std::max(widest, l.width);
    // A wrapping label asks for no width, since it can fit a narrow one by growing taller; the
    // height is that at its current width.
    return {widest, _height};
}

void RichLabel::draw(Canvas& canvas) {
    const Rect r = rect();
    const std::vector<LaidLine>& lines = _lines_at(r.w);
    double y = r.y;
    for (const LaidLine& line : lines) {
        const Metrics m = _line_metrics(line);
        // The share of the leftover width that goes to the left of the line: a 120 pixel line
        // centred in 200 starts 40 pixels in.
        const double f = _h_align == HAlign::Left ? 0.0 : _h_align == HAlign::Center ? 0.5 : 1.0;
        const double x0 = std::round(r.x + (r.w - line.width) * f);
        // Only the drawn position is rounded to whole pixels; y keeps its fraction, so rounding
        // errors do not add up from line to line.
        const double baseline = std::round(y + m.ascent);
        for (const LaidRun& run : line.runs)
            canvas.draw_text(_font_of(run.span), _size_of(run.span), {x0 + run.x, baseline},
                             run.text, _color_of(run.span));
        y += m.height + _line_spacing;
    }
}

} // namespace kw
