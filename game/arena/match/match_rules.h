#pragma once

// Pure rules of the match flow that need no match object: the countdown number, the clock
// text and the end message.

#include "engine/core/color.h"

#include <string>
#include <string_view>

namespace kw {

class TeamCatalogue;

// Which countdown runs; the integer travels in the full state as "countdown_type".
enum class CountdownType : int { NONE = 0, KICKOFF = 1, GOAL = 2 };

struct Score {
    int home = 0;
    int away = 0;
    bool operator==(const Score&) const = default;
};

// The HUD message of a paused match, on the host and on every client.
inline constexpr const char* PAUSED_TEXT = "Match\nPaused";

// The colour of "DEFEAT".
inline constexpr Color DEFEAT_COLOR{1.0f, 212.0f / 255.0f, 68.0f / 255.0f};

// The countdown time rounded up to a whole number: 5.0 and 4.99 show 5, 4.0 shows 4.
int countdown_number(double countdown_time);

// Time left, max(0, limit - played), in whole seconds as "%02d:%02d".
std::string time_left_text(double time_limit, double match_time);

// A message over the match; an empty text shows none.
struct MatchMessage {
    std::string text;
    Color color = Color::white();
    bool shown() const { return !text.empty(); }
    bool operator==(const MatchMessage&) const = default;
};

// The end message as the local player sees it: from its side's point of view when it plays
// on one of the two sides, as a neutral result otherwise.
MatchMessage end_message_for(std::string_view local_team, Score score, const TeamCatalogue& teams);

} // namespace kw
