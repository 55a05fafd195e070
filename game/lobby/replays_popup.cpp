/*
 * Builds the replays panel in one function and fills its list in another, so the rows can be
 * redrawn without rebuilding the panel. Each render drops the old rows and makes new ones in the
 * order given, without sorting. The press connections go into the caller's `rows` bag, so the same
 * bag must come with the same list each time and be kept while the rows are in use.
 */
#include "game/lobby/replays_popup.h"

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/theme.h"

namespace kw {

namespace {

constexpr double POPUP_WIDTH = 520;
constexpr double LIST_HEIGHT = 300;
constexpr double ROW_HEIGHT = 52;

} // namespace

std::unique_ptr<Panel> make_replays_popup(ReplaysPopup& out) {
    const Theme& theme = Theme::get();
    auto panel = std::make_unique<Panel>("ReplaysPanel", theme.window_style());
    panel->set_preset(LayoutPreset::Center, {POPUP_WIDTH, 0});
    auto* column = panel->emplace_child<VBox>("Column");
    column->set_preset(LayoutPreset::FullRect);
    column->set_separation(theme.spacing + 2);
    auto* title = column->emplace_child<Label>("Replays", "Title");
    title->set_font(theme.font_black());
    title->set_font_size(theme.size_title);
    auto* table = column->emplace_child<Panel>("ReplaysTable", theme.panel_style());
    // The minimum height keeps the table's size when there are few rows or none.
    table->set_custom_minimum_size({0, LIST_HEIGHT});
    out.list = table->emplace_child<ScrollList>("ReplayList");
    out.list->set_preset(LayoutPreset::FullRect);
    out.list->set_separation(0);
    auto* row = column->emplace_child<HBox>("Buttons");
    row->set_alignment(BoxAlign::End);
    row->emplace_child<Button>("Close", "CloseButton")->set_custom_minimum_size({130, 0});
    return panel;
}

void render_replays_list(ScrollList& list, const std::vector<ReplayListing>& replays,
                         const std::function<void(const std::string&)>& on_press,
                         ConnectionBag& rows) {
    const Theme& theme = Theme::get();
    // The connections are dropped before the buttons they belong to, so none outlasts its row.
    rows.clear();
    while (!list.children().empty())
        list.remove_child(list.children().back().get());
    if (replays.empty()) {
        auto* empty = list.emplace_child<Label>("No replays yet.", "NoReplays");
        empty->set_color(theme.text_dim);
        empty->set_custom_minimum_size({0, ROW_HEIGHT});
        empty->set_h_align(HAlign::Center);
        empty->set_v_align(VAlign::Center);
        return;
    }
    for (size_t i = 0; i < replays.size(); ++i) {
        // Rows are numbered from 0 by position, so a name such as "ReplayRow0" means the first
        // entry of this render, not a fixed replay.
        auto* button = list.emplace_child<Button>("", "ReplayRow" + std::to_string(i));
        button->set_flat(true);
        button->set_custom_minimum_size({0, ROW_HEIGHT});
        auto* lines = button->emplace_child<VBox>("Lines");
        lines->set_preset(LayoutPreset::FullRect, {}, theme.spacing);
        // The box and its labels lie over the button; they ignore the mouse so that a click on the
        // text reaches the button.
        lines->set_mouse_filter(MouseFilter::Ignore);
        auto* name = lines->emplace_child<Label>(replays[i].title, "Title");
        name->set_font(theme.font_black());
        name->set_ellipsis(true);
        name->set_mouse_filter(MouseFilter::Ignore);
        auto* detail = lines->emplace_child<Label>(replays[i].detail, "Detail");
        detail->set_font_size(theme.size_small);
        detail->set_color(theme.text_dim);
        detail->set_mouse_filter(MouseFilter::Ignore);
        // The callback and the path are copied into the handler, because `replays` is only
        // borrowed for this call and a press comes later.
        rows += button->pressed.connect([on_press, path = replays[i].path] { on_press(path); });
    }
}

} // namespace kw
