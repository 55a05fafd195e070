#pragma once

// Line breaking and ellipsis, computed against measuring functions so that the rules can be
// checked without fonts. Labels and rich labels call these with their fonts' metrics.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// Width in pixels of a piece of text.
using MeasureFn = std::function<double(std::string_view)>;

// `text` when it fits in `max_width`; otherwise its longest prefix (whole characters, trailing
// spaces dropped) followed by `ellipsis` that fits; empty when not even the ellipsis fits.
std::string elide_text(std::string_view text, double max_width, const MeasureFn& measure,
                       std::string_view ellipsis);

// One piece of a laid-out line: text from one span, placed at `x` from the line's start.
struct LaidRun {
    size_t span = 0;
    std::string text;
    double x = 0.0;
    double width = 0.0;
};

struct LaidLine {
    std::vector<LaidRun> runs;
    double width = 0.0;
    // Span whose metrics an empty line takes (the span of the line break that made it).
    size_t span_hint = 0;
};

// Width in pixels of text from span `span`.
using SpanMeasureFn = std::function<double(size_t span, std::string_view text)>;

// Greedy word wrap of a sequence of spans into lines no wider than `max_width` (no limit when it
// is 0 or less). Words may cross span boundaries; a line breaks at spaces, and inside a word only
// when that word alone is wider than a line. A '\n' starts a new line. Spaces where a line wraps
// are dropped.
std::vector<LaidLine> wrap_spans(const std::vector<std::string_view>& spans, double max_width,
                                 const SpanMeasureFn& measure);

} // namespace kw
