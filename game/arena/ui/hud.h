#pragma once

// The heads-up display: the layer over the arena's world that holds the score panel (short
// names, goals, time left), the match message in the middle of the screen and the info line.
//
// It is also the layer of the other heads-up controls, the menu buttons and the touch controls:
// they are added as children (add_child / emplace_child) and draw over the HUD's own parts,
// which all exist from construction. The layer covers the window and lets the pointer through;
// only the controls in it that take the pointer get it.

#include "engine/core/color.h"
#include "engine/ui/control.h"

#include <string>
#include <string_view>

namespace kw {

class Label;
class ScorePanel;
class TeamCatalogue;

class Hud : public Control {
  public:
    static constexpr const char* NAME = "HUD";

    Hud();

    // Goals of both sides; the timer keeps its text when `timer_text` is empty.
    void set_score(int home, int away, std::string_view timer_text = {});
    void set_match_message(std::string_view text, Color color, bool is_visible);
    // Names and colours of both rows, from the arena's catalogue.
    void set_team_info(const TeamCatalogue& teams, std::string_view home_team_id,
                       std::string_view away_team_id);

    ScorePanel& score_panel() { return *_score_panel; }
    const ScorePanel& score_panel() const { return *_score_panel; }
    const Label& match_message() const { return *_message; }

  private:
    ScorePanel* _score_panel = nullptr;
    Label* _message = nullptr;
};

} // namespace kw
