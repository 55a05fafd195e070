/*
 * Turns a chat record into a wrapped label that lets the mouse through, choosing spans, font size
 * and alignment by the record's type. Player lines are assembled from four coloured spans, log
 * lines from a name and a verb, and system lines from their text alone.
 */
#include "game/arena/ui/chat_entry.h"

namespace kw {

namespace {

std::vector<TextSpan> player_spans(const ChatEntry& e, const ChatFonts& fonts) {
    // Alpha serves only as a marker here: 0 selects the default colour, while 0.4, say, is drawn
    // fully opaque.
    const Color message = e.text_color.a == 0.0f ? TEXT_COLOR : e.text_color.with_alpha(1.0f);
    return {
        {"[" + e.time + "] ", fonts.text, MSG_FONT_SIZE, TIME_COLOR},
        {e.name, fonts.nick, MSG_FONT_SIZE, e.color.with_alpha(1.0f)},
        {": ", fonts.text, MSG_FONT_SIZE, TEXT_COLOR},
        {e.text, fonts.text, MSG_FONT_SIZE, message},
    };
}

std::vector<TextSpan> log_spans(const ChatEntry& e, const ChatFonts& fonts) {
    // The match is exact, so "Join" or an empty event would read as " left".
    const bool joined = e.event == "join";
    return {{e.name + (joined ? " joined" : " left"), fonts.text, LOG_FONT_SIZE,
             joined ? JOIN_COLOR : LEAVE_COLOR}};
}

} // namespace

std::unique_ptr<RichLabel> build_chat_line(const ChatEntry& entry, const ChatFonts& fonts) {
    auto line = std::make_unique<RichLabel>("ChatLine");
    line->set_base_font(fonts.text);
    line->set_autowrap(true);
    line->set_mouse_filter(MouseFilter::Ignore);
    // Each case sets the base size to match its spans; an unlisted type would give a line without
    // text.
    switch (entry.type) {
    case ChatEntry::Type::Player:
        line->set_base_size(MSG_FONT_SIZE);
        line->set_spans(player_spans(entry, fonts));
        break;
    case ChatEntry::Type::Log:
        line->set_base_size(LOG_FONT_SIZE);
        line->set_h_align(HAlign::Center);
        line->set_spans(log_spans(entry, fonts));
        break;
    case ChatEntry::Type::System:
        line->set_base_size(LOG_FONT_SIZE);
        line->set_spans({{entry.text, fonts.text, LOG_FONT_SIZE, entry.color.with_alpha(1.0f)}});
        break;
    }
    return line;
}

} // namespace kw
