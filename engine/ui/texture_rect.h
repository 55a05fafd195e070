#pragma once

// TextureRect: an image in a rectangle. It asks for the image's size unless told to expand,
// and lets the pointer through to its parent unless its mouse filter says otherwise.

#include "engine/ui/control.h"

#include <memory>
#include <utility>

namespace kw {

class Texture;

enum class StretchMode {
    Scale,              // fills the rectangle, aspect not kept
    Keep,               // natural size at the top-left
    KeepCentered,       // natural size, centred
    KeepAspectCentered, // as large as fits, aspect kept, centred
    KeepAspectCovered   // covers the rectangle, aspect kept, the overflow cut off
};

// Source (texture pixels) and destination rectangles that draw a `tex_size` image into `box`.
std::pair<Rect, Rect> texture_placement(Vec2 tex_size, Rect box, StretchMode mode);

class TextureRect : public Control {
  public:
    explicit TextureRect(std::string name = {}, std::shared_ptr<Texture> texture = nullptr);

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_texture(std::shared_ptr<Texture> t) { _texture = std::move(t); }
    void set_stretch_mode(StretchMode m) { _stretch = m; }
    StretchMode stretch_mode() const { return _stretch; }
    // On: the image asks for no size; the layout decides.
    void set_expand(bool e) { _expand = e; }

    void draw(Canvas& canvas) override;

  protected:
    Vec2 content_minimum_size() const override;

  private:
    std::shared_ptr<Texture> _texture;
    StretchMode _stretch = StretchMode::Scale;
    bool _expand = false;
};

} // namespace kw
