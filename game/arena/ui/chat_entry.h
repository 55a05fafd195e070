#pragma once

// One line of the chat window, as a record and as the rich-text line that shows it. The line is
// built once from the record; names and texts go into spans, which the label shows literally,
// and the colours are drawn opaque.

#include "engine/core/color.h"
#include "engine/ui/rich_label.h"

#include <memory>
#include <string>

namespace kw {

class Font;

struct ChatEntry {
    enum class Type { Player, Log, System };

    Type type = Type::System;
    std::string name;  // Player: the sender; Log: the player who joined or left
    std::string text;  // Player: the message; System: the text, which may hold line breaks
    std::string event; // Log: "join", any other value reads as a departure
    Color color = Color::white();            // Player: the nick colour; System: the text colour
    Color text_color = Color::transparent(); // Player: the message colour; alpha 0: TEXT_COLOR
    std::string time;                        // Player and Log: "hh:mm" when added
};

struct ChatFonts {
    std::shared_ptr<Font> nick; // sender names
    std::shared_ptr<Font> text; // everything else
};

inline constexpr int MSG_FONT_SIZE = 12;
inline constexpr int LOG_FONT_SIZE = 11;
inline constexpr Color TEXT_COLOR{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color TIME_COLOR{0.7f, 0.7f, 0.7f, 1.0f};
inline constexpr Color JOIN_COLOR{237.0f / 255.0f, 201.0f / 255.0f, 44.0f / 255.0f, 1.0f};
inline constexpr Color LEAVE_COLOR{223.0f / 255.0f, 48.0f / 255.0f, 28.0f / 255.0f, 1.0f};
inline constexpr Color SYSTEM_LINE_COLOR{0.6f, 0.6f, 0.6f, 1.0f};

// The line that shows `entry`: wrapping at word boundaries, as tall as its content, ignoring
// the pointer.
std::unique_ptr<RichLabel> build_chat_line(const ChatEntry& entry, const ChatFonts& fonts);

} // namespace kw
