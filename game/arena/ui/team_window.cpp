/*
 * Shows the players table as three columns of rows and turns clicks and keys into requests to
 * change a player's team. It never edits the table: a move shows up when the table changes and
 * update(), which compares a text signature of it, rebuilds the rows. The host acts on the player
 * in _selected, with _current as the column the keys start from; a client may act only for itself,
 * and only while self assignment is on. Rows are rebuilt first, then the selection is settled,
 * then the rows are restyled, since each step reads the result of the one before.
 */
#include "game/arena/ui/team_window.h"

#include "engine/core/input_map.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_button.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "game/arena/match/match.h"
#include "game/arena/match/players_table.h"
#include "game/arena/match/team_catalogue.h"
#include "game/arena/ui/ui_icons.h"
#include "game/arena/ui/window_title_bar.h"
#include "game/global/controls_help.h"

#include <algorithm>
#include <cctype>

namespace kw {

namespace {

constexpr double HEADER_HEIGHT = 34.0;
constexpr int HEADER_FONT_SIZE = 16;
constexpr double SHORTCUT_SIZE = WindowTitleBar::HEIGHT;
constexpr double FOOTER_BUTTON_HEIGHT = 40.0;

// The release does not match, so one click acts once.
bool is_left_press(const InputEvent& e) {
    return e.type == InputType::MouseButton && e.pressed && e.mouse_button == MouseButton::Left;
}

StyleBox header_style() {
    StyleBox s;
    s.bg = Theme::get().panel_bg;
    s.corner_radius = Theme::get().radius_button;
    s.content_margin = Margins::symmetric(8.0, 4.0);
    return s;
}

StyleBox column_area_style() {
    StyleBox s;
    s.bg = Color{0.0f, 0.0f, 0.0f, 0.22f};
    s.corner_radius = Theme::get().radius_field;
    s.border_color = Theme::get().field_edge;
    s.border_width = Theme::get().border_width;
    s.content_margin = Margins::all(6.0);
    return s;
}

StyleBox row_style(bool highlighted) {
    StyleBox s;
    s.bg = highlighted ? TeamWindow::ROW_BG_SELECTED : TeamWindow::ROW_BG;
    s.corner_radius = TeamWindow::ROW_RADIUS;
    s.content_margin = Margins::symmetric(TeamWindow::ROW_MARGIN_X, TeamWindow::ROW_MARGIN_Y);
    return s;
}

} // namespace

// Pointers to controls the window's tree owns. The list is null until the first rebuild and is
// replaced by each later one; the others stay for the window's life.
struct TeamWindow::ColumnParts {
    Panel* header = nullptr;
    Label* name = nullptr;
    Panel* area = nullptr;
    VBox* list = nullptr;
};

std::string_view TeamWindow::column_key(Column c) {
    switch (c) {
    case Column::Home:
        return "home";
    case Column::Grandstand:
        return "grandstand";
    case Column::Away:
        return "away";
    }
    // Reached only by a value that is none of the enumerators.
    return "home";
}

TeamWindow::TeamWindow(const UiIcons& icons, const TeamCatalogue& teams,
                       const LocalIdentity& identity)
    : WindowFrame(NAME, "TEAMS", DESIGN_SIZE), _teams(teams), _identity(identity),
      _columns(std::make_unique<std::array<ColumnParts, 3>>()) {
    // The refreshes below write to controls that _build() creates, so it has to run first.
    _build(icons);
    _refresh_footer_and_header();
    _refresh_hint();
}

// Defined here because deleting the column array needs the complete ColumnParts, which the header
// does not have.
TeamWindow::~TeamWindow() = default;

// ---- layout ----

void TeamWindow::_build(const UiIcons& icons) {
    const Theme& th = Theme::get();
    set_close_icon(icons.close);
    VBox* content = &body();
    WindowTitleBar* title = &title_bar();
    const auto add_shortcut = [&](const char* name, std::shared_ptr<Texture> icon, const char* tip,
                                  Signal<>& notification) {
        auto image = std::make_unique<TextureRect>(name, std::move(icon));
        image->set_mouse_filter(MouseFilter::Stop);
        image->set_expand(true);
        image->set_stretch_mode(StretchMode::KeepAspectCentered);
        image->set_custom_minimum_size({SHORTCUT_SIZE, SHORTCUT_SIZE});
        image->set_size_flags(SIZE_SHRINK_CENTER, SIZE_SHRINK_CENTER);
        image->set_tooltip(tip);
        // The handler refers to the signal passed in, not to a copy, so that signal must live as
        // long as the connection.
        _connections += image->gui_input_received.connect([&notification](InputEvent& e) {
            if (is_left_press(e)) {
                e.handled = true;
                notification.emit();
            }
        });
        return title->add_before_close(std::move(image));
    };
    _chat_shortcut = add_shortcut("ChatButton", icons.chat, "Chat", chat_requested);
    _menu_shortcut = add_shortcut("MenuButton", icons.menu, "Menu", menu_requested);

    auto* columns = content->emplace_child<HBox>("Columns");
    columns->set_separation(th.spacing + 2.0);
    columns->set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
    for (Column c : COLUMNS) {
        ColumnParts& parts = _parts(c);
        const std::string key(column_key(c));
        auto* column = columns->emplace_child<VBox>(key + "_column");
        column->set_separation(th.spacing_small + 2.0);
        column->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);

        parts.header = column->emplace_child<Panel>(key + "_header", header_style());
        parts.header->set_custom_minimum_size({0, HEADER_HEIGHT});
        parts.header->set_mouse_filter(MouseFilter::Ignore);
        const char* caption = c == Column::Home   ? "HOME"
                              : c == Column::Away ? "AWAY"
                                                  : "GRANDSTAND";
        parts.name = parts.header->emplace_child<Label>(caption, key + "_name");
        parts.name->set_preset(LayoutPreset::FullRect);
        parts.name->set_font(th.font_black());
        parts.name->set_font_size(HEADER_FONT_SIZE);
        parts.name->set_h_align(HAlign::Center);
        parts.name->set_ellipsis(true);
        if (c == Column::Grandstand)
            parts.name->set_color(th.text_dim);

        parts.area = column->emplace_child<Panel>(key + "_area", column_area_style());
        parts.area->set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
        // Rows that do not fit are cut off at the area's edge instead of being drawn over the
        // footer.
        parts.area->set_clip_contents(true);
        // The column is captured by value, since the loop variable is gone when the press comes.
        _connections += parts.area->gui_input_received.connect(
            [this, c](InputEvent& e) { _on_column_pressed(c, e); });
    }

    _hint = content->emplace_child<Label>("", "Hint");
    _hint->set_font(th.font_medium());
    _hint->set_font_size(HINT_FONT_SIZE);
    _hint->set_h_align(HAlign::Center);
    _hint->set_color(th.text_dim);
    _hint->set_visible(false);

    _footer = content->emplace_child<Grid>("Footer", 2);
    _footer->set_separation(th.spacing + 2.0, th.spacing);
    _setup = _footer->emplace_child<Button>("Match setup", "SetupButton");
    _pause = _footer->emplace_child<Button>("Pause", "PauseButton");
    _start = _footer->emplace_child<Button>("Start", "StartButton");
    _start->set_primary(true);
    for (Button* b : {_setup, _pause, _start}) {
        b->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
        b->set_custom_minimum_size({0, FOOTER_BUTTON_HEIGHT});
    }
    _connections += _setup->pressed.connect([this] { setup_requested.emit(); });
    _connections += _pause->pressed.connect([this] { _on_pause_pressed(); });
    // Only a request: the caption and the visible buttons change when set_match_state() reports
    // the new state, unlike the pause button, which changes its caption at once.
    _connections += _start->pressed.connect([this] { start_stop_requested.emit(); });
}

// The enumerators serve as array indices and must stay within 0 to 2. The key handling also does
// arithmetic on them, so their order is the order in which the keys step through the columns.
TeamWindow::ColumnParts& TeamWindow::_parts(Column c) {
    return (*_columns)[static_cast<size_t>(c)];
}

const TeamWindow::ColumnParts& TeamWindow::_parts(Column c) const {
    return (*_columns)[static_cast<size_t>(c)];
}

// These accessors hand out changeable controls from a const window, since const covers the
// window's pointers and not the controls behind them.
Control& TeamWindow::column_area(Column c) const {
    return *_parts(c).area;
}

Label& TeamWindow::header_label(Column c) const {
    return *_parts(c).name;
}

Control& TeamWindow::header_panel(Column c) const {
    return *_parts(c).header;
}

Control& TeamWindow::chat_shortcut() const {
    return *_chat_shortcut;
}

Control& TeamWindow::menu_shortcut() const {
    return *_menu_shortcut;
}

// ---- the window host's calls ----

void TeamWindow::set_players_source(const PlayersTable& players) {
    _players = &players;
}

void TeamWindow::configure(std::string_view home_team_id, std::string_view away_team_id) {
    // An empty id means no change, so one side can be set without losing the other.
    if (!home_team_id.empty())
        _home_team_id = std::string(home_team_id);
    if (!away_team_id.empty())
        _away_team_id = std::string(away_team_id);
    _refresh_footer_and_header();
    if (!home_team_id.empty() && !away_team_id.empty())
        _colour_headers();
    _signature = NO_SIGNATURE;
    // The rebuild is unconditional because a row's column depends on the two team ids, which the
    // signature does not contain: a new home id can move rows while the table stays the same.
    _rebuild_lists();
    // Stored after the rebuild so that the next update() finds no difference and does not build
    // the same rows again.
    _signature = _make_signature();
    // Needs the new rows, because it checks whether the selected player still has one.
    _update_selection();
    _restyle_rows();
    _refresh_hint();
}

// Takes over the reported state without emitting, so it can be called in answer to this window's
// own requests.
void TeamWindow::set_match_state(bool stopped, bool paused) {
    _stopped = stopped;
    _paused = paused;
    _refresh_footer_and_header();
}

void TeamWindow::set_paused(bool paused) {
    _paused = paused;
    _refresh_footer_and_header();
}

void TeamWindow::set_self_assign(bool value) {
    if (value == _self_assign)
        return;
    _self_assign = value;
    // The switch decides whether a client has a selection, whether its own row is highlighted and
    // which hint it reads, so all three are brought up to date.
    _update_selection();
    _restyle_rows();
    _refresh_hint();
}

void TeamWindow::request_pause_toggle() {
    _on_pause_pressed();
}

// Emits the same signal as the start button, so a listener cannot tell the two apart.
void TeamWindow::request_restart() {
    start_stop_requested.emit();
}

// The new state is shown before anyone has confirmed it: from running, the caption turns to
// "Resume" and true is emitted. A listener that refuses must put the old state back through
// set_paused() or set_match_state().
void TeamWindow::_on_pause_pressed() {
    _paused = !_paused;
    _refresh_footer_and_header();
    pause_toggled.emit(_paused);
}

// ---- footer and header ----

void TeamWindow::_refresh_footer_and_header() {
    _footer->set_visible(_identity.is_host);
    // Setup and pause exclude each other, so together with start two buttons are visible, one for
    // each column of the grid.
    _setup->set_visible(_stopped);
    _pause->set_visible(!_stopped);
    _pause->set_text(_paused ? "Resume" : "Pause");
    _start->set_text(_stopped ? "Start" : "Stop");
    // The heads-up menu buttons stand in for the shortcuts while a match runs; the close
    // button only then, since a stopped match comes back to this window anyway.
    _chat_shortcut->set_visible(_stopped);
    _menu_shortcut->set_visible(_stopped);
    close_button().set_visible(!_stopped);
}

void TeamWindow::_colour_headers() {
    // The grandstand belongs to no team and keeps its fixed caption and dim colour.
    for (Column c : {Column::Home, Column::Away}) {
        ColumnParts& parts = _parts(c);
        const TeamEntry* entry = _teams.find(_team_id_of(c));
        // A team missing from the catalogue leaves its header as it was.
        if (!entry)
            continue;
        std::string name = entry->short_name.value_or(c == Column::Home ? "HOME" : "AWAY");
        // The character goes through unsigned char because toupper() is undefined for negative
        // values, which bytes above 127 can be in a plain char.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        parts.name->set_text(name);
        // Only the background is replaced; corner radius and margins stay as header_style() set
        // them.
        if (!entry->colors.empty())
            parts.header->set_style(parts.header->style().with_bg(entry->colors[0]));
        parts.name->set_color(entry->colors.size() >= 2 ? entry->colors[1] : Color::white());
    }
}

// ---- the grandstand's hint ----

std::string TeamWindow::self_assign_hint() {
    const std::string prev = action_keys_text("prev_column");
    const std::string next = action_keys_text("next_column");
    // The keys are named only when both directions have one; otherwise the hint speaks of the
    // click alone.
    if (prev.empty() || next.empty())
        return "Click a side's column to join it.";
    return "Click a side's column, or press " + prev + " / " + next + ", to join it.";
}

void TeamWindow::_refresh_hint() {
    // Without a table, or while the table lacks this player's id, the hint stays hidden.
    const bool in_grandstand = _players && _players->find(_identity.my_id) &&
                               _column_of_player(_identity.my_id) == Column::Grandstand;
    _hint->set_visible(!_identity.is_host && in_grandstand);
    _hint->set_text(_self_assign ? self_assign_hint() : std::string(HOST_ASSIGNS_HINT));
}

// ---- lists ----

std::string TeamWindow::_team_id_of(Column c) const {
    switch (c) {
    case Column::Home:
        return _home_team_id;
    case Column::Away:
        return _away_team_id;
    case Column::Grandstand:
        break;
    }
    return {};
}

TeamWindow::Column TeamWindow::_column_of_player(std::string_view player_id) const {
    const PlayerRecord* record = _players ? _players->find(player_id) : nullptr;
    // A player the table does not know counts as home, so callers to whom the difference matters
    // must look the player up themselves.
    return record ? _column_of_team(record->team) : Column::Home;
}

TeamWindow::Column TeamWindow::_column_of_team(std::string_view team_id) const {
    // An empty side id must not match: a player without a team has an empty team too, and would be
    // listed at home before the side's id is known. An id that belongs to neither side ends up in
    // the grandstand.
    if (!_home_team_id.empty() && team_id == _home_team_id)
        return Column::Home;
    if (!_away_team_id.empty() && team_id == _away_team_id)
        return Column::Away;
    return Column::Grandstand;
}

// Covers just what the rows show or are placed by: id, team and name. Two players give a text such
// as "7|red|P1;9||P2", the second having no team. Other changes to a record cause no rebuild.
std::string TeamWindow::_make_signature() const {
    if (!_players)
        return {};
    std::vector<std::string> parts;
    parts.reserve(_players->size());
    for (const auto& [id, record] : *_players)
        parts.push_back(id + "|" + record.team + "|" + record.name);
    // Sorted so that the same players in another iteration order give the same text and no
    // needless rebuild.
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += ";";
        out += parts[i];
    }
    return out;
}

// Leaves every row in the plain style, so callers follow it with _restyle_rows(). Within a column
// the rows stand in the table's iteration order.
void TeamWindow::_rebuild_lists() {
    ++_rebuilds;
    // Connections and row entries go before the panels they refer to are destroyed below.
    _row_connections.clear();
    _rows.clear();
    for (Column c : COLUMNS) {
        ColumnParts& parts = _parts(c);
        // There is no list on the first run. Later, remove_child() gives back ownership and
        // reset() destroys the old list with its rows at once.
        if (parts.list)
            parts.area->remove_child(parts.list).reset();
        parts.list = parts.area->emplace_child<VBox>("List");
        parts.list->set_preset(LayoutPreset::FullRect);
        parts.list->set_separation(ROW_SEPARATION);
    }
    if (!_players)
        return;
    // The table may hold an empty name; such a row reads "Player" so that it can still be seen and
    // clicked.
    for (const auto& [id, record] : *_players)
        _add_row(_column_of_team(record.team), id, record.name.empty() ? "Player" : record.name,
                 id == _identity.my_id);
}

void TeamWindow::_add_row(Column c, const std::string& player_id, std::string_view name, bool own) {
    const Theme& th = Theme::get();
    auto* row = _parts(c).list->emplace_child<Panel>("Row", row_style(false));
    row->set_mouse_filter(MouseFilter::Pass);
    auto* line = row->emplace_child<HBox>("Line");
    line->set_preset(LayoutPreset::FullRect);
    line->set_separation(YOU_GAP);
    line->set_mouse_filter(MouseFilter::Ignore);
    auto* label = line->emplace_child<Label>(std::string(name), "Name");
    label->set_font(th.font_black());
    label->set_font_size(ROW_FONT_SIZE);
    label->set_ellipsis(true);
    label->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    if (own) {
        auto* you = line->emplace_child<Label>("YOU", "You");
        you->set_font(th.font_medium());
        you->set_font_size(YOU_FONT_SIZE);
        you->set_tint(YOU_TINT);
    }
    // The handler holds its own copy of the id, as the reference passed in need not last as long
    // as the row.
    _row_connections += row->gui_input_received.connect(
        [this, player_id](InputEvent& e) { _on_row_pressed(player_id, e); });
    _rows.push_back({player_id, row});
}

// Reads the column from the list a row sits in, not from the table. Between a change of the table
// and the next rebuild it therefore tells what is on screen, which is what the keys move over.
std::vector<std::string> TeamWindow::column_players(Column c) const {
    std::vector<std::string> out;
    const VBox* list = _parts(c).list;
    for (const Row& row : _rows)
        if (list && row.panel->parent() == list)
            out.push_back(row.player_id);
    return out;
}

// Gives nullptr when the player has no row. A pointer from here is valid only until the next
// rebuild.
Control* TeamWindow::row_of(std::string_view player_id) const {
    for (const Row& row : _rows)
        if (row.player_id == player_id)
            return row.panel;
    return nullptr;
}

bool TeamWindow::is_row_highlighted(std::string_view player_id) const {
    // _selected is empty while nothing is selected, so an empty id must not count as a match.
    if (player_id.empty())
        return false;
    // The host sees the chosen player highlighted; a client sees its own row, and only while it
    // may move itself.
    if (_identity.is_host)
        return player_id == _selected;
    return _self_assign && player_id == _identity.my_id;
}

// Settles the selection without emitting player_selected, which is kept for choices the user
// makes.
void TeamWindow::_update_selection() {
    if (_identity.is_host) {
        // A selection that still has a row is kept, so a reconfigured window does not jump to
        // another player.
        if (!_selected.empty() && row_of(_selected))
            return;
        _selected.clear();
        // The sides come before the grandstand: with home empty and two players away, the first
        // away row is selected.
        for (Column c : {Column::Home, Column::Away, Column::Grandstand}) {
            const std::vector<std::string> ids = column_players(c);
            if (!ids.empty()) {
                _selected = ids.front();
                _current = c;
                return;
            }
        }
        return;
    }
    if (_self_assign) {
        _selected = _identity.my_id;
        _current = _column_of_player(_identity.my_id);
        return;
    }
    _selected.clear();
}

// Goes over all rows, so the old highlight disappears in the same pass that sets the new one.
void TeamWindow::_restyle_rows() {
    for (const Row& row : _rows)
        if (auto* p = dynamic_cast<Panel*>(row.panel))
            p->set_style(row_style(is_row_highlighted(row.player_id)));
}

void TeamWindow::update(double dt) {
    WindowFrame::update(dt);
    // A hidden window skips the comparison. The stored signature stays old meanwhile, so changes
    // made in that time are picked up by the first update after it is shown.
    if (!is_visible_in_tree())
        return;
    std::string signature = _make_signature();
    if (signature == _signature)
        return;
    _signature = std::move(signature);
    _rebuild_lists();
    // The new panels start plain; the selection is held by id and so carries over to the new row.
    _restyle_rows();
    _refresh_hint();
}

// ---- pointer ----

bool TeamWindow::_self_assigning_client() const {
    return !_identity.is_host && _self_assign;
}

// A client without self assignment can only look: its clicks and keys are left for others.
bool TeamWindow::_may_interact() const {
    return _identity.is_host || _self_assign;
}

void TeamWindow::_on_row_pressed(const std::string& player_id, InputEvent& e) {
    if (!is_left_press(e))
        return;
    // For the host a click on a row only selects. It is marked as handled because the column's own
    // handler would take the same click as a request to move the selected player there.
    if (_identity.is_host) {
        _selected = player_id;
        _current = _column_of_player(player_id);
        player_selected.emit(_selected);
        _restyle_rows();
        e.handled = true;
    } else if (_self_assign) {
        e.handled = true;
        // For a client any row stands for its column: clicking another player's row asks to join
        // that player's side.
        team_assign_requested.emit(_identity.my_id, _team_id_of(_column_of_player(player_id)));
    }
}

void TeamWindow::_on_column_pressed(Column c, InputEvent& e) {
    if (!is_left_press(e))
        return;
    if (_identity.is_host) {
        // With nobody selected there is nothing to move, and the click stays unhandled.
        if (_selected.empty())
            return;
        e.handled = true;
        // Moves on before the table answers, so that the keys continue from the column just
        // clicked.
        _current = c;
        team_assign_requested.emit(_selected, _team_id_of(c));
    } else if (_self_assign) {
        e.handled = true;
        team_assign_requested.emit(_identity.my_id, _team_id_of(c));
    }
}

// ---- keyboard and gamepad ----

void TeamWindow::input(InputEvent& e) {
    // Also turns away events another receiver has handled and key releases, so one press has one
    // effect.
    if (e.handled || !e.pressed || !tree() || !is_visible_in_tree() || !_may_interact())
        return;
    const InputMap& map = tree()->input_map();
    const auto is = [&](std::string_view action) { return map.event_is_action(e, action); };
    // A held key goes on moving the selection but transfers only once; with repeats it would carry
    // a player across several columns.
    const bool repeat = e.echo;
    if (is("move_left"))
        _move_between_columns(-1);
    else if (is("move_right"))
        _move_between_columns(+1);
    else if (is("move_up"))
        _move_within_column(-1);
    else if (is("move_down"))
        _move_within_column(+1);
    else if (is("prev_column") && !repeat)
        _transfer(-1);
    else if (is("next_column") && !repeat)
        _transfer(+1);
    else
        return;
    // Reached for every action matched above, even one without effect: a self-assigning client's
    // movement keys are taken although its selection does not move.
    e.handled = true;
}

void TeamWindow::_move_between_columns(int direction) {
    if (!_identity.is_host)
        return; // a self-assigning client's selection stays on its own row
    const int start = static_cast<int>(_current);
    // Looks for the next column with players, passing over empty ones. The third step is the
    // starting column again, so when only that one has players its first row is selected; with no
    // rows at all nothing changes.
    for (int step = 1; step <= 3; ++step) {
        // The remainder of a negative number is negative in C++, hence the added 3: from column 0
        // going left, -1 % 3 is -1, and (-1 + 3) % 3 gives 2.
        const auto c = static_cast<Column>(((start + direction * step) % 3 + 3) % 3);
        const std::vector<std::string> ids = column_players(c);
        if (ids.empty())
            continue;
        _current = c;
        _selected = ids.front();
        _restyle_rows();
        player_selected.emit(_selected);
        return;
    }
}

void TeamWindow::_move_within_column(int direction) {
    if (!_identity.is_host)
        return;
    const std::vector<std::string> ids = column_players(_current);
    if (ids.empty())
        return;
    const auto it = std::find(ids.begin(), ids.end(), _selected);
    const int n = static_cast<int>(ids.size());
    int index;
    // When the selected player is not in this column, down enters at the first row and up at the
    // last. Otherwise the index wraps: of three rows, up from 0 gives (-1 + 3) % 3 = 2.
    if (it == ids.end())
        index = direction > 0 ? 0 : n - 1;
    else
        index = ((static_cast<int>(it - ids.begin()) + direction) % n + n) % n;
    _selected = ids[static_cast<size_t>(index)];
    _restyle_rows();
    player_selected.emit(_selected);
}

// Unlike the selection, a transfer does not wrap: from column 2 a step of +1 gives 3 and is
// dropped.
void TeamWindow::_transfer(int direction) {
    if (_self_assigning_client()) {
        // A client counts from its column in the table, so two quick presses before the table
        // changes ask for the same column twice.
        const int from = static_cast<int>(_column_of_player(_identity.my_id));
        const int to = from + direction;
        if (to < 0 || to > 2)
            return;
        team_assign_requested.emit(_identity.my_id, _team_id_of(static_cast<Column>(to)));
        return;
    }
    if (_selected.empty())
        return;
    const int to = static_cast<int>(_current) + direction;
    if (to < 0 || to > 2)
        return;
    // The host counts from _current, which advances at once: from column 0, two quick presses ask
    // for column 1 and then column 2, even if the table has not changed in between.
    _current = static_cast<Column>(to);
    team_assign_requested.emit(_selected, _team_id_of(_current));
}

} // namespace kw
