#include "game/arena/ui/window_frame.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/theme.h"

#include <algorithm>

namespace kw {

double WindowFrame::ui_scale_for(Vec2 window, Vec2 design) {
    if (design.x <= 0 || design.y <= 0)
        return 1.0;
    const double grow =
        std::max(1.0, std::min(window.x / REFERENCE_WINDOW.x, window.y / REFERENCE_WINDOW.y));
    const double fit =
        std::min(window.x * MAX_SCREEN_SHARE / design.x, window.y * MAX_SCREEN_SHARE / design.y);
    return std::min(grow, fit);
}

WindowFrame::WindowFrame(std::string name, Vec2 design_size)
    : Control(std::move(name)), _design(design_size) {
    set_mouse_filter(MouseFilter::Pass);
    _panel = emplace_child<Panel>("Panel", Theme::get().window_style());
    _panel->set_pivot({0.0, 0.0});
    fit_to_window(REFERENCE_WINDOW);
}

void WindowFrame::update(double /*dt*/) {
    if (tree())
        fit_to_window(tree()->platform().window_size());
}

void WindowFrame::fit_to_window(Vec2 window) {
    if (window == _fitted_window)
        return;
    _fitted_window = window;
    _scale = ui_scale_for(window, _design);
    set_preset(LayoutPreset::Center, _design * _scale);
    _panel->set_rect({0, 0, _design.x, _design.y});
    _panel->set_scale(_scale);
}

} // namespace kw
