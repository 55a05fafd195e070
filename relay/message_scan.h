#pragma once

// The relay's fast look at a client message: simdjson checks the whole text (syntax, UTF-8,
// nesting depth) without building a tree of our own, then one pass over the top level finds
// "type", "target" and "payload" as slices of the text itself, so a forwarded payload is
// passed on byte for byte and never re-serialised.

#include <cstddef>
#include <string_view>
#include <vector>

namespace kw::relay {

// What a "targets" field holds.
enum class TargetsForm {
    Absent,
    List,    // an array: `targets` is its raw text
    Others,  // the string "others"
    Invalid, // anything else
};

struct MessageFields {
    std::string_view type;    // contents of the "type" string
    std::string_view target;  // contents of the "target" string, when it is one
    std::string_view payload; // the raw JSON text of "payload"; empty when absent
    std::string_view targets; // the raw JSON text of a "targets" array
    TargetsForm targets_form = TargetsForm::Absent;
    bool has_type = false, has_target = false, seen_target = false;
};

enum class ScanResult {
    Routable,  // a JSON object with a plain "type" string; `fields` filled
    Malformed, // not JSON, not an object, too deep, or "type" missing or not a string
    // Valid as far as the fast look goes but needs the full parser to decide: a top-level
    // key or routing string with escapes, a repeated routing key, or text simdjson refuses
    // that a general JSON parser might take (big integers, a byte order mark).
    NeedsFullParse,
};

// Thread-safe: each thread keeps its own parser.
ScanResult scan_message(std::string_view text, int max_depth, MessageFields& fields);

enum class SplitResult {
    Ok,
    Malformed, // an element that is not a string, or more than `max_ids` of them
    Escaped,   // a string with escapes: the full parser decides what it says
};

// The strings of a "targets" array as scan_message found it (so valid JSON), in order, as
// slices of the text.
SplitResult split_targets(std::string_view array_text, size_t max_ids,
                          std::vector<std::string_view>& ids);

} // namespace kw::relay
