/*
 * Shows a logo on a white sheet and drives its opacity with one tween. ready() first builds the
 * two controls and then starts the sequence, which needs the logo to exist; the tween's last step
 * emits `finished`. Every frame the logo is placed again, so it follows the window's size.
 */
#include "game/splash/splash_screen.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/render/texture.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"

#include <algorithm>

namespace kw {

SplashScreen::SplashScreen() : Node("SplashScreen") {}

SplashScreen::~SplashScreen() = default;

void SplashScreen::ready() {
    _build();
    play_splash_sequence();
}

void SplashScreen::_build() {
    auto white = std::make_unique<ColorRect>("White", Color::white());
    white->set_preset(LayoutPreset::FullRect);
    white->set_mouse_filter(MouseFilter::Ignore);
    white->set_opacity(1.0);
    _white = add_child(std::move(white));

    auto logo =
        std::make_unique<TextureRect>("Logo", tree()->platform().textures().load(LOGO_PATH));
    logo->set_stretch_mode(StretchMode::KeepAspectCentered);
    logo->set_expand(true);
    logo->set_mouse_filter(MouseFilter::Ignore);
    // Starts out invisible, so it does not flash up before the fade.
    logo->set_opacity(0.0);
    _logo = _white->add_child(std::move(logo));
    _place_logo();
}

// The logo keeps its own size on a large window and shrinks with a small one.
void SplashScreen::_place_logo() {
    const Vec2 window = tree()->platform().window_size();
    Vec2 size{820, 220};
    if (const auto& tex = _logo->texture())
        size = {double(tex->width()), double(tex->height())};
    // With the 820 x 220 fallback, a window 1280 wide gives 716.8 and a height of about 192; at
    // 1920 the share would be 1075, so the logo stays at 820.
    const double width = std::min(size.x, window.x * LOGO_WIDTH_SHARE);
    _logo->set_preset(LayoutPreset::Center, {width, width * size.y / std::max(size.x, 1.0)});
}

void SplashScreen::update(double) {
    _place_logo();
}

void SplashScreen::play_splash_sequence() {
    // A replay must stop the old tween, or two would set the same opacity. With the default
    // durations `finished` comes after 4.3 s.
    if (_sequence)
        _sequence->kill();
    _logo->set_opacity(0.0);
    TextureRect* logo = _logo;
    const auto set_opacity = [logo](double v) { logo->set_opacity(v); };
    _sequence = tree()->create_tween(this);
    _sequence->tween_method(set_opacity, 0.0, 1.0, fade_in_duration, Ease::SineInOut)
        .tween_interval(wait_duration)
        .tween_method(set_opacity, 1.0, 0.0, fade_out_duration, Ease::SineInOut)
        .tween_interval(delay_before_change)
        .tween_callback([this] { finished.emit(); });
}

double SplashScreen::logo_opacity() const {
    return _logo ? _logo->opacity() : 0.0;
}

} // namespace kw
