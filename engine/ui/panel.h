#pragma once

// Panel: a styled box (background, rounded corners, border, shadow) whose children sit inside
// its content margins. It grows to hold its largest child and takes the pointer, so clicks on a
// window do not fall through to what lies beneath.

#include "engine/ui/control.h"
#include "engine/ui/style_box.h"

namespace kw {

class Panel : public Control {
  public:
    explicit Panel(std::string name = {});
    Panel(std::string name, StyleBox style);

    const StyleBox& style() const { return _style; }
    void set_style(StyleBox s) { _style = s; }

    void draw(Canvas& canvas) override;
    double height_for_width(double w) const override;

  protected:
    Vec2 content_minimum_size() const override;
    Margins content_margins() const override { return _style.content_margin; }

  private:
    StyleBox _style;
};

// A plain rectangle of one colour (a backdrop, a divider).
class ColorRect : public Control {
  public:
    explicit ColorRect(std::string name = {}, Color color = Color::white());
    Color color() const { return _color; }
    void set_color(Color c) { _color = c; }
    void draw(Canvas& canvas) override;

  private:
    Color _color;
};

} // namespace kw
