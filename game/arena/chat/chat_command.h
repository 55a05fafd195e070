#pragma once

// The text side of chat commands: trimming, splitting a slash command into its word and
// argument, and reading the argument kinds the commands take. Pure functions.

#include "engine/core/text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

struct ChatCommand {
    std::string word;     // lower-cased, without the "/"
    std::string argument; // trimmed; empty when the line has no space after the word
};

// The first `chars` characters (code points) of `s`.
std::string first_chars(std::string_view s, size_t chars);

// A trimmed line that begins with "/": the word before the first space and the rest.
// Nothing when no word is left after the "/" (the "Empty command." case). Only the space
// character splits, so "/t\thi" is the single word "t\thi".
std::optional<ChatCommand> parse_chat_command(std::string_view line);

// "true" or "false" in any case; nothing for anything else.
std::optional<bool> parse_bool_word(std::string_view s);
// Digits with an optional leading sign; nothing for anything else. Values beyond the range
// of int64_t saturate, which no setting accepts.
std::optional<int64_t> parse_whole_number(std::string_view s);

} // namespace kw
