#include "game/arena/ui/window_frame.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/theme.h"
#include "game/arena/ui/window_panel.h"

namespace kw {

double WindowFrame::ui_scale_for(Vec2 window, Vec2 design) {
    return DESIGN_ZOOM * window_ui_scale(window, design * DESIGN_ZOOM);
}

WindowFrame::WindowFrame(std::string name, Vec2 design_size)
    : Control(std::move(name)), _design(design_size) {
    set_mouse_filter(MouseFilter::Pass);
    _panel = emplace_child<Panel>("Panel", Theme::get().window_style());
    _panel->set_pivot({0.0, 0.0});
    fit_to_window(UI_REFERENCE_WINDOW);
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
