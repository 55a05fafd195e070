/*
 * Turns each alignment into a share of the free space, 0, 0.5 or 1, and rounds the result to a
 * whole pixel.
 */
#include "engine/ui/text_box.h"

#include "engine/media/font.h"

#include <cmath>

namespace kw {

double text_baseline(const Font& font, int size, Rect box, VAlign align) {
    const double ascent = font.ascent(size);
    const double band = ascent + font.descent(size);
    const double f = align == VAlign::Top ? 0.0 : align == VAlign::Center ? 0.5 : 1.0;
    // Whole pixels keep glyphs crisp.
    return std::round(box.y + (box.h - band) * f + ascent);
}

double text_left(double width, Rect box, HAlign align) {
    const double f = align == HAlign::Left ? 0.0 : align == HAlign::Center ? 0.5 : 1.0;
    // Text wider than the box makes the difference negative: centred, it overhangs both sides;
    // right-aligned, only the left.
    return std::round(box.x + (box.w - width) * f);
}

} // namespace kw
