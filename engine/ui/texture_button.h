#pragma once

// TextureButton: a button drawn with images, one per state (the normal one stands in for any
// state without its own).

#include "engine/ui/base_button.h"
#include "engine/ui/texture_rect.h"

#include <memory>

namespace kw {

class Texture;

class TextureButton : public BaseButton {
  public:
    explicit TextureButton(std::string name = {}, std::shared_ptr<Texture> normal = nullptr);

    void set_texture_normal(std::shared_ptr<Texture> t) { _normal = std::move(t); }
    void set_texture_hover(std::shared_ptr<Texture> t) { _hover = std::move(t); }
    void set_texture_pressed(std::shared_ptr<Texture> t) { _pressed = std::move(t); }
    void set_texture_disabled(std::shared_ptr<Texture> t) { _disabled = std::move(t); }
    void set_stretch_mode(StretchMode m) { _stretch = m; }
    // On: the images ask for no size; the layout decides.
    void set_expand(bool e) { _expand = e; }

    // The image for the current state.
    const Texture* current_texture() const;

    void draw(Canvas& canvas) override;
    void draw_over(Canvas& canvas) override;

  protected:
    Vec2 content_minimum_size() const override;

  private:
    std::shared_ptr<Texture> _normal, _hover, _pressed, _disabled;
    StretchMode _stretch = StretchMode::KeepAspectCentered;
    bool _expand = false;
};

} // namespace kw
