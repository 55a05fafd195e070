#pragma once

// The replay's seek bar: a track with the played part filled and a handle at the current
// time. A click or a drag on it asks for that point of the replay.

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace kw {

class ReplaySeekBar : public Control {
  public:
    static constexpr double HEIGHT = 22.0; // pixels, with room for the handle

    explicit ReplaySeekBar(std::string name = "SeekBar");

    // What the bar shows: `time` of `duration` seconds.
    void set_position(double time, double duration);
    double fraction() const { return _fraction; }

    // Seconds into the replay, from a press or a drag on the track.
    Signal<double> seek_requested;

    void draw(Canvas& canvas) override;

  protected:
    Vec2 content_minimum_size() const override { return {120.0, HEIGHT}; }
    void gui_input(InputEvent& e) override;

  private:
    void _seek_to(double x);

    double _fraction = 0.0; // 0..1 of the duration
    double _duration = 0.0;
    bool _dragging = false;
};

} // namespace kw
