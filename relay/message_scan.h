#pragma once

// The relay's fast look at a client message: simdjson checks the whole text (syntax, UTF-8,
// nesting depth) without building a tree of our own, then one pass over the top level finds
// "type", "target" and "payload" as slices of the text itself, so a forwarded payload is
// passed on byte for byte and never re-serialised.

#include <cstddef>
#include <string_view>

namespace kw::relay {

struct MessageFields {
    std::string_view type;    // contents of the "type" string
    std::string_view target;  // contents of the "target" string, when it is one
    std::string_view payload; // the raw JSON text of "payload"; empty when absent
    bool has_type = false, has_target = false;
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

} // namespace kw::relay
