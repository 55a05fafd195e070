/*
 * Lays out children in row-major order on a grid whose track sizes come from the children's own
 * minimum sizes. One measuring pass feeds both halves of the work: the minimum size reported
 * upwards adds up the measured tracks, gaps and margins, while layout stretches the same tracks
 * over the real rectangle before placing each child in its cell. Nothing measured is kept between
 * calls, so a changed child or column count shows at the next measurement.
 */
#include "engine/ui/grid.h"

#include "engine/ui/layout_math.h"
#include "engine/ui/theme.h"

#include <numeric>

namespace kw {

namespace {

double gaps(size_t tracks, double gap) {
    return tracks > 1 ? gap * static_cast<double>(tracks - 1) : 0.0;
}

// The early return matters: with no tracks, the unsigned size() - 1 would wrap round to a huge gap
// count.
double sum_with_gaps(const std::vector<double>& v, double gap) {
    if (v.empty())
        return 0.0;
    return std::accumulate(v.begin(), v.end(), 0.0) + gap * static_cast<double>(v.size() - 1);
}

// Equal ratios of 1 give expanding tracks equal shares; 0 marks a track that keeps its minimum.
std::vector<double> unit_ratios(const std::vector<bool>& expand) {
    std::vector<double> r(expand.size());
    for (size_t i = 0; i < expand.size(); ++i)
        r[i] = expand[i] ? 1.0 : 0.0;
    return r;
}

} // namespace

Grid::Grid(std::string name, int columns)
    : Control(std::move(name)), _columns(std::max(1, columns)), _h_sep(Theme::get().spacing),
      _v_sep(Theme::get().spacing) {
    set_mouse_filter(MouseFilter::Pass);
}

Grid::Tracks Grid::_measure(const std::vector<Control*>& kids) const {
    const size_t cols = static_cast<size_t>(_columns);
    // Rounds up so a partly filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const size_t rows = (kids.size() + cols - 1) / cols;
    // Columns no child reaches get no track, so 2 children in a 5-column grid make 2 tracks and
    // one gap between them.
    Tracks t{std::vector<double>(std::min(cols, kids.size()), 0.0), std::vector<double>(rows, 0.0),
             std::vector<bool>(std::min(cols, kids.size()), false), std::vector<bool>(rows, false)};
    for (size_t i = 0; i < kids.size(); ++i) {
        const size_t c = i % cols, r = i / cols;
        const Vec2 m = kids[i]->minimum_size();
        t.widths[c] = std::max(t.widths[c], m.x);
        t.heights[r] = std::max(t.heights[r], m.y);
        // One expanding child is enough to make its whole column or row expand.
        if (kids[i]->size_flags_h() & SIZE_EXPAND)
            t.expand_cols[c] = true;
        if (kids[i]->size_flags_v() & SIZE_EXPAND)
            t.expand_rows[r] = true;
    }
    return t;
}

Vec2 Grid::content_minimum_size() const {
    const Tracks t = _measure(child_controls());
    return {sum_with_gaps(t.widths, _h_sep) + _margins.horizontal(),
            sum_with_gaps(t.heights, _v_sep) + _margins.vertical()};
}

void Grid::layout_children() {
    const std::vector<Control*> kids = child_controls();
    if (kids.empty())
        return;
    // Gaps are taken off before sharing because they never stretch. With 320 pixels inside, gaps
    // of 10 and minimums 50, 80 and 40, 300 remain; if the middle column alone expands, it gets
    // 300 - 90 = 210.
    Tracks t = _measure(kids);
    const Rect inner = content_rect();
    // Expanding columns (rows) come out equal where their minimums allow.
    share_space(t.widths, unit_ratios(t.expand_cols), inner.w - gaps(t.widths.size(), _h_sep));
    share_space(t.heights, unit_ratios(t.expand_rows), inner.h - gaps(t.heights.size(), _v_sep));
    const size_t cols = static_cast<size_t>(_columns);
    double y = inner.y;
    for (size_t r = 0; r < t.heights.size(); ++r) {
        double x = inner.x;
        for (size_t c = 0; c < t.widths.size(); ++c) {
            // The stride is the configured column count, as in _measure. The last row may be
            // short, hence the bounds check.
            const size_t i = r * cols + c;
            if (i >= kids.size())
                break;
            Control& k = *kids[i];
            const Vec2 m = k.minimum_size();
            const auto [px, w] = place_in_cell(k.size_flags_h(), x, t.widths[c], m.x);
            const auto [py, h] = place_in_cell(k.size_flags_v(), y, t.heights[r], m.y);
            fit_child(k, {px, py, w, h});
            x += t.widths[c] + _h_sep;
        }
        y += t.heights[r] + _v_sep;
    }
}

} // namespace kw
