#pragma once

// Small text helpers shared by chat, commands and the team catalogue. ASCII rules only:
// names and commands are compared and trimmed the same way everywhere.

#include <string>
#include <string_view>

namespace kw {

// `s` without leading and trailing ASCII white space (space, tab, CR, LF, FF, VT).
std::string_view trim_ascii_space(std::string_view s);
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);

} // namespace kw
