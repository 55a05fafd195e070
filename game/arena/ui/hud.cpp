#include "game/arena/ui/hud.h"

#include "engine/media/font.h"
#include "engine/ui/label.h"
#include "game/arena/ui/score_panel.h"

namespace kw {

namespace {

constexpr double EDGE_MARGIN = 12.0;
constexpr int MESSAGE_FONT_SIZE = 64;
constexpr const char* MESSAGE_FONT = "assets/fonts/moon_get-Heavy.ttf";

} // namespace

Hud::Hud() : Control(NAME) {
    set_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);

    _score_panel = emplace_child<ScorePanel>();
    _score_panel->set_preset(LayoutPreset::TopLeft, _score_panel->custom_minimum_size(),
                             EDGE_MARGIN);

    _message = emplace_child<Label>("", "MatchMessage");
    _message->set_preset(LayoutPreset::FullRect);
    _message->set_font(Font::load(MESSAGE_FONT));
    _message->set_font_size(MESSAGE_FONT_SIZE);
    _message->set_h_align(HAlign::Center);
    _message->set_v_align(VAlign::Center);
    _message->set_shadow({0, 0, 0, 0.55f}, {0, 4});
    _message->set_visible(false);
}

void Hud::set_score(int home, int away, std::string_view timer_text) {
    _score_panel->set_score(home, away, timer_text);
}

void Hud::set_match_message(std::string_view text, Color color, bool is_visible) {
    _message->set_text(std::string(text));
    _message->set_color(color);
    _message->set_visible(is_visible);
}

void Hud::set_team_info(const TeamCatalogue& teams, std::string_view home_team_id,
                        std::string_view away_team_id) {
    _score_panel->set_team_info(teams, home_team_id, away_team_id);
}

} // namespace kw
