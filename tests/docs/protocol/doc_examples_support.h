#pragma once

// The JSON examples of the protocol documents: every fenced block whose info string is
// "json FROM->TO", in document order.

#include "engine/core/json_read.h"

#include <string>
#include <string_view>
#include <vector>

namespace kw::test {

struct DocExample {
    std::string from; // "host", "client", "relay", ...
    std::string to;
    std::string text; // the block as written
    Json json;        // the block parsed; null when it is not JSON
    std::string path; // of the document, relative to the source tree
    int line = 0;     // of the opening fence

    std::string where() const; // "docs/protocol/x.md:LINE", for failure messages
};

// The examples of a document given relative to the source tree ("docs/protocol/relay.md").
// An unreadable document gives none.
std::vector<DocExample> read_doc_examples(std::string_view relative_path);

// `value` serialised with sorted keys, so that two values compare equal key for key and
// type for type (1 and 1.0 differ).
std::string canonical(const Json& value);

} // namespace kw::test
