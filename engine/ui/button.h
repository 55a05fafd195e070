#pragma once

// Button: a text button in the theme's look. Flat buttons have no background at rest (rows,
// toolbar items); primary buttons are filled with the accent colour (the main action).

#include "engine/ui/base_button.h"
#include "engine/ui/style_box.h"

#include <array>
#include <memory>
#include <optional>

namespace kw {

class Font;

class Button : public BaseButton {
  public:
    explicit Button(std::string text = {}, std::string name = {});

    const std::string& text() const { return _text; }
    void set_text(std::string t) { _text = std::move(t); }
    void set_flat(bool f) { _flat = f; }
    bool is_flat() const { return _flat; }
    void set_primary(bool p) { _primary = p; }
    bool is_primary() const { return _primary; }
    void set_font(std::shared_ptr<Font> f);
    const std::shared_ptr<Font>& font() const { return _font; }
    void set_font_size(int s) { _size = s; }
    int font_size() const { return _size; }
    // Text colour in every state but Disabled.
    void set_text_color(Color c) { _text_color = c; }
    void set_h_align(HAlign a) { _h_align = a; }

    // Replaces the theme's box for one state.
    void set_style(State s, StyleBox box) { _custom[static_cast<size_t>(s)] = box; }
    StyleBox style_for(State s) const;
    Color text_color_for(State s) const;

    void draw(Canvas& canvas) override;
    void draw_over(Canvas& canvas) override;

  protected:
    Vec2 content_minimum_size() const override;

  private:
    std::string _text;
    std::shared_ptr<Font> _font;
    int _size;
    std::optional<Color> _text_color;
    HAlign _h_align = HAlign::Center;
    bool _flat = false;
    bool _primary = false;
    std::array<std::optional<StyleBox>, 4> _custom;
};

} // namespace kw
