#pragma once

// The last few samples of a measured figure and their mean: the HUD's frame rate (8 samples)
// and ping time (4).

#include <cstddef>
#include <deque>

namespace kw {

template <class T> class RecentSamples {
  public:
    explicit RecentSamples(size_t keep) : _keep(keep) {}

    // Appends, dropping the oldest beyond the number kept.
    void add(T sample) {
        _samples.push_back(sample);
        while (_samples.size() > _keep)
            _samples.pop_front();
    }
    // The integer part of the mean; 0 while there is none.
    int mean() const {
        if (_samples.empty())
            return 0;
        double sum = 0.0;
        for (T s : _samples)
            sum += static_cast<double>(s);
        return static_cast<int>(sum / static_cast<double>(_samples.size()));
    }
    size_t size() const { return _samples.size(); }
    bool empty() const { return _samples.empty(); }

  private:
    size_t _keep;
    std::deque<T> _samples;
};

} // namespace kw
