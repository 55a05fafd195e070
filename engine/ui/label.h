#pragma once

// Label: text in a font, size and colour, aligned in its rectangle; a '\n' starts another line
// ("Match\nPaused"). With the ellipsis on, it asks for no width of its own and each line wider
// than the rectangle shows the longest start of it that fits followed by an ellipsis.

#include "engine/ui/control.h"

#include <memory>
#include <vector>

namespace kw {

class Font;

class Label : public Control {
  public:
    explicit Label(std::string text = {}, std::string name = {});

    const std::string& text() const { return _text; }
    void set_text(std::string t) { _text = std::move(t); }
    const std::shared_ptr<Font>& font() const { return _font; }
    void set_font(std::shared_ptr<Font> f);
    int font_size() const { return _size; }
    void set_font_size(int s) { _size = s; }
    Color color() const { return _color; }
    void set_color(Color c) { _color = c; }
    void set_h_align(HAlign a) { _h_align = a; }
    HAlign h_align() const { return _h_align; }
    void set_v_align(VAlign a) { _v_align = a; }
    VAlign v_align() const { return _v_align; }
    void set_ellipsis(bool on) { _ellipsis = on; }
    bool has_ellipsis() const { return _ellipsis; }
    // A soft drop shadow under the text (transparent: none).
    void set_shadow(Color c, Vec2 offset = {0, 1}) {
        _shadow = c;
        _shadow_offset = offset;
    }

    // The text as drawn at the current width: lines cut with the ellipsis where they do not fit.
    std::string displayed_text() const;
    // Width of the widest line.
    double text_width() const;

    void draw(Canvas& canvas) override;

  protected:
    Vec2 content_minimum_size() const override;

  private:
    std::string _text;
    std::shared_ptr<Font> _font;
    int _size;
    Color _color;
    HAlign _h_align = HAlign::Left;
    VAlign _v_align = VAlign::Center;
    bool _ellipsis = false;
    Color _shadow = Color::transparent();
    Vec2 _shadow_offset;

    struct Line {
        std::string text;
        double width = 0.0;
        mutable double fitted_for = -1.0; // the width `fitted` was cut for
        mutable std::string fitted;
    };
    // The lines and their widths, measured again only when text, font or size change.
    const std::vector<Line>& _lines() const;
    // The line as shown in `width` pixels.
    const std::string& _fitted(const Line& line, double width) const;

    mutable std::vector<Line> _measured;
    mutable std::string _measured_text;
    mutable const Font* _measured_font = nullptr;
    mutable int _measured_size = -1;
    mutable double _widest = 0.0;
};

} // namespace kw
