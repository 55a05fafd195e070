#pragma once

// RichLabel: text built from spans, each with its own font, size and colour, wrapped at word
// boundaries to the label's width (inside a word only when that word alone is wider than a
// line). Its height grows with the content; it ignores the pointer. Span text is shown
// literally: there is no markup to escape.

#include "engine/ui/control.h"
#include "engine/ui/text_layout.h"

#include <memory>
#include <optional>

namespace kw {

class Font;

struct TextSpan {
    std::string text;
    std::shared_ptr<Font> font; // nullptr: the label's base font
    int size = 0;               // 0: the label's base size
    std::optional<Color> color; // none: the label's base colour
};

class RichLabel : public Control {
  public:
    explicit RichLabel(std::string name = {});

    // A span in the base style.
    void add_text(std::string text);
    void add_span(TextSpan span);
    void set_spans(std::vector<TextSpan> spans);
    void clear();
    const std::vector<TextSpan>& spans() const { return _spans; }
    // The spans' texts joined.
    std::string plain_text() const;

    void set_base_font(std::shared_ptr<Font> f);
    void set_base_size(int s);
    void set_base_color(Color c) { _base_color = c; }
    void set_h_align(HAlign a) { _h_align = a; }
    // Extra pixels between lines.
    void set_line_spacing(double px);
    // Off: no wrapping; the label asks for its widest line.
    void set_autowrap(bool on);

    // The lines at the current width.
    const std::vector<LaidLine>& lines() const { return _lines_at(rect().w); }
    double height_for_width(double w) const override;

    void draw(Canvas& canvas) override;

  protected:
    Vec2 content_minimum_size() const override;

  private:
    struct Metrics {
        double ascent = 0.0;
        double height = 0.0;
    };
    const Font& _font_of(size_t span) const;
    int _size_of(size_t span) const;
    Color _color_of(size_t span) const;
    const std::vector<LaidLine>& _lines_at(double width) const;
    Metrics _line_metrics(const LaidLine& line) const;
    void _invalidate() { _cached_width = -2.0; }

    std::vector<TextSpan> _spans;
    std::shared_ptr<Font> _base_font;
    int _base_size;
    Color _base_color;
    HAlign _h_align = HAlign::Left;
    double _line_spacing = 0.0;
    bool _autowrap = true;

    mutable double _cached_width = -2.0;
    mutable std::vector<LaidLine> _lines;
    mutable double _height = 0.0;
};

} // namespace kw
