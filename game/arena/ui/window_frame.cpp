/*
 * Builds a panel with a title bar and a body at design size, then scales and centres it to suit
 * the platform window. Each update passes the current window size to _fit, which does its work
 * only when that size differs from the last one fitted; refit clears the remembered size to force
 * a new measurement. Key input goes through a navigation list whose index also follows focus
 * changes, so keys continue from the control last focused.
 */
#include "game/arena/ui/window_frame.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_button.h"
#include "engine/ui/theme.h"
#include "game/arena/ui/window_title_bar.h"

#include <algorithm>

namespace kw {

namespace {

// Design pixels.
constexpr double ROW_GAP = 7.5;
constexpr double CAPTION_WIDTH = 127.5;
constexpr double ROW_HEIGHT = 34.5; // a comfortable touch target
constexpr int CAPTION_SIZE = 13;
constexpr int VALUE_SIZE = 13;
constexpr int HEADING_SIZE = 11;

const Theme& th() {
    return Theme::get();
}

} // namespace

double window_ui_scale(Vec2 window, Vec2 design) {
    // The smaller ratio decides: 1920x1080 gives 1.5, while 1920x720 stays at 1.
    double scale =
        std::max(1.0, std::min(window.x / UI_REFERENCE_WINDOW.x, window.y / UI_REFERENCE_WINDOW.y));
    // A zero dimension skips its limit and so avoids a division by zero.
    if (design.x > 0.0)
        scale = std::min(scale, UI_FILL_WIDTH * window.x / design.x);
    if (design.y > 0.0)
        scale = std::min(scale, UI_FILL_HEIGHT * window.y / design.y);
    // The floor keeps the scale positive even for a window of zero size.
    return std::max(scale, 0.1);
}

double WindowFrame::ui_scale_for(Vec2 window, Vec2 design) {
    // The design is zoomed before the limits are applied, so the final scale still respects them.
    // A panel 600 high at 1280x720 counts as 800, is limited to 0.828, and ends at 1.104, about
    // 662 pixels high.
    return DESIGN_ZOOM * window_ui_scale(window, design * DESIGN_ZOOM);
}

WindowFrame::WindowFrame(std::string name, std::string title, Vec2 design_size)
    : Control(std::move(name)), _design(design_size) {
    set_mouse_filter(MouseFilter::Pass);
    _panel = emplace_child<Panel>("Panel", th().window_style());
    _panel->set_pivot({0.0, 0.0});
    _body = _panel->emplace_child<VBox>("Body");
    _body->set_preset(LayoutPreset::FullRect);
    _body->set_separation(th().spacing + 4.0);
    _title_bar = _body->emplace_child<WindowTitleBar>(std::move(title));
    // Gives the frame a usable rectangle and scale before the first update.
    _fit(UI_REFERENCE_WINDOW);
    refit(); // the window's rows are not there yet
}

TextureButton& WindowFrame::close_button() const {
    return _title_bar->close_button();
}

void WindowFrame::set_close_icon(std::shared_ptr<Texture> icon) {
    close_button().set_texture_normal(std::move(icon));
}

void WindowFrame::set_navigation(std::vector<Control*> controls) {
    // Drops the connections to the previous list's controls before the new ones are made.
    _nav_clicks.clear();
    for (Control* c : controls)
        _nav_clicks.add(c->focus_entered.connect([this, c] { _nav.set_index(_nav.index_of(c)); }));
    _nav.set_items(std::move(controls));
    _nav.set_index(0);
}

void WindowFrame::ready() {
    Control::ready();
    // Deferred, so the focus is set after the current ready pass.
    if (_nav.size() > 0)
        tree()->call_deferred([this] { _nav.focus_current(); }, this);
}

void WindowFrame::input(InputEvent& e) {
    // Every node sees the first phase of input, shown or not.
    if (_nav.size() == 0 || !is_visible_in_tree() || !tree())
        return;
    static const NavigationList::Actions ACTIONS{
        {"move_up", "move_left"}, {"move_down", "move_right"}, "confirm_event"};
    _nav.handle_input(e, tree()->input_map(), ACTIONS);
}

void WindowFrame::update(double dt) {
    Control::update(dt);
    if (tree())
        _fit(tree()->platform().window_size());
}

void WindowFrame::_fit(Vec2 window) {
    if (window == _fitted_window)
        return;
    _fitted_window = window;
    // The minimum size is in unscaled design pixels, so the previous scale does not feed into the
    // new one.
    const Vec2 need = _panel->minimum_size();
    _fitted_design = {std::max(_design.x, need.x), std::max(_design.y, need.y)};
    _scale = ui_scale_for(window, _fitted_design);
    // The root takes the scaled size, while the panel keeps its design size and is scaled from its
    // top-left pivot, so both cover the same area.
    set_preset(LayoutPreset::Center, _fitted_design * _scale);
    _panel->set_rect({0, 0, _fitted_design.x, _fitted_design.y});
    _panel->set_scale(_scale);
}

VBox& WindowFrame::add_rows(Control& parent, std::string name) {
    auto* rows = parent.emplace_child<VBox>(std::move(name));
    rows->set_separation(ROW_GAP);
    return *rows;
}

HBox& WindowFrame::add_row(Control& parent, std::string caption) {
    auto* row = parent.emplace_child<HBox>();
    row->set_separation(ROW_GAP);
    auto* label = row->emplace_child<Label>(std::move(caption), "Caption");
    label->set_color(th().text_dim);
    // The caption takes the spare width, which pushes the row's controls to the right edge.
    label->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    label->set_font_size(CAPTION_SIZE);
    label->set_custom_minimum_size({CAPTION_WIDTH, ROW_HEIGHT});
    return *row;
}

Button& WindowFrame::add_value_button(Control& parent, std::string name, double width) {
    auto* button = parent.emplace_child<Button>("", std::move(name));
    button->set_font_size(VALUE_SIZE);
    button->set_custom_minimum_size({width, ROW_HEIGHT});
    return *button;
}

Label& WindowFrame::add_value_label(Control& parent, std::string name, double width) {
    auto* label = parent.emplace_child<Label>("", std::move(name));
    label->set_font(th().font_black());
    label->set_h_align(HAlign::Center);
    label->set_font_size(VALUE_SIZE);
    label->set_custom_minimum_size({width, ROW_HEIGHT});
    return *label;
}

Label& WindowFrame::add_group_heading(Control& parent, std::string text) {
    auto* heading = parent.emplace_child<Label>(std::move(text));
    heading->set_font(th().font_black());
    heading->set_color(th().accent);
    heading->set_font_size(HEADING_SIZE);
    return *heading;
}

} // namespace kw
