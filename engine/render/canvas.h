#pragma once

// The drawing API. Everything is immediate: callers issue the whole picture every frame.
// Positions go through the current transform (screen = world * scale + offset); colours are
// multiplied by the modulate stack; drawing is limited to the clip stack's rectangle.

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kw {

class Font;
class Texture;

struct Transform2D {
    double scale = 1.0;
    Vec2 offset;

    Vec2 apply(Vec2 p) const { return p * scale + offset; }
    Rect apply(Rect r) const { return {apply(r.position()), r.size() * scale}; }
    Vec2 inverse_apply(Vec2 screen) const { return (screen - offset) / scale; }
    bool operator==(const Transform2D&) const = default;
};

class Canvas {
  public:
    virtual ~Canvas() = default;

    void set_transform(Transform2D t) { _transform = t; }
    const Transform2D& transform() const { return _transform; }
    void reset_transform() { _transform = {}; }

    // Each push multiplies the colour in force, so nested opacities compose.
    void push_modulate(Color c);
    void pop_modulate();
    Color modulate() const;

    // Screen-space clip; a nested clip is the intersection with the one in force.
    void push_clip(Rect screen_rect);
    void pop_clip();
    std::optional<Rect> clip() const;

    // Every shape has the antialiasing switch; texts and textures have none.
    virtual void fill_rect(Rect r, Color c, bool antialiased = true) = 0;
    virtual void stroke_rect(Rect r, Color c, double width, bool antialiased = true) = 0;
    virtual void fill_rounded_rect(Rect r, double radius, Color c, bool antialiased = true) = 0;
    virtual void stroke_rounded_rect(Rect r, double radius, Color c, double width,
                                     bool antialiased = true) = 0;
    // `src` in texture pixels.
    virtual void draw_texture(const Texture& tex, Rect src, Rect dst,
                              Color modulate = Color::white()) = 0;
    virtual void draw_line(Vec2 a, Vec2 b, Color c, double width, bool antialiased = true) = 0;
    virtual void draw_polyline(const std::vector<Vec2>& points, Color c, double width,
                               bool antialiased = true) = 0;
    // Angles in radians from +x towards +y; `point_count` points lie on the arc, ends included.
    virtual void draw_arc(Vec2 center, double radius, double start_angle, double end_angle,
                          int point_count, Color c, double width, bool antialiased = true) = 0;
    virtual void fill_circle(Vec2 center, double radius, Color c, bool antialiased = true) = 0;
    virtual void fill_polygon(const std::vector<Vec2>& points, Color c,
                              bool antialiased = true) = 0;
    // `size` in pixels at scale 1.
    virtual void draw_text(const Font& font, int size, Vec2 baseline_left, std::string_view utf8,
                           Color c) = 0;
    virtual Vec2 viewport_size() const = 0; // screen pixels

    // Layers: pictures in screen pixels kept between frames, drawn once and then shown with
    // one copy. A canvas (or a frame) without them answers nothing and false, and the caller
    // draws straight onto the screen.
    //
    // A layer of `w` x `h` pixels; nothing when this canvas has no layers or none that large.
    virtual std::shared_ptr<Texture> make_layer(int w, int h);
    // Whether layers can be drawn into and shown in the frame in progress.
    virtual bool layers_available() const { return false; }
    // The drawing that follows goes into `layer`, first filled with `clear`, until end_layer().
    // Transform, modulate and clip stay the caller's: the layer's pixels are its screen.
    virtual bool begin_layer(Texture& layer, Color clear);
    virtual void end_layer() {}
    // Shows the whole layer 1:1 with its top-left corner on the screen pixel `top_left`. The
    // layer is opaque: its pixels replace the screen's.
    virtual void draw_layer(const Texture& layer, Vec2 top_left);

  protected:
    // Backends that clip in hardware follow the stack here.
    virtual void clip_changed() {}

  private:
    Transform2D _transform;
    std::vector<Color> _modulates;
    std::vector<Rect> _clips;
};

} // namespace kw
