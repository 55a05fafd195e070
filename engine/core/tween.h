#pragma once

// Tween: property changes over time with easing. Steps run one after another; after
// set_parallel(true) each new step joins the group of the step before it, and chain() makes
// the next step start a new group that begins once everything before it has finished.
// A group lasts as long as its longest step. Time left over when a group ends carries into
// the next, so a callback added after a step runs in the same advance that ends the step.
//
// Setters are plain functions, so any property can be animated:
//   tree.create_tween(panel)->tween_method([panel](double v) { panel->set_opacity(v); }, 0, 1,
//   0.16);

#include "engine/core/signal.h"
#include "engine/core/vec2.h"

#include <deque>
#include <functional>
#include <memory>

namespace kw {

enum class Ease { Linear, SineIn, SineOut, SineInOut, BackOut };

// Eased progress for t in 0..1 (clamped). BackOut overshoots past 1 before settling
// (s = 1.70158, about 10% over).
double ease(Ease e, double t);

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    // Durations in seconds; zero or less applies `to` at once.
    Tween& tween_method(std::function<void(double)> setter, double from, double to, double duration,
                        Ease ease = Ease::Linear);
    Tween& tween_vec2(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, double duration,
                      Ease ease = Ease::Linear);
    Tween& tween_interval(double duration);
    Tween& tween_callback(std::function<void()> fn);
    Tween& set_parallel(bool parallel = true);
    Tween& chain();

    // Stops where it is: no further setter or callback runs and `finished` is not emitted.
    void kill();
    // Not yet finished and not killed.
    bool is_running() const { return !_killed && !_done; }
    // Every step has run to its end.
    bool is_finished() const { return _done; }
    bool is_killed() const { return _killed; }
    // Seconds advanced so far.
    double elapsed() const { return _elapsed; }

    // Emitted once, in the advance that ends the last step.
    Signal<> finished;

    // Moves time on by dt seconds; false once finished or killed. A tween with no steps
    // finishes on its first advance.
    bool advance(double dt);

  private:
    struct Step {
        std::function<void(double)> apply; // gets the eased progress
        std::function<void()> callback;
        double duration = 0.0;
        Ease ease = Ease::Linear;
        bool done = false;
    };
    using Group = std::deque<Step>; // deques: steps added by a running callback move nothing

    void _add(Step step);
    double _group_duration(const Group& g) const;

    std::deque<Group> _groups;
    size_t _group = 0;        // the running group
    double _group_time = 0.0; // seconds into the running group
    double _elapsed = 0.0;
    bool _parallel = false;
    bool _chain_next = false;
    bool _killed = false;
    bool _done = false;
};

} // namespace kw
