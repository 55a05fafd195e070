// A whole scripted match, bit for bit: four players steered by a fixed script over several
// thousand ticks of uneven frames, with kicks, goals, celebrations, countdowns, a pause and the
// end of the match. Every frame's state is folded into one hash, so any change to the physics,
// the rules or the host's frame step shows up as a different value.

#include "game/arena/match/match.h"
#include "recording_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace kw {
namespace {

using test::make_host_match;

// 64-bit FNV-1a over the exact bytes of each value.
class StateHash {
  public:
    void add(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add_bits(bits);
    }
    void add(Vec2 v) {
        add(v.x);
        add(v.y);
    }
    void add(long long v) { add_bits(static_cast<uint64_t>(v)); }
    void add(int v) { add(static_cast<long long>(v)); }
    void add(bool v) { add_bits(v ? 1u : 0u); }
    void add(std::string_view s) {
        add(static_cast<long long>(s.size()));
        for (const char c : s)
            add_bits(static_cast<unsigned char>(c));
    }
    uint64_t value() const { return _h; }

  private:
    void add_bits(uint64_t bits) {
        for (int i = 0; i < 8; ++i) {
            _h ^= (bits >> (8 * i)) & 0xffu;
            _h *= 0x100000001b3ull;
        }
    }
    uint64_t _h = 0xcbf29ce484222325ull;
};

void hash_match(StateHash& h, const Match& m) {
    for (const auto& [id, p] : m.players) {
        h.add(id);
        h.add(p.team);
        h.add(p.pos);
        h.add(p.vel);
        h.add(p.input);
        h.add(p.facing);
        h.add(p.kick_armed);
        h.add(p.kick_pressed);
        h.add(p.last_kick_seq);
    }
    h.add(m.ball.pos);
    h.add(m.ball.vel);
    h.add(m.ball.hard_snap);
    h.add(m.score.home);
    h.add(m.score.away);
    h.add(m.flow.stopped);
    h.add(m.flow.paused);
    h.add(m.flow.ended);
    h.add(m.flow.end_timer);
    h.add(m.flow.time);
    h.add(m.flow.scoring_team);
    h.add(m.flow.celebration_active);
    h.add(m.flow.celebration_timer);
    h.add(m.flow.countdown_active);
    h.add(m.flow.countdown_time);
    h.add(static_cast<int>(m.flow.countdown_type));
    h.add(m.sim_tick);
    h.add(m.stepping.sim_accum);
    h.add(m.stepping.full_state_accum);
    h.add(m.stepping.tick_alpha);
}

// One player's script: run to a spot behind the ball on the line to the goal it attacks, then
// through the ball, pressing kick whenever the ball is in reach. `lag` holds a player back a
// little so that the four do not move as one.
struct Scripted {
    std::string id;
    double lag = 0.0;
    int kick_seq = 0;
    bool kick_held = false;

    // Steering and kick for this frame, from the match as it stands.
    LocalInput next(const Match& m, long long frame) {
        const PlayerRecord& me = *m.players.find(id);
        const double goal_x = me.team == HOME_TEAM_ID ? m.field.right : m.field.left;
        const Vec2 goal{goal_x + (me.team == HOME_TEAM_ID ? 40.0 : -40.0), m.field.centerY};
        const Vec2 to_goal = (goal - m.ball.pos).normalized();
        const Vec2 behind = m.ball.pos - to_goal * (PLAYER_RADIUS + BALL_RADIUS + 6.0 + lag);
        const Vec2 to_spot = behind - me.pos;
        Vec2 dir = to_spot.length() > 10.0 ? to_spot.normalized() : to_goal;
        // A slow sideways wobble, different for each player.
        const double wobble = 0.35 * std::sin(static_cast<double>(frame) * 0.013 + lag);
        dir = Vec2{dir.x - dir.y * wobble, dir.y + dir.x * wobble}.normalized();

        const bool in_reach =
            (m.ball.pos - me.pos).length() < PLAYER_RADIUS + PLAYER_RANGE + BALL_RADIUS;
        LocalInput input{dir, false, kick_seq};
        if (in_reach && !kick_held && frame % 7 == 0) {
            kick_seq = (kick_seq + 1) % 256;
            input = {dir, true, kick_seq};
            kick_held = true;
        } else {
            kick_held = false;
        }
        return input;
    }
};

TEST(Determinism, ScriptedMatchHashesToThePinnedValue) {
    Match match = make_host_match(nullptr);
    match.settings.goal_limit = 4;
    match.settings.time_limit = 75.0;
    std::array<Scripted, 4> script{{{"host", 0.0}, {"h2", 14.0}, {"a1", 5.0}, {"a2", 21.0}}};
    for (const Scripted& s : script)
        match.add_player(s.id);
    match.host_apply_team_assign("host", HOME_TEAM_ID);
    match.host_apply_team_assign("h2", HOME_TEAM_ID);
    match.host_apply_team_assign("a1", AWAY_TEAM_ID);
    match.host_apply_team_assign("a2", AWAY_TEAM_ID);
    match.start_match();

    // Uneven frames: the accumulator, the five-tick cap and the alpha all take part.
    constexpr std::array<double, 6> FRAME_DT{TICK_DT,     TICK_DT, 1.0 / 30.0,
                                             1.0 / 144.0, TICK_DT, 0.1};
    StateHash hash;
    int goals_seen = 0, last_total = 0, matches_started = 1;
    bool ended = false;
    constexpr long long FRAMES = 6000;
    for (long long frame = 0; frame < FRAMES; ++frame) {
        // The end of a match stops it after its message; the script starts the next one.
        if (match.flow.stopped) {
            match.start_match();
            ++matches_started;
        }
        if (frame == 2500)
            match.on_pause_toggled(true);
        if (frame == 2620)
            match.on_pause_toggled(false);

        // Remote players' inputs arrive before the frame, as the host's replication applies
        // them; the host's own comes in as the local input.
        LocalInput own;
        for (Scripted& s : script) {
            const LocalInput input = s.next(match, frame);
            if (s.id == "host") {
                own = input;
                continue;
            }
            PlayerRecord& record = *match.players.find(s.id);
            match.apply_player_input(s.id, input.direction);
            record.kick_pressed = input.kick_pressed;
            match.host_update_kick_state(record, input.kick_pressed, input.kick_seq);
        }
        match.update(FRAME_DT[frame % FRAME_DT.size()], own);

        const int total = match.score.home + match.score.away;
        goals_seen += std::max(0, total - last_total);
        last_total = total;
        ended = ended || match.flow.ended;
        hash_match(hash, match);
    }

    // The script must reach what it is meant to cover, or the hash pins too little.
    EXPECT_GE(goals_seen, 3);
    EXPECT_TRUE(ended);
    EXPECT_GE(matches_started, 2);
    EXPECT_GT(match.sim_tick, 4000);
    EXPECT_EQ(hash.value(), 0x0bacce6e94c6e97cull) << std::hex << hash.value();
}

} // namespace
} // namespace kw
