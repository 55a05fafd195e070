#pragma once

// The score panel of the HUD: a home row and an away row, each a team-coloured strip with the
// side's short name and its goals, and the time left under them. The arena shows it exactly
// while a match is under way.

#include "engine/core/color.h"
#include "engine/ui/control.h"

#include <string>
#include <string_view>

namespace kw {

class ColorRect;
class Label;
class TeamCatalogue;
class VBox;

// One side's row: a name label and a score label over an optional plain background.
class ScoreRow : public Control {
  public:
    ScoreRow(std::string name, std::string fallback_name);

    // The catalogue entry of `team_id`: its short name upper-cased (the fallback name when it
    // has none), and with at least one colour a background of the first colour and text in the
    // second (white when there is only one). No entry: the row stays as it is.
    void set_team(const TeamCatalogue& teams, std::string_view team_id);
    void set_score(int goals);

    const Label& name_label() const { return *_name; }
    const Label& score_label() const { return *_score; }
    // The background rectangle; nullptr until a team with colours was set.
    const ColorRect* background() const { return _background; }

  private:
    std::string _fallback_name;
    ColorRect* _background = nullptr;
    Label* _name = nullptr;
    Label* _score = nullptr;
};

class ScorePanel : public Control {
  public:
    ScorePanel();

    // Both rows' teams from the catalogue.
    void set_team_info(const TeamCatalogue& teams, std::string_view home_team_id,
                       std::string_view away_team_id);
    // The goals of both sides; the timer keeps its text when `timer_text` is empty.
    void set_score(int home, int away, std::string_view timer_text = {});

    const ScoreRow& home_row() const { return *_home; }
    const ScoreRow& away_row() const { return *_away; }
    const Label& timer_label() const { return *_timer; }

  private:
    ScoreRow* _home = nullptr;
    ScoreRow* _away = nullptr;
    Label* _timer = nullptr;
};

} // namespace kw
