#pragma once

// TeamWindow: the room's roster (the window host's child "TeamWindow") in three columns,
// home, grandstand and away, and the host's start, pause and stop of the match in its footer.
// While the match is stopped it is the arena's home screen.
//
// The host moves any player between the columns: a click on a row selects it, a click on a
// column moves the selected player there; "move_left"/"move_right" pick a column,
// "move_up"/"move_down" a row in it, "prev_column"/"next_column" move the selected player one
// column over. With self-assignment on, a client moves itself only: a click on a column or
// any row in it, or "prev_column"/"next_column", asks for that column's side. Every move is a
// request (`team_assign_requested`); the window shows it once the players table has changed.
// A client in the grandstand reads a line above the columns' foot on what comes next: the
// host places the players, or, with self-assignment on, how to pick a side.
//
// The lists follow the players table (shared, never changed here): each frame while shown the
// window compares a signature of ids, teams and names and rebuilds the rows when it differs,
// so a label change costs nothing and a rename, a move, a join or a leave shows at once.
//
// Needs: the arena's catalogue of teams (header names and colours) and the local identity
// (own peer id, host or not), both for the window's lifetime.

#include "engine/core/signal.h"
#include "game/arena/ui/window_frame.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class Button;
class Grid;
class Label;
class PlayersTable;
class TeamCatalogue;
class TextureRect;
class VBox;
struct LocalIdentity;
struct UiIcons;

class TeamWindow final : public WindowFrame {
  public:
    static constexpr const char* NAME = "TeamWindow";
    static constexpr Vec2 DESIGN_SIZE{640.0, 380.0};
    static constexpr double ROW_RADIUS = 4.0;
    static constexpr double ROW_MARGIN_X = 6.0;
    static constexpr double ROW_MARGIN_Y = 4.0;
    static constexpr double ROW_SEPARATION = 4.0;
    static constexpr Color ROW_BG = Color::transparent();
    static constexpr Color ROW_BG_SELECTED{1.0f, 1.0f, 1.0f, 0.14f};
    static constexpr int ROW_FONT_SIZE = 12;
    static constexpr int YOU_FONT_SIZE = 9;
    static constexpr double YOU_GAP = 6.0;
    static constexpr Color YOU_TINT{0.6f, 0.6f, 0.7f, 1.0f};
    static constexpr const char* NO_SIGNATURE = "<none>";
    static constexpr const char* HOST_ASSIGNS_HINT = "The host puts players on a side.";
    static constexpr int HINT_FONT_SIZE = 13;

    enum class Column { Home, Grandstand, Away };
    static constexpr std::array<Column, 3> COLUMNS{Column::Home, Column::Grandstand, Column::Away};
    static std::string_view column_key(Column c);

    TeamWindow(const UiIcons& icons, const TeamCatalogue& teams, const LocalIdentity& identity);
    ~TeamWindow() override;

    // ---- called by the window host ----
    void set_players_source(const PlayersTable& players);
    // At each opening: the non-empty ids replace the sides; both given: the headers take the
    // catalogue's names and colours. Then the lists are rebuilt and the selection looked at.
    void configure(std::string_view home_team_id, std::string_view away_team_id);
    void set_match_state(bool stopped, bool paused);
    void set_paused(bool paused);
    void set_self_assign(bool value);
    // As the pause button.
    void request_pause_toggle();
    void request_restart();

    Signal<const std::string&> player_selected;
    Signal<const std::string&, const std::string&> team_assign_requested; // player, team id
    Signal<> start_stop_requested;
    Signal<bool> pause_toggled;
    Signal<> chat_requested;
    Signal<> menu_requested;
    Signal<> setup_requested;

    // ---- what the window shows ----
    const std::string& selected_player() const { return _selected; }
    Column current_column() const { return _current; }
    bool is_paused() const { return _paused; }
    bool is_self_assign() const { return _self_assign; }
    const std::string& list_signature() const { return _signature; }
    // The peer ids of a column's rows, top to bottom.
    std::vector<std::string> column_players(Column c) const;
    // The row of a player; nullptr when it has none.
    Control* row_of(std::string_view player_id) const;
    bool is_row_highlighted(std::string_view player_id) const;
    // The clickable area of a column, around its rows.
    Control& column_area(Column c) const;
    Label& header_label(Column c) const;
    Control& header_panel(Column c) const;
    Button& setup_button() const { return *_setup; }
    Button& pause_button() const { return *_pause; }
    Button& start_button() const { return *_start; }
    Grid& footer() const { return *_footer; }
    // What a client in the grandstand can do next; hidden for everyone else.
    Label& hint_label() const { return *_hint; }
    // The hint while self-assignment is on, with the keys the game binds.
    static std::string self_assign_hint();
    Control& chat_shortcut() const;
    Control& menu_shortcut() const;
    // How many times the lists were built, for telling a rebuild from none.
    int rebuild_count() const { return _rebuilds; }

    void update(double dt) override;
    // Keyboard and gamepad, before the controls, while shown and the player may move players.
    void input(InputEvent& e) override;

  private:
    struct ColumnParts;
    struct Row {
        std::string player_id;
        Control* panel = nullptr;
    };

    void _build(const UiIcons& icons);
    ColumnParts& _parts(Column c);
    const ColumnParts& _parts(Column c) const;
    std::string _team_id_of(Column c) const;
    // A peer id not in the table counts as home.
    Column _column_of_player(std::string_view player_id) const;
    Column _column_of_team(std::string_view team_id) const;
    bool _may_interact() const;
    bool _self_assigning_client() const;

    std::string _make_signature() const;
    void _rebuild_lists();
    void _add_row(Column c, const std::string& player_id, std::string_view name, bool own);
    void _update_selection();
    void _restyle_rows();
    void _refresh_footer_and_header();
    void _colour_headers();
    void _refresh_hint();

    void _on_row_pressed(const std::string& player_id, InputEvent& e);
    void _on_column_pressed(Column c, InputEvent& e);
    void _move_between_columns(int direction);
    void _move_within_column(int direction);
    void _transfer(int direction);
    void _on_pause_pressed();

    const TeamCatalogue& _teams;
    const LocalIdentity& _identity;
    const PlayersTable* _players = nullptr;
    std::string _signature = NO_SIGNATURE;
    std::string _home_team_id;
    std::string _away_team_id;
    std::string _selected;
    Column _current = Column::Home;
    bool _paused = false;
    bool _stopped = true;
    bool _self_assign = false;
    int _rebuilds = 0;

    std::unique_ptr<std::array<ColumnParts, 3>> _columns;
    std::vector<Row> _rows;
    Label* _hint = nullptr;
    Grid* _footer = nullptr;
    Button* _setup = nullptr;
    Button* _pause = nullptr;
    Button* _start = nullptr;
    TextureRect* _chat_shortcut = nullptr;
    TextureRect* _menu_shortcut = nullptr;
    ConnectionBag _connections;
    ConnectionBag _row_connections;
};

} // namespace kw
