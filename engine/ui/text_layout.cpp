/*
 * Wraps spans of text into lines and shortens a single text with an ellipsis, measuring through a
 * callback. For wrapping, the spans are first cut into tokens of words, spaces and line breaks,
 * whose pieces remember the span they came from. A line builder then takes the tokens in order,
 * keeping a running x and holding spaces back until the next word shows whether they stay. Both
 * jobs find the longest piece that fits by binary search over character boundaries.
 */
#include "engine/ui/text_layout.h"

#include "engine/core/utf8.h"

namespace kw {

namespace {

// Offsets of every character boundary after the start, ending with s.size().
std::vector<size_t> boundaries(std::string_view s) {
    std::vector<size_t> out;
    for (size_t pos = 0; pos < s.size();) {
        pos = utf8::next_boundary(s, pos);
        out.push_back(pos);
    }
    return out;
}

// Index into `ends` of the longest prefix that `fits`, -1 when none; `fits` must be monotonic.
template <class Fits> long longest_fitting(const std::vector<size_t>& ends, Fits&& fits) {
    // A fit at mid is recorded and the search goes on among longer prefixes, a miss among shorter
    // ones. With four ends of which the first two fit, mid is 1 (fits), then 2 (does not), and the
    // result is 1.
    long lo = 0, hi = static_cast<long>(ends.size()) - 1, best = -1;
    while (lo <= hi) {
        const long mid = (lo + hi) / 2;
        if (fits(ends[static_cast<size_t>(mid)])) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

// The text is a view into the caller's span, so the spans must outlive the tokens; finished runs
// hold copies instead.
struct Piece {
    size_t span;
    std::string_view text;
};

enum class TokenKind { Word, Space, Break };

struct Token {
    TokenKind kind;
    std::vector<Piece> pieces;
};

TokenKind kind_of(char c) {
    // Testing single bytes works on UTF-8, since its multi-byte characters contain no ASCII bytes.
    if (c == '\n')
        return TokenKind::Break;
    return c == ' ' || c == '\t' ? TokenKind::Space : TokenKind::Word;
}

// Words and runs of spaces continue across span boundaries; every line break is its own token.
std::vector<Token> tokenize(const std::vector<std::string_view>& spans) {
    std::vector<Token> tokens;
    for (size_t si = 0; si < spans.size(); ++si) {
        const std::string_view text = spans[si];
        size_t start = 0;
        while (start < text.size()) {
            const TokenKind kind = kind_of(text[start]);
            size_t end = start + 1;
            if (kind != TokenKind::Break)
                while (end < text.size() && kind_of(text[end]) == kind)
                    ++end;
            const Piece piece{si, text.substr(start, end - start)};
            // Joins a run to the previous token only if both are of one kind and come from
            // different spans. "foo" ending span 0 and "bar" starting span 1 become one word of
            // two pieces, so no line break falls between them unless the word is cut for width.
            if (kind != TokenKind::Break && !tokens.empty() && tokens.back().kind == kind &&
                tokens.back().pieces.back().span != si)
                tokens.back().pieces.push_back(piece);
            else
                tokens.push_back({kind, {piece}});
            start = end;
        }
    }
    return tokens;
}

class LineBuilder {
  public:
    LineBuilder(double max_width, const SpanMeasureFn& measure)
        : _max(max_width), _measure(measure) {}

    // Measures pending spaces and word together before placing either. With a limit of 100, x at
    // 60, spaces of 5 and a word of 40, the sum is 105: the line is closed, the spaces are dropped
    // and the word starts the next line at 0.
    void add_word(const std::vector<Piece>& word) {
        const double spaces = width_of(_pending_spaces);
        const double w = width_of(word);
        if (fits(_x + spaces + w)) {
            emit_all(_pending_spaces);
            emit_all(word);
        } else if (!line_empty()) {
            new_line(word.front().span);
            place_alone(word, w);
        } else {
            // Spaces pending here are indentation at a paragraph start; they are dropped so that
            // the word has the full width.
            place_alone(word, w);
        }
        _pending_spaces.clear();
    }
    // Spaces are held back until a word follows on the same line.
    void add_spaces(const std::vector<Piece>& spaces) {
        // On an empty line spaces are kept only at a paragraph start, where they become
        // indentation once a word follows.
        if (line_empty() && !_at_paragraph_start)
            return;
        _pending_spaces = spaces;
    }
    // Closes the line even when it is empty, so two breaks in a row leave an empty line between
    // them. The flag must be set after new_line, which clears it.
    void add_break(size_t span) {
        new_line(span);
        _at_paragraph_start = true;
    }
    // The last line is added even when empty, so text ending in a break ends with an empty line.
    // The members are moved out, so the builder is not for use afterwards.
    std::vector<LaidLine> finish() {
        _lines.push_back(std::move(_line));
        return std::move(_lines);
    }

  private:
    bool fits(double width) const { return _max <= 0.0 || width <= _max; }
    bool line_empty() const { return _line.runs.empty(); }
    double width_of(const std::vector<Piece>& pieces) const {
        double w = 0.0;
        for (const Piece& p : pieces)
            w += _measure(p.span, p.text);
        return w;
    }

    void new_line(size_t span_hint) {
        _lines.push_back(std::move(_line));
        _line = LaidLine{};
        _line.span_hint = span_hint;
        _x = 0.0;
        _pending_spaces.clear();
        _at_paragraph_start = false;
    }

    void emit(size_t span, std::string_view text, double width) {
        if (text.empty())
            return;
        // Text from the same span extends the last run. The widths are added up piece by piece;
        // the joined text is not measured again.
        if (!_line.runs.empty() && _line.runs.back().span == span) {
            _line.runs.back().text.append(text);
            _line.runs.back().width += width;
        } else {
            _line.runs.push_back({span, std::string(text), _x, width});
        }
        _x += width;
        _line.width = _x;
    }
    void emit_all(const std::vector<Piece>& pieces) {
        for (const Piece& p : pieces)
            emit(p.span, p.text, _measure(p.span, p.text));
    }

    // On an empty line: the word whole when it fits, else cut into as many lines as it needs.
    void place_alone(const std::vector<Piece>& word, double w) {
        if (fits(_x + w)) {
            emit_all(word);
            return;
        }
        // Cuts the word at character boundaries. At 10 pixels per character and a limit of 35,
        // seven characters become lines of 3, 3 and 1; the last line stays open for the words that
        // follow.
        for (const Piece& piece : word) {
            std::string_view rest = piece.text;
            while (!rest.empty()) {
                const std::vector<size_t> ends = boundaries(rest);
                const double avail = _max - _x;
                long k = longest_fitting(ends, [&](size_t end) {
                    return _measure(piece.span, rest.substr(0, end)) <= avail;
                });
                // An earlier piece of the word has used up the line, so the same text is tried
                // again on a new one. Requiring a non-empty line keeps this from repeating
                // forever.
                if (k < 0 && !line_empty()) {
                    new_line(piece.span);
                    continue;
                }
                if (k < 0)
                    k = 0; // a single character wider than the line still takes one line
                const size_t end = ends[static_cast<size_t>(k)];
                emit(piece.span, rest.substr(0, end), _measure(piece.span, rest.substr(0, end)));
                rest = rest.substr(end);
                if (!rest.empty())
                    new_line(piece.span);
            }
        }
    }

    double _max;
    // Held by reference, so the function must outlive the builder.
    const SpanMeasureFn& _measure;
    std::vector<LaidLine> _lines;
    LaidLine _line;
    double _x = 0.0;
    std::vector<Piece> _pending_spaces;
    bool _at_paragraph_start = true;
};

} // namespace

std::string elide_text(std::string_view text, double max_width, const MeasureFn& measure,
                       std::string_view ellipsis) {
    if (measure(text) <= max_width)
        return std::string(text);
    if (measure(ellipsis) > max_width)
        return {};
    std::vector<size_t> ends = boundaries(text);
    // Offset 0 lets the ellipsis alone be a candidate, and the check above has shown that it fits.
    ends.insert(ends.begin(), 0);
    std::string candidate;
    // Prefix and ellipsis are measured as one string. At 10 pixels per character and a limit of
    // 60, "abcd efgh" keeps "abcd " plus a one-character ellipsis; the loop below then drops the
    // space.
    const long k = longest_fitting(ends, [&](size_t end) {
        candidate.assign(text.substr(0, end));
        candidate.append(ellipsis);
        return measure(candidate) <= max_width;
    });
    std::string out(text.substr(0, ends[static_cast<size_t>(k < 0 ? 0 : k)]));
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    out.append(ellipsis);
    return out;
}

std::vector<LaidLine> wrap_spans(const std::vector<std::string_view>& spans, double max_width,
                                 const SpanMeasureFn& measure) {
    const std::vector<Token> tokens = tokenize(spans);
    // Empty spans give no lines at all, while a lone line break gives two empty ones.
    if (tokens.empty())
        return {};
    LineBuilder builder(max_width, measure);
    for (const Token& t : tokens) {
        switch (t.kind) {
        case TokenKind::Word:
            builder.add_word(t.pieces);
            break;
        case TokenKind::Space:
            builder.add_spaces(t.pieces);
            break;
        case TokenKind::Break:
            builder.add_break(t.pieces.front().span);
            break;
        }
    }
    return builder.finish();
}

} // namespace kw
