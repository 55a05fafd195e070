/*
 * Lays out a window's title row at fixed sizes from the theme and HEIGHT, with a title that takes
 * the spare width and a square close button after it.
 */
#include "game/arena/ui/window_title_bar.h"

#include "engine/ui/label.h"
#include "engine/ui/texture_button.h"
#include "engine/ui/theme.h"

namespace kw {

WindowTitleBar::WindowTitleBar(std::string title) : HBox("TitleBar") {
    const Theme& th = Theme::get();
    set_separation(th.spacing);
    set_custom_minimum_size({0, HEIGHT});
    _title = emplace_child<Label>(std::move(title), "Title");
    _title->set_font(th.font_black());
    _title->set_font_size(th.size_title);
    _title->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    // Must stay the last child: add_before_close appends a control and moves it to child_count() -
    // 2, which with three children is index 1, just before this button.
    _close = emplace_child<TextureButton>("CloseButton");
    _close->set_expand(true);
    _close->set_custom_minimum_size({HEIGHT, HEIGHT});
    _close->set_size_flags(SIZE_SHRINK_CENTER, SIZE_SHRINK_CENTER);
    _close->set_focus_mode(FocusMode::None);
    _close->set_tooltip("Close");
}

} // namespace kw
