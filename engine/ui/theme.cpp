/*
 * Builds box styles from the theme's current values and loads its two fonts on demand. Each style
 * is a fresh copy, so a changed theme value reaches only styles built afterwards. A loaded font is
 * kept, so changing its path later has no effect.
 */
#include "engine/ui/theme.h"

#include "engine/media/font.h"

namespace kw {

StyleBox Theme::window_style() const {
    StyleBox s;
    s.bg = window_bg;
    s.corner_radius = radius_window;
    s.border_color = edge;
    s.border_width = border_width;
    s.shadow_color = shadow;
    s.shadow_size = 14.0;
    // Moved down by 6, the 14-pixel shadow reaches 20 pixels below the window but only 8 above it.
    s.shadow_offset = {0.0, 6.0};
    s.content_margin = Margins::all(window_padding);
    return s;
}

// The shadow stays transparent, so StyleBox::draw skips it; the same holds for fields.
StyleBox Theme::panel_style() const {
    StyleBox s;
    s.bg = panel_bg;
    s.corner_radius = radius_button;
    s.border_color = edge;
    s.border_width = border_width;
    s.content_margin = Margins::all(spacing);
    return s;
}

StyleBox Theme::field_style() const {
    StyleBox s;
    s.bg = field_bg;
    s.corner_radius = radius_field;
    s.border_color = field_edge;
    s.border_width = border_width;
    s.content_margin = Margins::symmetric(field_padding_x, field_padding_y);
    return s;
}

StyleBox Theme::tooltip_style() const {
    StyleBox s;
    s.bg = tooltip_bg;
    s.corner_radius = radius_small + 2.0;
    s.border_color = edge;
    s.border_width = border_width;
    s.shadow_color = shadow;
    s.shadow_size = 6.0;
    s.shadow_offset = {0.0, 2.0};
    s.content_margin = Margins::symmetric(9.0, 6.0);
    return s;
}

std::shared_ptr<Font> Theme::font_medium() const {
    if (!_medium)
        _medium = Font::load(font_medium_path);
    return _medium;
}

std::shared_ptr<Font> Theme::font_black() const {
    if (!_black)
        _black = Font::load(font_black_path);
    return _black;
}

// Built on the first call and returned by non-const reference, so changes are seen wherever the
// theme is read later.
Theme& Theme::get() {
    static Theme theme;
    return theme;
}

} // namespace kw
