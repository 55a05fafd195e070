/*
 * Checks a client message with simdjson, then walks its text again by hand to cut out the routing
 * fields as slices. scan_message takes from the parser only its error and the kind of the root; a
 * Cursor then steps over each top-level key and value, relying on that verdict instead of testing
 * the syntax. split_targets later runs the same Cursor over the array slice found here. The slices
 * point into the caller's text and are good only as long as it is.
 */
#include "relay/message_scan.h"

#include <simdjson.h>

#include <cstring>

namespace kw::relay {

namespace {

constexpr size_t INITIAL_CAPACITY = 64 * 1024;

// Gives this thread's parser set up for max_depth, or null when it cannot be allocated. Allocation
// is repeated only when the limit changes, and the limit is recorded only after success, so a
// failed one is tried again.
simdjson::dom::parser* thread_parser(int max_depth) {
    thread_local simdjson::dom::parser parser;
    thread_local int depth = 0;
    if (depth != max_depth) {
        if (parser.allocate(INITIAL_CAPACITY, static_cast<size_t>(max_depth)) != simdjson::SUCCESS)
            return nullptr;
        depth = max_depth;
    }
    return &parser;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The scanner below runs only over text simdjson has accepted, so it need not check syntax.
struct Cursor {
    std::string_view text;
    size_t at = 0;

    void skip_space() {
        while (at < text.size() && is_space(text[at]))
            ++at;
    }
    // At a '"': returns the contents and steps past the closing quote.
    std::string_view string(bool& escaped) {
        const size_t start = ++at;
        for (;;) {
            const auto* quote =
                static_cast<const char*>(std::memchr(text.data() + at, '"', text.size() - at));
            at = static_cast<size_t>(quote - text.data());
            // A quote closes the string only after an even run of backslashes: in a\" the one
            // backslash escapes the quote and the search goes on, in a\\" the two are an escaped
            // backslash and the string ends. The run is counted no further back than the first
            // content character.
            size_t backslashes = 0;
            while (at - backslashes > start && text[at - backslashes - 1] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0)
                break;
            ++at; // an escaped quote
        }
        const std::string_view contents = text.substr(start, at++ - start);
        escaped = contents.find('\\') != std::string_view::npos;
        return contents;
    }
    void skip_value() {
        bool escaped = false;
        if (text[at] == '"') {
            string(escaped);
            return;
        }
        if (text[at] != '{' && text[at] != '[') {
            while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
                   !is_space(text[at]))
                ++at;
            return;
        }
        int depth = 0;
        do {
            const char c = text[at];
            // Strings are skipped whole, so a bracket inside one does not change the depth:
            // {"a":"}"} ends at the last brace.
            if (c == '"') {
                string(escaped);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
            ++at;
        } while (depth > 0);
    }
};

} // namespace

ScanResult scan_message(std::string_view text, int max_depth, MessageFields& fields) {
    fields = MessageFields{};
    simdjson::dom::parser* parser = thread_parser(max_depth);
    if (!parser)
        return ScanResult::NeedsFullParse;
    simdjson::dom::element root;
    // The `true` lets simdjson copy the text into its own padded buffer, since the caller's view
    // promises no spare bytes after its end.
    const auto error = parser->parse(text.data(), text.size(), true).get(root);
    if (error == simdjson::DEPTH_ERROR)
        return ScanResult::Malformed;
    if (error)
        return ScanResult::NeedsFullParse;
    if (!root.is_object())
        return ScanResult::Malformed;

    Cursor cursor{text};
    cursor.skip_space();
    ++cursor.at; // '{'
    bool has_payload = false, type_is_string = false;
    for (;;) {
        cursor.skip_space();
        if (text[cursor.at] == '}')
            break;
        if (text[cursor.at] == ',') {
            ++cursor.at;
            cursor.skip_space();
        }
        bool escaped = false;
        const std::string_view key = cursor.string(escaped);
        if (escaped)
            return ScanResult::NeedsFullParse;
        cursor.skip_space();
        ++cursor.at; // ':'
        cursor.skip_space();
        const size_t value_at = cursor.at;
        const bool is_string = text[value_at] == '"';
        cursor.skip_value();
        const std::string_view value = text.substr(value_at, cursor.at - value_at);
        const std::string_view contents =
            is_string ? value.substr(1, value.size() - 2) : std::string_view();
        const bool contents_escaped = is_string && contents.find('\\') != std::string_view::npos;
        if (key == "type") {
            if (fields.has_type || contents_escaped)
                return ScanResult::NeedsFullParse;
            fields.has_type = true;
            // A number and an empty string both leave fields.type empty; type_is_string tells them
            // apart for the check at the end.
            type_is_string = is_string;
            fields.type = contents;
        } else if (key == "target") {
            if (fields.seen_target || contents_escaped)
                return ScanResult::NeedsFullParse;
            fields.seen_target = true;
            fields.has_target = is_string;
            fields.target = contents;
        } else if (key == "targets") {
            if (fields.targets_form != TargetsForm::Absent || contents_escaped)
                return ScanResult::NeedsFullParse;
            if (text[value_at] == '[') {
                fields.targets_form = TargetsForm::List;
                fields.targets = value;
            } else {
                fields.targets_form =
                    is_string && contents == "others" ? TargetsForm::Others : TargetsForm::Invalid;
            }
        } else if (key == "payload") {
            if (has_payload)
                return ScanResult::NeedsFullParse;
            has_payload = true;
            fields.payload = value;
        }
    }
    if (!fields.has_type || !type_is_string)
        return ScanResult::Malformed;
    return ScanResult::Routable;
}

SplitResult split_targets(std::string_view array_text, size_t max_ids,
                          std::vector<std::string_view>& ids) {
    ids.clear();
    Cursor cursor{array_text};
    ++cursor.at; // '['
    for (;;) {
        cursor.skip_space();
        const char c = array_text[cursor.at];
        if (c == ']')
            return SplitResult::Ok;
        if (c == ',') {
            ++cursor.at;
            continue;
        }
        // The limit is tested before adding, so ids never holds more than max_ids: with a limit of
        // 2, a third string gives Malformed.
        if (c != '"' || ids.size() == max_ids)
            return SplitResult::Malformed;
        bool escaped = false;
        // A string with escapes is added as raw text before Escaped is returned, so ids is meant
        // for use only after Ok.
        ids.push_back(cursor.string(escaped));
        if (escaped)
            return SplitResult::Escaped;
    }
}

} // namespace kw::relay
