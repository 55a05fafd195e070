/*
 * Holds the arithmetic for dividing a length among tracks and for positioning a child along one
 * axis. Both functions work in one dimension, so callers run them once for widths and once for
 * heights.
 */
#include "engine/ui/layout_math.h"

#include "engine/ui/control.h"

#include <algorithm>

namespace kw {

// Needs a ratio for each length. Example: minimums {50, 80, 20}, ratios {1, 1, 0} and 160
// available. The pool is 140, a share of 70 each; the second track needs 80 and drops out, leaving
// a pool of 60 for the first. The result is {60, 80, 20}.
bool share_space(std::vector<double>& lengths, const std::vector<double>& ratios,
                 double available) {
    std::vector<bool> expands(lengths.size());
    double fixed = 0.0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        expands[i] = ratios[i] > 0.0;
        if (!expands[i])
            fixed += lengths[i];
    }
    if (std::find(expands.begin(), expands.end(), true) == expands.end())
        return false;
    // Each round either settles every share or drops one track to its minimum, so it ends.
    for (;;) {
        const double pool = available - fixed;
        double ratio_sum = 0.0;
        for (size_t i = 0; i < lengths.size(); ++i)
            if (expands[i])
                ratio_sum += ratios[i];
        // Every expanding track fell back to its minimum, so the lengths stay as given and may add
        // up to more than is available.
        if (ratio_sum <= 0.0)
            return true;
        bool dropped = false;
        for (size_t i = 0; i < lengths.size() && !dropped; ++i) {
            if (expands[i] && pool * ratios[i] / ratio_sum < lengths[i]) {
                expands[i] = false;
                fixed += lengths[i];
                dropped = true;
            }
        }
        // A drop changes both the pool and the ratio sum, so the shares must be worked out afresh.
        if (dropped)
            continue;
        for (size_t i = 0; i < lengths.size(); ++i)
            if (expands[i])
                lengths[i] = pool * ratios[i] / ratio_sum;
        return true;
    }
}

std::pair<double, double> place_in_cell(unsigned flags, double start, double cell, double length) {
    if (flags & SIZE_FILL)
        return {start, cell};
    // A child longer than its cell is cut to it, so its start never moves before the cell's.
    const double len = std::min(length, cell);
    if (flags & SIZE_SHRINK_CENTER)
        return {start + (cell - len) * 0.5, len};
    if (flags & SIZE_SHRINK_END)
        return {start + cell - len, len};
    return {start, len};
}

} // namespace kw
