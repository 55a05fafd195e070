/*
 * Plays queued steps as a list of groups: the builder methods append steps through _add(), and
 * advance() moves one clock through the groups, handing each setter its eased progress. The
 * builders return the tween itself so that calls can be chained. Steps may be added or the tween
 * killed from inside its own callbacks, and advance() rereads the sizes and the killed flag for
 * that reason.
 */
#include "engine/core/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kw {

namespace {

constexpr double BACK_S = 1.70158;
// Absorbs rounding when frame times sum to a step's duration (0.1 + 0.1 vs 0.2).
constexpr double TIME_EPSILON = 1e-9;

} // namespace

double ease(Ease e, double t) {
    t = std::clamp(t, 0.0, 1.0);
    constexpr double pi = std::numbers::pi;
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::SineIn:
        return 1.0 - std::cos(t * pi / 2.0);
    case Ease::SineOut:
        return std::sin(t * pi / 2.0);
    case Ease::SineInOut:
        return -(std::cos(pi * t) - 1.0) / 2.0;
    case Ease::BackOut: {
        // u runs from -1 to 0, so the curve starts at 0 and ends at 1. It peaks at about 1.1 near
        // t = 0.58.
        const double u = t - 1.0;
        return 1.0 + (BACK_S + 1.0) * u * u * u + BACK_S * u * u;
    }
    }
    return t;
}

Tween& Tween::tween_method(std::function<void(double)> setter, double from, double to,
                           double duration, Ease e) {
    Step s;
    s.apply = [setter = std::move(setter), from, to](double k) { setter(from + (to - from) * k); };
    s.duration = duration;
    s.ease = e;
    _add(std::move(s));
    return *this;
}

Tween& Tween::tween_vec2(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, double duration,
                         Ease e) {
    Step s;
    s.apply = [setter = std::move(setter), from, to](double k) { setter(Vec2::lerp(from, to, k)); };
    s.duration = duration;
    s.ease = e;
    _add(std::move(s));
    return *this;
}

Tween& Tween::tween_interval(double duration) {
    Step s;
    s.duration = duration;
    _add(std::move(s));
    return *this;
}

Tween& Tween::tween_callback(std::function<void()> fn) {
    Step s;
    s.callback = std::move(fn);
    _add(std::move(s));
    return *this;
}

Tween& Tween::set_parallel(bool parallel) {
    _parallel = parallel;
    return *this;
}

Tween& Tween::chain() {
    _chain_next = true;
    return *this;
}

void Tween::kill() {
    _killed = true;
}

void Tween::_add(Step step) {
    // A step joins the last group only in parallel mode, without a pending chain(), and while that
    // group has not been passed; advance() never returns to earlier groups. With parallel on, A,
    // B, chain(), C gives {A, B} and {C}.
    if (_groups.empty() || !_parallel || _chain_next || _group >= _groups.size())
        _groups.emplace_back();
    _chain_next = false;
    _groups.back().push_back(std::move(step));
}

double Tween::_group_duration(const Group& g) const {
    double d = 0.0;
    for (const Step& s : g)
        d = std::max(d, s.duration);
    return d;
}

bool Tween::advance(double dt) {
    if (!is_running())
        return false;
    // Negative time counts as zero, so a tween never runs backwards.
    dt = std::max(dt, 0.0);
    _elapsed += dt;
    _group_time += dt;
    while (_group < _groups.size()) {
        Group& group = _groups[_group];
        for (size_t i = 0; i < group.size(); ++i) {
            Step& s = group[i];
            if (s.done)
                continue;
            // A step without duration is complete at once, which also avoids dividing by zero.
            // Callbacks are such steps.
            const double t = s.duration <= 0.0 ? 1.0 : _group_time / s.duration;
            if (t + TIME_EPSILON >= 1.0)
                s.done = true;
            // The last call gets exactly 1.0, so the setter ends on its target whatever the
            // rounding.
            if (s.apply)
                s.apply(ease(s.ease, s.done ? 1.0 : t));
            if (s.callback && s.done)
                s.callback();
            // A setter or callback may have killed the tween; the remaining steps and `finished`
            // are then skipped.
            if (_killed)
                return false;
        }
        const double duration = _group_duration(group);
        if (_group_time + TIME_EPSILON < duration)
            return true;
        // With groups of 0.2 s and 0.1 s, an advance of 0.25 s ends the first and enters the
        // second at 0.05 s, half way. The clamp covers a group ended by the epsilon slightly
        // early.
        _group_time = std::max(_group_time - duration, 0.0);
        ++_group;
    }
    _done = true;
    finished.emit();
    return false;
}

} // namespace kw
