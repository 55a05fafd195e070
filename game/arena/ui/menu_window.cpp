#include "game/arena/ui/menu_window.h"

#include "engine/ui/button.h"
#include "engine/ui/theme.h"
#include "game/arena/ui/ui_icons.h"
#include "game/arena/ui/window_title_bar.h"

namespace kw {

MenuWindow::MenuWindow(const UiIcons& icons) : WindowFrame(NAME, DESIGN_SIZE) {
    const Theme& th = Theme::get();
    auto* column = panel().emplace_child<VBox>("Body");
    column->set_preset(LayoutPreset::FullRect);
    column->set_separation(th.spacing_large * 0.75);
    column->emplace_child<WindowTitleBar>("MENU", icons.close);

    _preferences = column->emplace_child<Button>("Preferences", "PreferencesButton");
    _leave = column->emplace_child<Button>("Leave match", "LeaveButton");
    for (Button* b : {_preferences, _leave}) {
        b->set_custom_minimum_size({0, 52});
        b->set_font_size(th.size_title - 2);
    }
    _leave->set_text_color(th.danger);
}

std::vector<Control*> MenuWindow::navigation_order() const {
    return {_preferences, _leave};
}

} // namespace kw
