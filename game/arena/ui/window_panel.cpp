/*
 * Builds the common frame of a window and keeps it sized to the screen. Code that creates a
 * control registers a sizing function through on_ui_scale; update runs these functions again when
 * the window size changes, first at scale 1 to measure the panel and then at the scale that fits.
 * Keyboard selection lives in _nav, which set_navigation fills, ready focuses and input moves. The
 * sizing functions hold plain pointers to controls, so those controls must live as long as the
 * panel.
 */
#include "game/arena/ui/window_panel.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_button.h"
#include "engine/ui/theme.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Pixels at scale 1.
constexpr double PADDING = 22.0;
constexpr double ROW_GAP = 10.0;
constexpr double CAPTION_WIDTH = 170.0;
constexpr double ROW_HEIGHT = 46.0; // a comfortable touch target
constexpr double CLOSE_SIZE = 40.0;
constexpr int TITLE_SIZE = 26;
constexpr int CAPTION_SIZE = 17;
constexpr int VALUE_SIZE = 17;
constexpr int HEADING_SIZE = 14;

const Theme& th() {
    return Theme::get();
}

// Rounds to whole pixels and keeps at least 1: 17 at scale 1.5 is 25.5 and becomes 26, while 14 at
// 0.05 would round to 1 and anything smaller is lifted to 1.
int font_px(int size, double scale) {
    return std::max(1, static_cast<int>(std::lround(size * scale)));
}

} // namespace

double window_ui_scale(Vec2 window, Vec2 design) {
    // For an 800x600 panel, a 1920x1080 window gives 1.5, and the fill limits of 2.256 and 1.656
    // leave it there. A 640x360 window starts at 1 and is cut to 0.752 by the width, then to 0.552
    // by the height.
    double scale =
        std::max(1.0, std::min(window.x / UI_REFERENCE_WINDOW.x, window.y / UI_REFERENCE_WINDOW.y));
    // A panel with no measured width sets no limit, which also avoids dividing by zero; the height
    // is treated alike.
    if (design.x > 0.0)
        scale = std::min(scale, UI_FILL_WIDTH * window.x / design.x);
    if (design.y > 0.0)
        scale = std::min(scale, UI_FILL_HEIGHT * window.y / design.y);
    // The floor keeps the scale positive even for a window of zero size.
    return std::max(scale, 0.1);
}

WindowPanel::WindowPanel(std::string name, std::string title)
    : Panel(std::move(name), Theme::get().window_style()) {
    set_preset(LayoutPreset::Center);
    _body = emplace_child<VBox>("Body");
    _body->set_preset(LayoutPreset::FullRect);

    auto* bar = _body->emplace_child<HBox>("TitleBar");
    auto* heading = bar->emplace_child<Label>(std::move(title), "Title");
    heading->set_font(th().font_black());
    heading->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    _close = bar->emplace_child<TextureButton>("CloseButton");
    _close->set_expand(true);
    _close->set_size_flags(SIZE_SHRINK_CENTER, SIZE_SHRINK_CENTER);
    // Closed by a click or the close shortcut; the keys move between the window's rows.
    _close->set_focus_mode(FocusMode::None);
    _close->set_tooltip("Close");

    // Starts from a copy of the current style, so that just the margin and the corner radius
    // change and the rest of the theme's look is kept.
    on_ui_scale([this, bar, heading](double s) {
        StyleBox box = style();
        box.content_margin = Margins::all(PADDING * s);
        box.corner_radius = th().radius_window * s;
        set_style(box);
        _body->set_separation(ROW_GAP * s);
        bar->set_separation(ROW_GAP * s);
        heading->set_font_size(font_px(TITLE_SIZE, s));
        _close->set_custom_minimum_size({CLOSE_SIZE * s, CLOSE_SIZE * s});
    });
}

void WindowPanel::set_close_icon(std::shared_ptr<Texture> icon) {
    _close->set_texture_normal(std::move(icon));
}

void WindowPanel::on_ui_scale(std::function<void(double)> apply) {
    // Runs at the scale in force, which is 1 until the first fit. A control added later gets the
    // current scale at once, but the panel is not measured again until refit or a change of window
    // size.
    apply(_ui_scale);
    _scaled.push_back(std::move(apply));
}

void WindowPanel::_apply_ui_scale(double scale) {
    _ui_scale = scale;
    for (const auto& apply : _scaled)
        apply(scale);
}

void WindowPanel::set_navigation(std::vector<Control*> controls) {
    // Drops the connections to the previous list first, so its controls no longer move the
    // selection.
    _nav_clicks.clear();
    // The index is looked up when the focus arrives, not now, since _nav still holds the old list
    // at this point.
    for (Control* c : controls)
        _nav_clicks.add(c->focus_entered.connect([this, c] { _nav.set_index(_nav.index_of(c)); }));
    // Comes after the loop because the vector is moved from here.
    _nav.set_items(std::move(controls));
    _nav.set_index(0);
}

void WindowPanel::ready() {
    Panel::ready();
    // Deferred so that the focus is set after the current pass over the tree, once the list is in
    // place.
    tree()->call_deferred([this] { _nav.focus_current(); }, this);
}

void WindowPanel::input(InputEvent& e) {
    // Every node sees the first phase of input, shown or not.
    if (!is_visible_in_tree() || !tree())
        return;
    // Both axes are mapped to the same list, so left acts as up and right as down.
    static const NavigationList::Actions ACTIONS{
        {"move_up", "move_left"}, {"move_down", "move_right"}, "confirm_event"};
    _nav.handle_input(e, tree()->input_map(), ACTIONS);
}

void WindowPanel::update(double dt) {
    Panel::update(dt);
    if (!tree())
        return;
    const Vec2 window = tree()->platform().window_size();
    // refit zeroes _fitted_window, which makes this comparison fail and forces a new measurement
    // at the next update.
    if (window == _fitted_window)
        return;
    _fitted_window = window;
    // Sizes are close enough to linear in the scale that one measure at 1 gives the fit.
    _apply_ui_scale(1.0);
    // minimum_size must be read after the pass at scale 1; measured at the old scale, the panel's
    // size would be counted into the new scale twice.
    _apply_ui_scale(window_ui_scale(window, minimum_size()));
}

HBox& WindowPanel::add_row(Control& parent, std::string caption) {
    auto* row = parent.emplace_child<HBox>();
    auto* label = row->emplace_child<Label>(std::move(caption), "Caption");
    label->set_color(th().text_dim);
    // The caption takes the spare width, which pushes controls added to the row afterwards to its
    // right end.
    label->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    on_ui_scale([row, label](double s) {
        row->set_separation(ROW_GAP * s);
        label->set_font_size(font_px(CAPTION_SIZE, s));
        label->set_custom_minimum_size({CAPTION_WIDTH * s, ROW_HEIGHT * s});
    });
    return *row;
}

Button& WindowPanel::add_value_button(Control& parent, std::string name, double width) {
    // Created without text; the caller sets the value. The minimum width from the sizing function
    // holds its place meanwhile.
    auto* button = parent.emplace_child<Button>("", std::move(name));
    on_ui_scale([button, width](double s) {
        button->set_font_size(font_px(VALUE_SIZE, s));
        button->set_custom_minimum_size({width * s, ROW_HEIGHT * s});
    });
    return *button;
}

Label& WindowPanel::add_value_label(Control& parent, std::string name, double width) {
    auto* label = parent.emplace_child<Label>("", std::move(name));
    label->set_font(th().font_black());
    label->set_h_align(HAlign::Center);
    on_ui_scale([label, width](double s) {
        label->set_font_size(font_px(VALUE_SIZE, s));
        label->set_custom_minimum_size({width * s, ROW_HEIGHT * s});
    });
    return *label;
}

Label& WindowPanel::add_group_heading(Control& parent, std::string text) {
    auto* heading = parent.emplace_child<Label>(std::move(text));
    heading->set_font(th().font_black());
    heading->set_color(th().accent);
    on_ui_scale([heading](double s) { heading->set_font_size(font_px(HEADING_SIZE, s)); });
    return *heading;
}

} // namespace kw
