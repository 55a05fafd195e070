/*
 * Works out which part of an image goes where in a box, and draws a control's image with the
 * result. The stretch mode affects only the two rectangles; the canvas call is the same for each
 * mode.
 */
#include "engine/ui/texture_rect.h"

#include "engine/render/texture.h"

#include <algorithm>

namespace kw {

std::pair<Rect, Rect> texture_placement(Vec2 tex, Rect box, StretchMode mode) {
    const Rect full_src{0, 0, tex.x, tex.y};
    // Keeps the divisions by the image size below from dividing by zero.
    if (tex.x <= 0 || tex.y <= 0)
        return {full_src, box};
    switch (mode) {
    case StretchMode::Scale:
        return {full_src, box};
    case StretchMode::Keep:
        return {full_src, {box.position(), tex}};
    case StretchMode::KeepCentered:
        return {full_src, {box.center() - tex * 0.5, tex}};
    case StretchMode::KeepAspectCentered: {
        // The smaller ratio makes both sides fit: a 200x100 image in a 100x100 box gets 0.5, is
        // drawn 100x50 and leaves 25 pixels above and below.
        const double s = std::min(box.w / tex.x, box.h / tex.y);
        const Vec2 size = tex * s;
        return {full_src, {box.center() - size * 0.5, size}};
    }
    case StretchMode::KeepAspectCovered: {
        // Scale to cover, then cut the source down to the part that lands inside the box.
        const double s = std::max(box.w / tex.x, box.h / tex.y);
        // The box measured in image pixels. For 200x100 in a 100x100 box the scale is 1, so the
        // middle 100 columns are used, starting at x 50.
        const Vec2 src_size{box.w / s, box.h / s};
        const Rect src{(tex.x - src_size.x) * 0.5, (tex.y - src_size.y) * 0.5, src_size.x,
                       src_size.y};
        return {src, box};
    }
    }
    return {full_src, box};
}

TextureRect::TextureRect(std::string name, std::shared_ptr<Texture> texture)
    : Control(std::move(name)), _texture(std::move(texture)) {
    set_mouse_filter(MouseFilter::Pass);
}

Vec2 TextureRect::content_minimum_size() const {
    if (_expand || !_texture)
        return {};
    return {static_cast<double>(_texture->width()), static_cast<double>(_texture->height())};
}

void TextureRect::draw(Canvas& canvas) {
    if (!_texture)
        return;
    const Vec2 tex{static_cast<double>(_texture->width()), static_cast<double>(_texture->height())};
    const auto [src, dst] = texture_placement(tex, rect(), _stretch);
    canvas.draw_texture(*_texture, src, dst);
}

} // namespace kw
