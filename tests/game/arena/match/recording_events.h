#pragma once

#include "game/arena/match/match.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace kw {

inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << c.to_hex();
}

} // namespace kw

namespace kw::test {

// Records every notification as "name" or "name:argument", in call order.
class RecordingEvents : public MatchEvents {
  public:
    std::vector<std::string> calls;
    Color last_hud_color;

    void send_snapshot() override { calls.push_back("send_snapshot"); }
    void send_full_state() override { calls.push_back("send_full_state"); }
    void play_sfx(std::string_view name) override { add("play_sfx", name); }
    void broadcast_sfx(std::string_view name) override { add("broadcast_sfx", name); }
    void show_hud_message(std::string_view text, Color color) override {
        add("show_hud_message", text);
        last_hud_color = color;
    }
    void hide_hud_message() override { calls.push_back("hide_hud_message"); }
    void shake_camera() override { calls.push_back("shake_camera"); }
    void sync_windows() override { calls.push_back("sync_windows"); }
    void refresh_hud() override { calls.push_back("refresh_hud"); }
    void hide_all_windows() override { calls.push_back("hide_all_windows"); }
    void close_windows_and_reopen_team() override {
        calls.push_back("close_windows_and_reopen_team");
    }
    void refresh_ball_3d_visibility() override { calls.push_back("refresh_ball_3d_visibility"); }
    void leave_touch_edit_mode() override { calls.push_back("leave_touch_edit_mode"); }
    void reset_local_kick() override { calls.push_back("reset_local_kick"); }
    void reset_interpolation(Vec2) override { calls.push_back("reset_interpolation"); }

    long count(const std::string& call) const {
        return std::count(calls.begin(), calls.end(), call);
    }
    void clear() { calls.clear(); }

  private:
    void add(const char* name, std::string_view arg) {
        calls.push_back(std::string(name) + ":" + std::string(arg));
    }
};

// A host match with the project's own catalogue, mini field, nothing else.
inline Match make_host_match(RecordingEvents* events, std::string my_id = "host") {
    Match match(LocalIdentity{std::move(my_id), true, "Hosty", "HS"}, events);
    match.load_teams_data(std::string(KW_SOURCE_DIR) + "/data/teams.json");
    return match;
}

} // namespace kw::test
