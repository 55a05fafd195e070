/*
 * Draws a button from up to four images, picked by the state that the base button reports. A state
 * without its own image falls back to the normal one, which draw then tints for the disabled and
 * pressed states. Fitting the image into the rectangle is left to texture_placement.
 */
#include "engine/ui/texture_button.h"

#include "engine/render/texture.h"
#include "engine/ui/theme.h"

namespace kw {

TextureButton::TextureButton(std::string name, std::shared_ptr<Texture> normal)
    : BaseButton(std::move(name)), _normal(std::move(normal)) {}

const Texture* TextureButton::current_texture() const {
    const std::shared_ptr<Texture>* pick = &_normal;
    switch (state()) {
    case State::Normal:
        break;
    case State::Hover:
        pick = &_hover;
        break;
    case State::Pressed:
        pick = &_pressed;
        break;
    case State::Disabled:
        pick = &_disabled;
        break;
    }
    // The normal image may be missing too; the result is then null and draw paints nothing.
    return *pick ? pick->get() : _normal.get();
}

Vec2 TextureButton::content_minimum_size() const {
    // Only the normal image sets the size, so images of other sizes do not change the layout as
    // the state changes.
    if (_expand || !_normal)
        return {};
    return {static_cast<double>(_normal->width()), static_cast<double>(_normal->height())};
}

void TextureButton::draw(Canvas& canvas) {
    const Texture* tex = current_texture();
    if (!tex)
        return;
    const Vec2 size{static_cast<double>(tex->width()), static_cast<double>(tex->height())};
    const auto [src, dst] = texture_placement(size, rect(), _stretch);
    // States without an image of their own still read: dimmed when disabled, darker when held.
    Color mod = Color::white();
    if (state() == State::Disabled && !_disabled)
        mod = Color{1, 1, 1, 0.4f};
    if (state() == State::Pressed && !_pressed)
        mod = Color{0.75f, 0.75f, 0.75f, 1};
    canvas.draw_texture(*tex, src, dst, mod);
}

void TextureButton::draw_over(Canvas& canvas) {
    draw_focus_frame(canvas, Theme::get().radius_small);
}

} // namespace kw
