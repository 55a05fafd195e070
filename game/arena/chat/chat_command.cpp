/*
 * Turns the text of a slash command into values, without keeping any state. A line is first split
 * into word and argument, and the argument can then be read as a flag or a number; an empty
 * optional means the text did not fit.
 */
#include "game/arena/chat/chat_command.h"

#include "engine/core/utf8.h"

#include <charconv>
#include <limits>

namespace kw {

namespace {

bool all_digits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

// substr() counts bytes, so the character count is first turned into a byte offset.
std::string first_chars(std::string_view s, size_t chars) {
    return std::string(s.substr(0, utf8::offset_of(s, chars)));
}

std::optional<ChatCommand> parse_chat_command(std::string_view line) {
    if (!line.empty() && line.front() == '/')
        line.remove_prefix(1);
    const std::string_view rest = trim_ascii_space(line);
    if (rest.empty())
        return std::nullopt;
    // Without a space this is npos: the word takes the whole rest and the argument stays empty.
    const size_t space = rest.find(' ');
    ChatCommand command;
    command.word = ascii_lower(rest.substr(0, space));
    if (space != std::string_view::npos)
        command.argument = std::string(trim_ascii_space(rest.substr(space + 1)));
    return command;
}

std::optional<bool> parse_bool_word(std::string_view s) {
    const std::string word = ascii_lower(s);
    if (word == "true")
        return true;
    if (word == "false")
        return false;
    return std::nullopt;
}

std::optional<int64_t> parse_whole_number(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    // Checked first because from_chars() would accept the "12" of "12ab"; a lone sign and "+-5"
    // fail here too.
    if (!all_digits(s))
        return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    (void)end;
    constexpr auto MAX = std::numeric_limits<int64_t>::max();
    // On overflow from_chars() leaves magnitude at 0, so the error has to be tested as well as the
    // size.
    if (error == std::errc::result_out_of_range || magnitude > static_cast<uint64_t>(MAX))
        return negative ? std::numeric_limits<int64_t>::min() : MAX;
    const auto value = static_cast<int64_t>(magnitude);
    return negative ? -value : value;
}

} // namespace kw
