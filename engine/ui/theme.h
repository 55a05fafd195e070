#pragma once

// The look shared by every window, popup and HUD element: fonts, sizes, colours, corner radii
// and spacings. Widgets take their defaults from here when they are made, so later screens look
// like one product; a screen that wants a different look for one control sets it on that control.
//
// Dark glass: deep blue-grey translucent panels with a faint light edge, white text, and a
// football-pitch green for what is active (focus, primary buttons, the caret).

#include "engine/core/color.h"
#include "engine/ui/style_box.h"

#include <memory>
#include <string>

namespace kw {

class Font;

struct Theme {
    // Fonts: a medium weight for running text, a black weight for names, titles and buttons.
    std::string font_medium_path = "assets/fonts/ZTNature-Medium.ttf";
    std::string font_black_path = "assets/fonts/ZTNature-Black.ttf";

    // Font sizes in pixels.
    int size_small = 11;
    int size_body = 14;
    int size_button = 15;
    int size_title = 20;
    int size_heading = 28;

    // Colours.
    Color accent = *Color::from_hex("#2fc46d"); // pitch green
    Color accent_hover = *Color::from_hex("#45d782");
    Color accent_pressed = *Color::from_hex("#22a059");
    Color danger = *Color::from_hex("#e5484d");
    Color warning = *Color::from_hex("#edc92c");
    Color text = {0.96f, 0.97f, 0.98f, 1.0f};
    Color text_dim = {0.62f, 0.66f, 0.72f, 1.0f};
    Color text_disabled = {0.62f, 0.66f, 0.72f, 0.45f};
    Color text_on_accent = *Color::from_hex("#06210f");
    Color placeholder = {0.62f, 0.66f, 0.72f, 0.7f};
    Color window_bg = {0.06f, 0.08f, 0.11f, 0.90f};
    Color panel_bg = {0.10f, 0.13f, 0.17f, 0.85f};
    Color edge = {1.0f, 1.0f, 1.0f, 0.09f}; // the glass's light border
    Color shadow = {0.0f, 0.0f, 0.0f, 0.45f};
    Color backdrop = {0.01f, 0.02f, 0.03f, 1.0f}; // dimming behind windows; alpha animated
    Color button_bg = {1.0f, 1.0f, 1.0f, 0.08f};
    Color button_hover = {1.0f, 1.0f, 1.0f, 0.14f};
    Color button_pressed = {1.0f, 1.0f, 1.0f, 0.05f};
    Color button_disabled = {1.0f, 1.0f, 1.0f, 0.04f};
    Color field_bg = {0.0f, 0.0f, 0.0f, 0.32f};
    Color field_edge = {1.0f, 1.0f, 1.0f, 0.12f};
    Color selection = {1.0f, 1.0f, 1.0f, 0.14f};
    Color tooltip_bg = {0.03f, 0.04f, 0.06f, 0.96f};
    Color scrollbar = {1.0f, 1.0f, 1.0f, 0.22f};

    // Corner radii in pixels.
    double radius_window = 14.0;
    double radius_button = 9.0;
    double radius_field = 8.0;
    double radius_small = 4.0;

    // Spacings in pixels.
    double spacing_small = 4.0;
    double spacing = 8.0;
    double spacing_large = 16.0;
    double window_padding = 20.0;
    double button_padding_x = 16.0;
    double button_padding_y = 9.0;
    double field_padding_x = 10.0;
    double field_padding_y = 8.0;
    double focus_frame_width = 2.0;
    double focus_frame_gap = 3.0; // between a control and its focus frame
    double border_width = 1.0;
    double scrollbar_width = 4.0;

    double tooltip_delay = 0.5;               // seconds of hovering before a tooltip shows
    double caret_blink = 0.53;                // seconds per caret phase
    std::string ellipsis = "\xE2\x80\xA6";    // U+2026
    std::string secret_mask = "\xE2\x80\xA2"; // U+2022, one per hidden character

    // Styles built from the values above.
    StyleBox window_style() const;
    StyleBox panel_style() const;
    StyleBox field_style() const;
    StyleBox tooltip_style() const;

    // Loaded on first use; the default font stands in for a missing file.
    std::shared_ptr<Font> font_medium() const;
    std::shared_ptr<Font> font_black() const;

    // The one theme of the program.
    static Theme& get();

  private:
    mutable std::shared_ptr<Font> _medium;
    mutable std::shared_ptr<Font> _black;
};

} // namespace kw
