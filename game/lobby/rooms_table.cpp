/*
 * Builds the room list as controls, from scratch on each render: old connections and children go
 * first, then come the header and either the empty text or one button per room. Header and rows
 * share cells_box, cell and the column widths, which keeps their columns in line. Rooms stay in
 * the caller's order, and the own position is used only to write the distance text.
 */
#include "game/lobby/rooms_table.h"

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/theme.h"

namespace kw {

namespace {

constexpr int HEADER_FONT_SIZE = 10;
constexpr int ROW_FONT_SIZE = 14;
constexpr double EMPTY_TEXT_HEIGHT = 60;
constexpr double NAME_PADDING = 12; // pixels before the NAME text

// A positive width makes a fixed, centred column. Width 0 marks the column that takes the
// remaining space and shortens long text with an ellipsis, so a long room name cannot push the
// other columns away.
Label* cell(HBox& row, const std::string& text, double width, bool black, int size, Color color) {
    const Theme& theme = Theme::get();
    auto* label = row.emplace_child<Label>(text);
    label->set_font(black ? theme.font_black() : theme.font_medium());
    label->set_font_size(size);
    label->set_color(color);
    // The labels lie over the row's button; ignoring the mouse leaves the press and the tooltip to
    // the button beneath.
    label->set_mouse_filter(MouseFilter::Ignore);
    if (width > 0) {
        label->set_custom_minimum_size({width, 0});
        label->set_h_align(HAlign::Center);
        label->set_size_flags(SIZE_FILL, SIZE_FILL);
    } else {
        label->set_ellipsis(true);
        label->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    }
    return label;
}

HBox& cells_box(Control& parent) {
    auto* row = parent.emplace_child<HBox>("Cells");
    row->set_separation(0);
    row->set_preset(LayoutPreset::FullRect);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->set_margins({NAME_PADDING, 0, 0, 0});
    return *row;
}

void add_header(Control& list) {
    auto* header = list.emplace_child<Control>("RoomsHeader");
    header->set_custom_minimum_size({0, ROW_HEIGHT});
    header->set_mouse_filter(MouseFilter::Ignore);
    HBox& cells = cells_box(*header);
    cell(cells, "NAME", 0, false, HEADER_FONT_SIZE, COLOR_HEADER);
    cell(cells, "ONLINE", COL_ONLINE_WIDTH, false, HEADER_FONT_SIZE, COLOR_HEADER);
    cell(cells, "PASSWORD", COL_PASSWORD_WIDTH, false, HEADER_FONT_SIZE, COLOR_HEADER);
    cell(cells, "DISTANCE", COL_DISTANCE_WIDTH, false, HEADER_FONT_SIZE, COLOR_HEADER);
}

void add_empty_text(Control& list) {
    auto* label = list.emplace_child<Label>(NO_ROOMS_TEXT, "NoRooms");
    label->set_font(Theme::get().font_black());
    label->set_font_size(ROW_FONT_SIZE);
    label->set_color(COLOR_HEADER);
    label->set_h_align(HAlign::Center);
    label->set_custom_minimum_size({0, EMPTY_TEXT_HEIGHT});
}

void add_row(Control& list, size_t index, const RoomEntry& room, std::optional<GeoPoint> own,
             const RoomPressed& on_press, ConnectionBag& rows) {
    // The index is the place in the list shown, so the same room can get another name after a new
    // sort. Code that must identify a room should use its key.
    auto* row = list.emplace_child<Button>("", "RoomRow" + std::to_string(index));
    row->set_flat(true);
    row->set_focus_mode(FocusMode::None);
    row->set_focus_frame_enabled(false);
    row->set_custom_minimum_size({0, ROW_HEIGHT});
    row->set_tooltip("key: " + room.key);
    HBox& cells = cells_box(*row);
    cell(cells, room_name_text(room), 0, true, ROW_FONT_SIZE, Theme::get().text);
    cell(cells, online_text(room), COL_ONLINE_WIDTH, true, ROW_FONT_SIZE,
         online_color(room.peer_count));
    cell(cells, room.locked ? "YES" : "NO", COL_PASSWORD_WIDTH, true, ROW_FONT_SIZE,
         room.locked ? COLOR_LOCKED : COLOR_OPEN);
    cell(cells, format_distance(room, own), COL_DISTANCE_WIDTH, true, ROW_FONT_SIZE,
         COLOR_DISTANCE);
    // The handler captures copies of the room and of on_press, because it runs long after this
    // call, when the caller's vector may have been replaced or reordered.
    rows += row->pressed.connect([room, on_press] { on_press(room); });
}

} // namespace

Color online_color(int peer_count) {
    // The full test comes first, since 12 would also pass the test for 10. So 9 gives the default
    // colour, 10 and 11 the warning, and 12 or more the full colour.
    if (peer_count >= MAX_PLAYERS_PER_ROOM)
        return COLOR_ONLINE_FULL;
    if (peer_count >= 10)
        return COLOR_ONLINE_WARNING;
    return COLOR_ONLINE_DEFAULT;
}

void render_rooms_table(Control& list, const std::vector<RoomEntry>& rooms,
                        std::optional<GeoPoint> own, const RoomPressed& on_press,
                        ConnectionBag& rows) {
    // The old rows' connections are dropped before the buttons they belong to, so the bag ends up
    // holding the new rows' connections alone.
    rows.clear();
    while (!list.children().empty())
        list.remove_child(list.children().back().get());
    // Added before the empty check, so the column titles stay visible when there are no rooms.
    add_header(list);
    if (rooms.empty()) {
        add_empty_text(list);
        return;
    }
    for (size_t i = 0; i < rooms.size(); ++i)
        add_row(list, i, rooms[i], own, on_press, rows);
}

} // namespace kw
