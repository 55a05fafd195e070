#pragma once

// The first scene until the real ones arrive: the engine at work. Two identical demo
// panels, the left drawn with antialiasing and the right without, each with a small pitch
// (texture, clipped stripes, lines and arcs), players, a ball moved by a tween, strokes of
// several widths, filled shapes and texts in a few sizes.

#include "engine/core/node.h"
#include "engine/core/rect.h"

#include <memory>

namespace kw {

class Font;
class Texture;
class Tween;

class PlaceholderScene : public Node {
  public:
    static constexpr Vec2 DESIGN_SIZE{1280, 720}; // laid out for this, scaled to fit the view

    PlaceholderScene();
    ~PlaceholderScene() override;

    void ready() override;
    void update(double dt) override;
    void draw(Canvas& canvas) override;

    double ball_progress() const { return _ball_t; } // 0..1 across the pitch, tweened

  private:
    void _start_ball_tween();
    void _draw_panel(Canvas& canvas, Rect panel, bool antialiased) const;
    void _draw_pitch(Canvas& canvas, Rect pitch, bool antialiased) const;
    void _draw_strokes(Canvas& canvas, Rect area, bool antialiased) const;
    void _draw_shapes(Canvas& canvas, Rect area, bool antialiased) const;

    std::shared_ptr<Font> _title_font;
    std::shared_ptr<Font> _text_font;
    std::shared_ptr<Texture> _grass;
    std::shared_ptr<Tween> _ball_tween;
    double _ball_t = 0.0;
    double _time = 0.0; // seconds since the scene started
};

} // namespace kw
