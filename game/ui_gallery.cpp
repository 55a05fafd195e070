/*
 * Builds one page that shows the UI toolkit's controls in their various looks, filled with fixed
 * sample data. ready() lays out a header and three columns, and each build_ function adds one
 * titled window to the column it is given, using the small helpers above it for repeated rows and
 * cells. Two samples need more than building: one button is given the focus at the end of ready(),
 * and one room row gets a pointer event from update() once it has a size. The buttons and rows are
 * not connected to any action here.
 */
#include "game/ui_gallery.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/media/font.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/rich_label.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/texture_button.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"

#include <cmath>

namespace kw {

namespace {

constexpr double COLUMN_GAP = 18.0; // pixels between the gallery's columns
constexpr double MARGIN = 24.0;     // pixels around the gallery

// Short name for the shared theme, read at each use.
const Theme& th() {
    return Theme::get();
}

// Text that is no valid colour gives white instead of an error.
Color hex(const char* text) {
    return Color::from_hex(text).value_or(Color::white());
}

// A glass window with a title over its content; returns the content box.
VBox* section(Control& parent, const std::string& title, const std::string& name) {
    auto* window = parent.emplace_child<Panel>(name, th().window_style());
    // Works on a copy of the style, so the wider margin stays with this window and does not reach
    // the theme.
    StyleBox s = window->style();
    s.content_margin = Margins::all(16);
    window->set_style(s);
    // The body is a direct child of the window; fill_column relies on that to get from the body
    // back to its window.
    auto* body = window->emplace_child<VBox>();
    body->set_preset(LayoutPreset::FullRect);
    body->set_separation(10);
    // Added before anything else, so whatever the caller puts into the returned box lands below
    // the title.
    auto* heading = body->emplace_child<Label>(title);
    heading->set_font(th().font_black());
    heading->set_font_size(th().size_small + 1);
    heading->set_color(th().accent);
    return body;
}

// The section's window takes the column's spare height.
void fill_column(VBox& body) {
    // Both levels need the flag: the window to grow within the column, the body to grow within the
    // window. The popup, the chat and the rooms use this, one window in each of the three columns,
    // so the columns end at the same height.
    if (auto* window = dynamic_cast<Control*>(body.parent()))
        window->set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
    body.set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
}

// Small dim text centred under a sample; shared by the buttons and the images.
Label* caption(Control& parent, const std::string& text) {
    auto* l = parent.emplace_child<Label>(text);
    l->set_font_size(th().size_small);
    l->set_color(th().text_dim);
    l->set_h_align(HAlign::Center);
    return l;
}

// A button and the name of the state it shows, one above the other.
Button* sample_button(Grid& grid, const std::string& text, const std::string& state) {
    auto* cell = grid.emplace_child<VBox>();
    cell->set_separation(5);
    // Each cell asks for spare width, so the grid's columns widen with the window instead of
    // staying as narrow as their text.
    cell->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    auto* b = cell->emplace_child<Button>(text);
    caption(*cell, state);
    // The button is returned rather than the cell, so the caller can put it into the state that
    // the caption names.
    return b;
}

RichLabel* chat_line(ScrollList& list, const std::string& time, const std::string& nick,
                     Color nick_color, const std::string& text) {
    // One label made of four spans, so time, nickname and message wrap together as one paragraph:
    // "[08:58] ", the nickname in its own colour, ": " and the text. A nullptr font means the span
    // names none of its own.
    auto* line = list.emplace_child<RichLabel>();
    line->set_base_size(12);
    line->add_span({"[" + time + "] ", nullptr, 12, Color{0.7f, 0.7f, 0.7f, 1}});
    line->add_span({nick, th().font_black(), 12, nick_color});
    line->add_span({": ", nullptr, 12, Color::white()});
    line->add_span({text, nullptr, 12, Color::white()});
    return line;
}

// A line in a single colour, which is therefore set as the label's base and not on a span. The
// alignment tells the kinds apart: joins and leaves are centred, the remark about the teams stands
// at the left.
RichLabel* notice(ScrollList& list, const std::string& text, Color c, HAlign align) {
    auto* line = list.emplace_child<RichLabel>();
    line->set_base_size(11);
    line->set_base_color(c);
    line->set_h_align(align);
    line->add_text(text);
    return line;
}

Panel* team_row(VBox& column, const std::string& name, bool selected, bool you) {
    StyleBox row_style;
    row_style.corner_radius = th().radius_small;
    row_style.content_margin = Margins::symmetric(6, 4);
    // An unselected row keeps the same margins and only has a transparent background, so selecting
    // one does not shift its text.
    row_style.bg = selected ? Color{1, 1, 1, 0.14f} : Color::transparent();
    auto* row = column.emplace_child<Panel>("Row", row_style);
    auto* line = row->emplace_child<HBox>();
    line->set_preset(LayoutPreset::FullRect);
    line->set_separation(6);
    auto* label = line->emplace_child<Label>(name);
    label->set_font(th().font_black());
    label->set_font_size(12);
    // A name too long for the column ends in an ellipsis. The label takes all spare width, which
    // also pushes the "YOU" marker to the right end of the row.
    label->set_ellipsis(true);
    label->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    if (you) {
        auto* marker = line->emplace_child<Label>("YOU");
        marker->set_font_size(9);
        marker->set_color({0.6f, 0.6f, 0.7f, 1});
    }
    return row;
}

// Without `header_bg` the header keeps the theme's panel colour; the stand between the two teams
// uses that. The returned box already holds the header, so rows added to it follow below.
VBox* team_column(Grid& grid, const std::string& title, std::optional<Color> header_bg,
                  Color text) {
    auto* column = grid.emplace_child<VBox>();
    column->set_separation(4);
    column->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    StyleBox header_style = th().panel_style();
    header_style.content_margin = Margins::symmetric(8, 6);
    auto* header = column->emplace_child<Panel>("Header", header_style);
    if (header_bg)
        header->set_style(header->style().with_bg(*header_bg)); // only the colour changes
    auto* name = header->emplace_child<Label>(title);
    // The label fills the header, so centring its text centres it in the whole column.
    name->set_preset(LayoutPreset::FullRect);
    name->set_font(th().font_black());
    name->set_font_size(12);
    name->set_color(text);
    name->set_h_align(HAlign::Center);
    return column;
}

Button* room_row(VBox& list, const std::string& name, const std::string& online, Color online_color,
                 bool password, const std::string& distance, const std::string& key) {
    // The whole row is one flat button without text of its own; the labels are laid over it in a
    // box of the same size. The least height is set by hand to 30.
    auto* row = list.emplace_child<Button>();
    row->set_flat(true);
    // Keeps the Tab key from stopping at every room in the list.
    row->set_focus_mode(FocusMode::None);
    row->set_focus_frame_enabled(false);
    row->set_custom_minimum_size({0, 30});
    row->set_tooltip("key: " + key);
    auto* cells = row->emplace_child<HBox>();
    cells->set_preset(LayoutPreset::FullRect);
    cells->set_margins(Margins::symmetric(10, 0));
    cells->set_separation(0);
    // A width of 0 marks the cell that takes whatever the fixed ones leave and cuts its text with
    // an ellipsis. The others keep their width, so they line up from row to row.
    auto cell = [&](const std::string& text, Color c, double width, HAlign align) {
        auto* l = cells->emplace_child<Label>(text);
        l->set_font(th().font_black());
        l->set_font_size(13);
        l->set_color(c);
        l->set_h_align(align);
        if (width > 0) {
            l->set_custom_minimum_size({width, 0});
        } else {
            l->set_ellipsis(true);
            l->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
        }
    };
    cell(name, th().text, 0, HAlign::Left);
    // The widths 58, 58 and 74, like the side margins of 10, have to match the header cells in
    // build_rooms, or the titles no longer stand over their columns.
    cell(online, online_color, 58, HAlign::Center);
    cell(password ? "YES" : "NO",
         password ? Color{1.0f, 0.8f, 0.4f, 1} : Color{0.7f, 0.7f, 0.7f, 1}, 58, HAlign::Center);
    cell(distance, {0.7f, 0.9f, 0.7f, 1}, 74, HAlign::Center);
    return row;
}

void build_buttons(VBox& column) {
    VBox* body = section(column, "BUTTONS", "ButtonsWindow");
    // Three columns and nine samples, so three full rows; another sample would start a fourth.
    auto* grid = body->emplace_child<Grid>("ButtonGrid", 3);
    grid->set_separation(10, 12);
    sample_button(*grid, "Play", "normal");
    Button* hover = sample_button(*grid, "Play", "hover");
    // The button's own hover look is copied over its normal one, so it shows without a pointer on
    // it. The pressed sample below does the same.
    hover->set_style(BaseButton::State::Normal, hover->style_for(BaseButton::State::Hover));
    Button* held = sample_button(*grid, "Play", "pressed");
    held->set_style(BaseButton::State::Normal, held->style_for(BaseButton::State::Pressed));
    sample_button(*grid, "Play", "disabled")->set_disabled(true);
    // ready() finds this button by its name to give it the focus; with another name here, no
    // sample would be focused.
    sample_button(*grid, "Play", "focused")->set_name("FocusedSample");
    sample_button(*grid, "Start", "primary")->set_primary(true);
    sample_button(*grid, "Settings", "flat")->set_flat(true);
    // Two states at once, as a main button looks while its action is under way.
    Button* wait = sample_button(*grid, "Creating...", "primary, disabled");
    wait->set_primary(true);
    wait->set_disabled(true);
    Button* bare = sample_button(*grid, "Leave", "no focus frame");
    bare->set_focus_frame_enabled(false);
}

void build_fields(VBox& column) {
    VBox* body = section(column, "TEXT FIELDS", "FieldsWindow");
    auto* grid = body->emplace_child<Grid>("FieldGrid", 2);
    grid->set_separation(10, 10);
    // Returns the field, so a single call can go on to change it, as the password's set_secret
    // does.
    auto field = [&](const std::string& name, const std::string& placeholder,
                     const std::string& text) {
        auto* f = grid->emplace_child<LineEdit>(name);
        f->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
        f->set_placeholder(placeholder);
        f->set_text(text);
        return f;
    };
    field("NicknameField", "Nickname", "");
    field("LabelField", "Label", "Striker");
    field("RoomNameField", "Room name", "Kai's room");
    field("PasswordField", "Password", "offside")->set_secret(true);
    // Left empty on purpose, since the red colour is set on the placeholder; the field after it
    // holds text because there the typed text is red.
    LineEdit* wrong = field("ShortField", "At least 2 characters", "");
    wrong->set_placeholder_color({1.0f, 0.4f, 0.4f, 0.8f});
    LineEdit* red = field("RedField", "", "K");
    red->set_font_color({1.0f, 0.4f, 0.4f, 1});
}

void build_popup(VBox& column) {
    VBox* body = section(column, "POPUP", "AlertPanel");
    fill_column(*body);
    auto* message = body->emplace_child<RichLabel>("Message");
    message->set_h_align(HAlign::Center);
    // Title and explanation are two spans of one label. The line break stands at the start of the
    // second span.
    message->add_span({"Room is full.", th().font_black(), th().size_title, std::nullopt});
    message->add_span(
        {"\nTwelve players are already on the pitch. Try another room or make your own.", nullptr,
         th().size_body - 1, th().text_dim});
    // The message takes the spare height, which keeps the buttons at the bottom of the window.
    message->set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
    auto* buttons = body->emplace_child<HBox>("Buttons");
    buttons->set_alignment(BoxAlign::Center);
    buttons->set_separation(10);
    auto* later = buttons->emplace_child<Button>("Create room", "CreateButton");
    later->set_flat(true);
    // Both buttons get the same least width, so "OK" is not much smaller than its neighbour.
    later->set_custom_minimum_size({140, 0});
    auto* ok = buttons->emplace_child<Button>("OK", "OkButton");
    ok->set_primary(true);
    ok->set_custom_minimum_size({140, 0});
}

void build_chat(VBox& column) {
    VBox* body = section(column, "CHAT", "ChatWindow");
    fill_column(*body);
    auto* list = body->emplace_child<ScrollList>("Lines");
    list->set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
    // A least height keeps some lines readable when the window leaves little room; beyond that the
    // list grows with the column.
    list->set_custom_minimum_size({0, 150});
    list->set_separation(5);
    list->set_margins({0, 0, 10, 0});
    notice(*list, "Ada joined", hex("#EDC92C"), HAlign::Center);
    chat_line(*list, "08:58", "Ada", hex("#7ee081"), "first one here again");
    notice(*list, "Lin joined", hex("#EDC92C"), HAlign::Center);
    chat_line(*list, "08:59", "Lin", hex("#ff6fa8"), "hi Ada! same teams as last night?");
    chat_line(*list, "09:00", "Ada", hex("#7ee081"),
              "sure, and the loser buys the oranges at half time");
    notice(*list, "Kai joined", hex("#EDC92C"), HAlign::Center);
    notice(*list, "Mira joined", hex("#EDC92C"), HAlign::Center);
    chat_line(*list, "09:02", "Mira", hex("#5cc8ff"), "evening all, who wants to be in goal?");
    chat_line(
        *list, "09:03", "Kai", hex("#ff9d3c"),
        "me! but only if someone else takes the throw-ins this time, I did all of them yesterday");
    notice(*list, "Teams are even again: 3 against 3.", {0.6f, 0.6f, 0.6f, 1}, HAlign::Left);
    // One long word without a space, to show how a line copes when it cannot wrap between words.
    chat_line(*list, "09:04", "Jonas", hex("#b48cff"),
              "https://kickwire.example/replays/aVeryLongReplayNameWithoutAnySpaces");
    notice(*list, "Jonas left", hex("#DF301C"), HAlign::Center);
    // The tags appear as typed because the message is added as a plain span.
    chat_line(*list, "09:05", "Mira", hex("#5cc8ff"),
              "[b]not bold[/b] because text is shown as typed");
    // Comes after the last line has been added, so the newest messages are the ones in view.
    list->scroll_to_bottom();
    // Added after the list and not inside it, so the field stays in place while the lines scroll.
    auto* input = body->emplace_child<LineEdit>("ChatField");
    input->set_placeholder("Press Enter to chat");
}

void build_labels(VBox& column) {
    VBox* body = section(column, "LABELS AND RICH TEXT", "LabelsWindow");
    auto* grid = body->emplace_child<Grid>("LabelGrid", 2);
    grid->set_separation(12, 6);
    // The grid has two columns and fills them in the order of the calls, so each name_cell must be
    // followed by exactly one sample; a missing one would shift all that come after.
    auto name_cell = [&](const std::string& what) {
        auto* l = grid->emplace_child<Label>(what);
        l->set_font_size(th().size_small);
        l->set_color(th().text_dim);
    };
    auto aligned = [&](const std::string& text, HAlign a) {
        StyleBox box;
        // A faint background marks the edges of the box, without which left, centred and right
        // could not be told apart.
        box.bg = {1, 1, 1, 0.05f};
        box.corner_radius = th().radius_small;
        box.content_margin = Margins::symmetric(8, 3);
        auto* p = grid->emplace_child<Panel>("", box);
        p->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
        auto* l = p->emplace_child<Label>(text);
        // The label has to fill the box for its alignment to have any effect.
        l->set_preset(LayoutPreset::FullRect);
        l->set_h_align(a);
        return l;
    };
    name_cell("ellipsis");
    aligned("Goalkeeper Extraordinaire of the Northern League", HAlign::Left)->set_ellipsis(true);
    name_cell("centred");
    aligned("Half time", HAlign::Center);
    name_cell("right");
    aligned("2 : 1", HAlign::Right)->set_font(th().font_black());

    auto* rich = body->emplace_child<RichLabel>("RulesText");
    // Size and colour for the text added with add_text; the spans between bring their own, such as
    // size 15 against the base of 12.
    rich->set_base_size(12);
    rich->set_base_color(th().text_dim);
    rich->add_text("Spans keep their own ");
    rich->add_span({"font", th().font_black(), 12, th().text});
    rich->add_text(", ");
    rich->add_span({"size", nullptr, 15, th().text});
    rich->add_text(" and ");
    rich->add_span({"colour", th().font_black(), 12, th().accent});
    rich->add_text("; lines wrap between words and grow the label, and only a word wider than the "
                   "whole line, like Lantern-Reach-Lamplighters-Supporters-Association, is cut.");
}

void build_teams(VBox& column) {
    VBox* body = section(column, "TEAMS", "TeamWindow");
    auto* grid = body->emplace_child<Grid>("Columns", 3);
    grid->set_separation(8, 0);
    // The order of these three calls is the order on screen, with the stand in the middle.
    VBox* home = team_column(*grid, "REDS", hex("#c8102e"), Color::white());
    VBox* stand = team_column(*grid, "GRANDSTAND", std::nullopt, th().text_dim);
    VBox* away = team_column(*grid, "SKY", hex("#6cabdd"), hex("#0b1f3a"));
    team_row(*home, "Kai", false, true);
    // A name longer than its column in the selected row, so the ellipsis and the highlight show
    // together.
    team_row(*home, "Mira the Magnificent Midfielder", true, false);
    team_row(*stand, "Jonas", false, false);
    team_row(*away, "Ada", false, false);
    team_row(*away, "Lin", false, false);
    // Two columns whose buttons both expand, so they share the width of the window.
    auto* footer = body->emplace_child<Grid>("Footer", 2);
    footer->set_separation(10, 0);
    auto* setup = footer->emplace_child<Button>("Setup", "SetupButton");
    setup->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    auto* start = footer->emplace_child<Button>("Start", "StartButton");
    start->set_primary(true);
    start->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
}

Button* build_rooms(VBox& column) {
    VBox* body = section(column, "ROOMS", "RoomsPanel");
    fill_column(*body);
    auto* head = body->emplace_child<HBox>("HeaderRow");
    head->set_margins(Margins::symmetric(10, 0));
    head->set_separation(0);
    // Follows the same rule as the cells of room_row: 0 takes the spare width, any other value is
    // fixed and centred.
    auto head_cell = [&](const std::string& text, double width) {
        auto* l = head->emplace_child<Label>(text);
        l->set_font_size(10);
        l->set_color({0.471f, 0.471f, 0.58f, 1});
        if (width > 0) {
            l->set_custom_minimum_size({width, 0});
            l->set_h_align(HAlign::Center);
        } else {
            l->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
        }
    };
    head_cell("NAME", 0);
    head_cell("ONLINE", 58);
    head_cell("PASSWORD", 58);
    head_cell("DISTANCE", 74);
    auto* rows = body->emplace_child<VBox>("List");
    rows->set_separation(0);
    // The first row is returned, and ready() keeps it as the place where the pointer will rest.
    // Its long name also shows the ellipsis.
    Button* first = room_row(*rows, "Sunday League Legends and Their Friends", "7/12",
                             {0.6f, 0.9f, 0.6f, 1}, false, "12 km", "3fa2c1");
    // The colours of the player counts are chosen by hand for each row, not worked out from the
    // numbers: green with room to spare, amber at 11 of 12, red when full.
    room_row(*rows, "Kai's room", "11/12", {1.0f, 0.75f, 0.3f, 1}, true, "340 km", "0b77e2");
    room_row(*rows, "Night owls", "12/12", {1.0f, 0.4f, 0.4f, 1}, false, "2.1k km", "c01d9a");
    room_row(*rows, "Futsal Friday", "3/12", {0.6f, 0.9f, 0.6f, 1}, false, "8.4k km", "77ab10");
    return first;
}

// The loader is passed in because these are free functions without a tree of their own.
void build_looks(VBox& column, TextureLoader& textures) {
    VBox* body = section(column, "IMAGES, TINT, OPACITY, SCALE", "LooksWindow");
    auto* row = body->emplace_child<HBox>("Samples");
    row->set_separation(14);
    row->set_alignment(BoxAlign::Center);
    std::shared_ptr<Texture> badge = textures.load("assets/teams/gb0hZ6.png");
    std::shared_ptr<Texture> other = textures.load("assets/teams/ugl8et.png");
    // All samples share one texture and differ only in what the caller changes on the returned
    // control. The captions lie outside it, so tint, opacity and scale leave them alone.
    auto sample = [&](const std::string& what) {
        auto* cell = row->emplace_child<VBox>();
        cell->set_separation(4);
        auto* image = cell->emplace_child<TextureRect>("", badge);
        // With this the 52 x 52 set below decides the size instead of the image's own pixels, and
        // the stretch mode keeps its proportions.
        image->set_expand(true);
        image->set_stretch_mode(StretchMode::KeepAspectCentered);
        image->set_custom_minimum_size({52, 52});
        caption(*cell, what);
        return image;
    };
    sample("image");
    sample("tint")->set_tint({0.7f, 0.7f, 0.7f, 1});
    sample("opacity 40%")->set_opacity(0.4);
    sample("scale 0.8")->set_scale(0.8);
    auto* cell = row->emplace_child<VBox>();
    cell->set_separation(4);
    auto* button = cell->emplace_child<TextureButton>("TeamButton", other);
    button->set_expand(true);
    button->set_custom_minimum_size({52, 52});
    caption(*cell, "image button");
}

// A pitch under the glass: mown stripes, the halfway line and the centre circle, vignetted.
void draw_pitch(Canvas& canvas, Vec2 size) {
    const double stripe = 96.0;
    // Runs until a stripe would start beyond the right edge. At a width of 1280 that is 14
    // stripes, the last from 1248 to 1344, so no gap is left at the side. Odd stripes get the
    // darker green.
    for (int i = 0; i * stripe < size.x; ++i)
        canvas.fill_rect({i * stripe, 0, stripe, size.y}, i % 2 ? hex("#134a2c") : hex("#165433"),
                         false);
    const Color line{1, 1, 1, 0.16f};
    const Vec2 c = size * 0.5;
    canvas.draw_line({c.x, 0}, {c.x, size.y}, line, 3);
    canvas.draw_arc(c, 110, 0, 2 * M_PI, 96, line, 3);
    canvas.fill_circle(c, 6, line);
    // An inset of 40 on each side takes 80 off both lengths: 1280 x 720 gives a frame of 1200 x
    // 640.
    canvas.stroke_rect({40, 40, size.x - 80, size.y - 80}, line, 3);
    // Drawn last, so the dark tint covers the stripes and the lines alike and the windows stand
    // out from them.
    canvas.fill_rect({0, 0, size.x, size.y}, {0.0f, 0.02f, 0.01f, 0.42f}, false);
}

} // namespace

UiGallery::UiGallery() : Node("UiGallery") {}

// Everything is built here and not in the constructor, because the textures are reached through
// the tree.
void UiGallery::ready() {
    emplace_child<UiRoot>();

    auto* page = emplace_child<VBox>("Gallery");
    page->set_preset(LayoutPreset::FullRect, {}, MARGIN);
    page->set_separation(14);

    auto* header = page->emplace_child<HBox>("Header");
    header->set_separation(14);
    auto* logo = header->emplace_child<Label>("KICKWIRE");
    logo->set_font(Font::load("assets/fonts/moon_get-Heavy.ttf"));
    logo->set_font_size(th().size_heading);
    logo->set_shadow({0, 0, 0, 0.5f}, {0, 2});
    auto* subtitle = header->emplace_child<Label>("UI toolkit gallery");
    subtitle->set_color(th().text_dim);
    auto* hint = header->emplace_child<Label>(
        "Tab moves the focus  \xC2\xB7  Enter presses  \xC2\xB7  hover for tooltips");
    hint->set_font_size(th().size_small);
    hint->set_color(th().text_dim);
    hint->set_h_align(HAlign::Right);
    // Takes the rest of the header's width; with its right alignment the hint ends at the right
    // margin.
    hint->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);

    auto* columns = page->emplace_child<HBox>("Columns");
    columns->set_separation(COLUMN_GAP);
    // The columns take all height below the header, which is what the filling windows share out.
    columns->set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
    auto column = [&](double ratio) {
        auto* c = columns->emplace_child<VBox>();
        c->set_separation(COLUMN_GAP);
        c->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
        // The columns divide the width as 1 : 1 : 1.15. Of a window 1280 wide, two margins of 24
        // and two gaps of 18 leave 1196 for them; the right one gets more because of the room
        // list.
        c->set_stretch_ratio(ratio);
        return c;
    };
    VBox* left = column(1.0);
    VBox* middle = column(1.0);
    VBox* right = column(1.15);
    build_buttons(*left);
    build_fields(*left);
    build_popup(*left);
    build_chat(*middle);
    build_labels(*middle);
    build_teams(*right);
    _hover_target = build_rooms(*right);
    build_looks(*right, tree()->platform().textures());

    // Done last, since the search only finds what has already been added.
    if (auto* focused = find_child_as<Control>("FocusedSample"))
        focused->grab_focus();
}

// Waits until the row has a width, because before the layout has run its centre is not yet known.
// The flag makes this a single event, so a real mouse is not pulled back on later frames.
void UiGallery::update(double dt) {
    (void)dt;
    // The pointer rests on a room row from the start, so the hover look and the tooltip show
    // without a mouse (the screenshot runs without one).
    if (!_hover_sent && _hover_target && _hover_target->rect().w > 0) {
        _hover_sent = true;
        // A little left of the centre and 2 pixels below it, which is still well inside a row at
        // least 30 high.
        InputEvent e =
            InputEvent::mouse_motion_to(_hover_target->screen_rect().center() + Vec2{-40, 2});
        tree()->dispatch_input(e);
    }
}

void UiGallery::draw(Canvas& canvas) {
    // The size is asked for on each draw, so the pitch follows a resized window.
    draw_pitch(canvas, canvas.viewport_size());
}

} // namespace kw
