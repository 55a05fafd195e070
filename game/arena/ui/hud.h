#pragma once

// The heads-up display: the layer over the arena's world that holds the score panel (short
// names, goals, time left), the match message in the middle of the screen, the info line
// (version, own peer id, frame rate, and the ping time to the host or "HOST (you)") and a line
// with the controls for players who are new to the game.
//
// A client measures its ping itself (PingMeter): once attached to the app state it hears the
// host's "pong"s, and `update_info` sends a "ping" once a second.
//
// It is also the layer of the other heads-up controls, the menu buttons and the touch controls:
// they are added as children (add_child / emplace_child) and draw over the HUD's own parts,
// which all exist from construction. The layer covers the window and lets the pointer through;
// only the controls in it that take the pointer get it.

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "game/arena/ui/ping_meter.h"
#include "game/arena/ui/recent_samples.h"

#include <string>
#include <string_view>

namespace kw {

class AppState;
class ColorRect;
class Label;
class ScorePanel;
class TeamCatalogue;

// "%s   ID %s   %d FPS   %s": version, own peer id, frame rate and the role text.
std::string info_line_text(std::string_view version, std::string_view my_id, int fps,
                           std::string_view role);
// "HOST (you)" on the host; on a client "%dms" of the measured ping, "0ms" before the first.
std::string role_text(bool is_host, int ping_ms);

class Hud : public Control {
  public:
    static constexpr const char* NAME = "HUD";
    static constexpr size_t FPS_SMOOTH = 8; // frame-rate samples averaged

    Hud();

    // Goals of both sides; the timer keeps its text when `timer_text` is empty.
    void set_score(int home, int away, std::string_view timer_text = {});
    void set_match_message(std::string_view text, Color color, bool is_visible);
    // Names and colours of both rows, from the arena's catalogue.
    void set_team_info(const TeamCatalogue& teams, std::string_view home_team_id,
                       std::string_view away_team_id);

    // Hears the relay's messages (the host's answers to pings) until the HUD leaves the tree,
    // and reads the room and the link from `app` from now on.
    void attach(AppState& app);
    // Every frame after the score: a frame-rate sample, on a client the ping step, then the
    // info line.
    void update_info(double dt);

    ScorePanel& score_panel() { return *_score_panel; }
    const ScorePanel& score_panel() const { return *_score_panel; }
    const Label& match_message() const { return *_message; }
    bool is_match_message_shown() const;
    const Label& info_label() const { return *_info; }
    const PingMeter& ping_meter() const { return _ping; }

    void exit_tree() override;

  private:
    void _on_message(const RelayMessage& message);
    void _show_info();
    int64_t _now_ms() const;

    ScorePanel* _score_panel = nullptr;
    ColorRect* _banner = nullptr;
    Label* _message = nullptr;
    Label* _info = nullptr;
    AppState* _app = nullptr;
    PingMeter _ping;
    RecentSamples<double> _fps_samples{FPS_SMOOTH};
    Connection _message_received;
};

} // namespace kw
