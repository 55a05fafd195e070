#include "engine/ui/style_box.h"

#include "engine/render/canvas.h"

#include <algorithm>

namespace kw {

namespace {

// Layers of decreasing alpha give a cheap soft shadow without a blur pass.
constexpr int SHADOW_LAYERS = 4;

} // namespace

void StyleBox::draw(Canvas& canvas, Rect r) const {
    if (r.w <= 0.0 || r.h <= 0.0)
        return;
    const double radius = std::min(corner_radius, std::min(r.w, r.h) * 0.5);
    if (shadow_color.a > 0.0f && shadow_size > 0.0) {
        const Rect base{r.position() + shadow_offset, r.size()};
        for (int i = SHADOW_LAYERS; i >= 1; --i) {
            const double grow = shadow_size * i / SHADOW_LAYERS;
            const float alpha = shadow_color.a / static_cast<float>(SHADOW_LAYERS + 1);
            canvas.fill_rounded_rect(base.grown(grow), radius + grow,
                                     shadow_color.with_alpha(alpha));
        }
    }
    if (bg.a > 0.0f) {
        if (radius > 0.0)
            canvas.fill_rounded_rect(r, radius, bg);
        else
            canvas.fill_rect(r, bg, false);
    }
    if (border_color.a > 0.0f && border_width > 0.0) {
        // The stroke is centred on its path: inset by half a width keeps it inside the box.
        const Rect inner = r.grown(-border_width * 0.5);
        if (radius > 0.0)
            canvas.stroke_rounded_rect(inner, std::max(0.0, radius - border_width * 0.5),
                                       border_color, border_width);
        else
            canvas.stroke_rect(inner, border_color, border_width, false);
    }
}

} // namespace kw
