/*
 * Fills a window frame with two equally styled buttons, the leaving one in the theme's danger
 * colour, and exposes them to the owner, which connects their actions; nothing here reacts to a
 * press.
 */
#include "game/arena/ui/menu_window.h"

#include "engine/ui/button.h"
#include "engine/ui/theme.h"
#include "game/arena/ui/ui_icons.h"

namespace kw {

MenuWindow::MenuWindow(const UiIcons& icons) : WindowFrame(NAME, "MENU", DESIGN_SIZE) {
    const Theme& th = Theme::get();
    set_close_icon(icons.close);
    _preferences = body().emplace_child<Button>("Preferences", "PreferencesButton");
    _leave = body().emplace_child<Button>("Leave match", "LeaveButton");
    for (Button* b : {_preferences, _leave}) {
        // Only the height is demanded; a minimum width of 0 asks for nothing.
        b->set_custom_minimum_size({0, 52});
        b->set_font_size(th.size_title - 2);
    }
    _leave->set_text_color(th.danger);
}

std::vector<Control*> MenuWindow::navigation_order() const {
    return {_preferences, _leave};
}

} // namespace kw
