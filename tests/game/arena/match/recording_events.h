/*
 * Gives the match tests an event log, readable failure output and a ready host match. The match
 * calls the log through its event interface, each call becomes one string, and tests then count or
 * compare those strings.
 */
#pragma once

#include "game/arena/match/match.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace kw {

// Must sit in the same namespace as Vec2, since GoogleTest finds PrintTo through the argument's
// type.
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << c.to_hex();
}

} // namespace kw

namespace kw::test {

// Records every event as "name" or "name:argument", in order; a bool argument is "on" or
// "off". `Base` is MatchEvents or an interface derived from it.
template <typename Base> class EventLog : public Base {
  public:
    std::vector<std::string> calls;

    void tick_simulated() override { calls.push_back("tick_simulated"); }
    void full_state_due() override { calls.push_back("full_state_due"); }
    void sound_cued(std::string_view name) override { add("sound_cued", name); }
    void match_started() override { calls.push_back("match_started"); }
    void match_stopped() override { calls.push_back("match_stopped"); }
    void pause_changed(bool paused) override { add("pause_changed", on_off(paused)); }
    void goal_scored(std::string_view team_id) override { add("goal_scored", team_id); }
    void celebration_ended() override { calls.push_back("celebration_ended"); }
    void match_ended() override { calls.push_back("match_ended"); }
    void countdown_changed(bool active) override { add("countdown_changed", on_off(active)); }
    // The position is dropped, so tests can count resets but not see where the ball went.
    void ball_reset(Vec2) override { calls.push_back("ball_reset"); }
    void self_assign_changed(bool on) override { add("self_assign_changed", on_off(on)); }

    // Matches the whole string, argument included: "sound_cued" alone does not count
    // "sound_cued:kick".
    long count(const std::string& call) const {
        return std::count(calls.begin(), calls.end(), call);
    }
    void clear() { calls.clear(); }

  private:
    static std::string_view on_off(bool v) { return v ? "on" : "off"; }
    void add(const char* name, std::string_view arg) {
        calls.push_back(std::string(name) + ":" + std::string(arg));
    }
};

using RecordingEvents = EventLog<MatchEvents>;

// A host match with the project's own catalogue, mini field, nothing else.
inline Match make_host_match(RecordingEvents* events, std::string my_id = "host") {
    // The match keeps using the log after this returns, so the log must outlive it. Null is
    // accepted for a match whose events don't matter.
    Match match(LocalIdentity{std::move(my_id), true, "Hosty", "HS"}, events);
    match.load_teams_data(std::string(KW_SOURCE_DIR) + "/data/teams.json");
    return match;
}

} // namespace kw::test
