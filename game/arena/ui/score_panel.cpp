/*
 * Builds the two team rows and the timer once, then only changes their texts and colours.
 * ScorePanel passes each side's team and goals on to its ScoreRow, which keeps pointers to its
 * labels and to the background it replaces when a team with colours is set. Teams and scores are
 * independent of each other, so the setters may be called in either order. The panel and its
 * containers ignore the mouse.
 */
#include "game/arena/ui/score_panel.h"

#include "engine/core/text.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/theme.h"
#include "game/arena/match/team_catalogue.h"

namespace kw {

namespace {

constexpr double ROW_WIDTH = 132.0;
constexpr double ROW_HEIGHT = 28.0;
constexpr int ROW_FONT_SIZE = 17;
constexpr int TIMER_FONT_SIZE = 20;

// Label takes its text before its name, the reverse of the parameters here.
Label* add_row_label(Control& parent, std::string name, std::string text) {
    auto* label = parent.emplace_child<Label>(std::move(text), std::move(name));
    label->set_font(Theme::get().font_black());
    label->set_font_size(ROW_FONT_SIZE);
    label->set_color(Color::white());
    label->set_shadow({0, 0, 0, 0.35f});
    return label;
}

} // namespace

// The row shows the fallback name and "0" until the setters are called, so it can be displayed
// before any team is known.
ScoreRow::ScoreRow(std::string name, std::string fallback_name)
    : Control(std::move(name)), _fallback_name(std::move(fallback_name)) {
    set_mouse_filter(MouseFilter::Ignore);
    set_custom_minimum_size({ROW_WIDTH, ROW_HEIGHT});
    auto* line = emplace_child<HBox>("Line");
    line->set_preset(LayoutPreset::FullRect);
    line->set_margins(Margins::symmetric(10, 0));
    line->set_mouse_filter(MouseFilter::Ignore);
    _name = add_row_label(*line, "NameLabel", _fallback_name);
    // The name takes the width the score leaves and is shortened with an ellipsis when it does not
    // fit, so a long name cannot push the score out.
    _name->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    _name->set_ellipsis(true);
    _score = add_row_label(*line, "ScoreLabel", "0");
    _score->set_h_align(HAlign::Right);
}

void ScoreRow::set_team(const TeamCatalogue& teams, std::string_view team_id) {
    const TeamEntry* entry = teams.find(team_id);
    if (!entry)
        return;
    _name->set_text(entry->short_name ? ascii_upper(*entry->short_name) : _fallback_name);
    if (entry->colors.empty())
        return;
    // The old rectangle goes first, so the row holds at most one background however often the team
    // changes.
    if (_background)
        remove_child(_background);
    auto background = std::make_unique<ColorRect>("Background", entry->colors[0]);
    background->set_preset(LayoutPreset::FullRect);
    background->set_mouse_filter(MouseFilter::Ignore);
    // The plain pointer is taken before the move, which leaves the unique_ptr null.
    _background = background.get();
    add_child(std::move(background));
    move_child(_background, 0); // behind the labels
    const Color text = entry->colors.size() > 1 ? entry->colors[1] : Color::white();
    _name->set_color(text);
    _score->set_color(text);
}

void ScoreRow::set_score(int goals) {
    _score->set_text(std::to_string(goals));
}

ScorePanel::ScorePanel() : Control("ScorePanel") {
    set_mouse_filter(MouseFilter::Ignore);
    auto* column = emplace_child<VBox>("Rows");
    column->set_preset(LayoutPreset::FullRect);
    column->set_separation(3);
    column->set_mouse_filter(MouseFilter::Ignore);
    _home = column->add_child(std::make_unique<ScoreRow>("HomeRow", "HOME"));
    _away = column->add_child(std::make_unique<ScoreRow>("AwayRow", "AWAY"));
    _timer = column->emplace_child<Label>("00:00", "TimerLabel");
    _timer->set_font(Theme::get().font_black());
    _timer->set_font_size(TIMER_FONT_SIZE);
    _timer->set_color(Color::white());
    _timer->set_h_align(HAlign::Center);
    _timer->set_shadow({0, 0, 0, 0.6f}, {0, 2});
    // Measured only after both rows and the timer are in the column, so that the minimum covers
    // all three; a child added below this line would not be counted.
    set_custom_minimum_size(column->minimum_size());
}

void ScorePanel::set_team_info(const TeamCatalogue& teams, std::string_view home_team_id,
                               std::string_view away_team_id) {
    _home->set_team(teams, home_team_id);
    _away->set_team(teams, away_team_id);
}

void ScorePanel::set_score(int home, int away, std::string_view timer_text) {
    _home->set_score(home);
    _away->set_score(away);
    if (!timer_text.empty())
        _timer->set_text(std::string(timer_text));
}

} // namespace kw
