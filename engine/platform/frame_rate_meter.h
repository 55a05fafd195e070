#pragma once

// Frames per second over the last frames' start times; both apps measure with it.

#include <chrono>
#include <cstddef>
#include <deque>

namespace kw {

class FrameRateMeter {
  public:
    using Instant = std::chrono::steady_clock::time_point;

    explicit FrameRateMeter(size_t window = 60) : _window(window < 2 ? 2 : window) {}

    void note_frame(Instant start) {
        _starts.push_back(start);
        if (_starts.size() > _window)
            _starts.pop_front();
    }
    double frames_per_second() const {
        if (_starts.size() < 2)
            return 0.0;
        const double span = std::chrono::duration<double>(_starts.back() - _starts.front()).count();
        return span > 0.0 ? static_cast<double>(_starts.size() - 1) / span : 0.0;
    }

  private:
    size_t _window;
    std::deque<Instant> _starts;
};

} // namespace kw
