#pragma once

// What happened in the match, as news. The arena listens and decides what each piece of news
// means for the scene around the match; every method is a no-op by default, so a headless
// host or a benchmark passes nothing.
//
// The host's match raises them as its state changes; a client's match raises the same ones
// when a full state from the host shows the same change (Match::apply_host_flow). Which
// message the match shows at any moment is match_message() of its state, not an event.

#include "engine/core/vec2.h"

#include <string_view>

namespace kw {

class MatchEvents {
  public:
    virtual ~MatchEvents() = default;

    // Host: a tick ran (the tick number is already raised); its snapshot is due.
    virtual void tick_simulated() {}
    // Host: the full state is due, after every change and every FULL_STATE_INTERVAL.
    virtual void full_state_due() {}
    // Host: a sound cue ("kick", "post") happened in this tick; a client hears the host's.
    virtual void sound_cued(std::string_view /*name*/) {}

    // The match left the stopped state (the kickoff countdown follows).
    virtual void match_started() {}
    // The match was stopped: progress, score and countdown are cleared.
    virtual void match_stopped() {}
    virtual void pause_changed(bool /*paused*/) {}
    // A goal that leaves the scorer below the goal limit: its celebration began. The goal
    // that reaches the limit ends the match instead.
    virtual void goal_scored(std::string_view /*team_id*/) {}
    virtual void celebration_ended() {}
    // The match was decided (goal limit or time); the end message is on show.
    virtual void match_ended() {}
    // A kickoff or goal countdown began or ran out.
    virtual void countdown_changed(bool /*active*/) {}
    // Ball and line-up were reset: the ball rests at `ball_pos`, the sides stand at their
    // kickoff places.
    virtual void ball_reset(Vec2 /*ball_pos*/) {}
    // Whether players may choose their own side.
    virtual void self_assign_changed(bool /*on*/) {}
};

} // namespace kw
