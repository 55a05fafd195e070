/*
 * Keeps a bounded chat history on screen and passes typed lines on. The three add methods each
 * build a ChatEntry and hand it to _push, which drops the oldest line if needed, appends the new
 * label, scrolls down and marks it unread when the window is hidden. Becoming visible clears that
 * mark. Typed text takes a separate path: it is trimmed and emitted through message_submitted, and
 * appears in the list only if something calls an add method.
 */
#include "game/arena/ui/chat_window.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/media/font.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/theme.h"
#include "game/arena/ui/unread_badge.h"

#include <cstdio>

namespace kw {

namespace {

constexpr Vec2 LINES_SIZE{360, 240}; // design pixels
constexpr const char* FONT_NICK = "assets/fonts/ZTNature-Black.ttf";
constexpr const char* FONT_TEXT = "assets/fonts/ZTNature-Medium.ttf";

// Takes an unsigned char because bytes of multi-byte UTF-8 characters would be negative as signed
// ones and would pass the first test.
bool is_trimmed_away(unsigned char c) {
    return c <= 0x20 || c == 0x7f;
}

} // namespace

// Trims by moving two indices inwards: "  hi " has begin 2 and end 4, which leaves "hi". In blank
// text they meet, and the result is empty.
std::string trim_submitted_text(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_trimmed_away(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && is_trimmed_away(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

ChatWindow::ChatWindow() : WindowFrame(NAME, "Chat") {
    const Theme& th = Theme::get();
    _fonts = {Font::load(FONT_NICK), Font::load(FONT_TEXT)};

    _lines = body().emplace_child<ScrollList>("Lines");
    _lines->set_size_flags(SIZE_EXPAND_FILL, SIZE_EXPAND_FILL);
    _lines->set_separation(3);
    _lines->set_margins(Margins::all(th.spacing_small));
    _lines->set_custom_minimum_size(LINES_SIZE);

    _field = body().emplace_child<LineEdit>("ChatInput");
    _field->set_max_length(FIELD_MAX_CHARS);
    _field->set_placeholder("Say something, or /help for the commands");
    _field->set_focus_mode(FocusMode::All);

    _submitted = _field->text_submitted.connect(
        [this](const std::string& text) { _on_field_submitted(text); });
    _shown_changed = visibility_changed.connect([this] { _on_visibility_changed(); });
}

void ChatWindow::add_player_message(std::string_view sender_name, std::string_view text,
                                    Color nick_color, Color text_color) {
    ChatEntry e;
    e.type = ChatEntry::Type::Player;
    e.name = utf8::sanitize_line(sender_name);
    e.text = utf8::sanitize_line(text);
    e.color = nick_color;
    e.text_color = text_color;
    e.time = _now();
    _push(std::move(e));
}

void ChatWindow::add_system_log(std::string_view event, std::string_view name) {
    ChatEntry e;
    e.type = ChatEntry::Type::Log;
    e.event = std::string(event);
    e.name = utf8::sanitize_line(name);
    e.time = _now();
    _push(std::move(e));
}

void ChatWindow::add_system_line(std::string_view text, Color color) {
    ChatEntry e;
    e.type = ChatEntry::Type::System;
    // Unlike names and player messages, this text skips sanitize_line, since a system text may
    // hold line breaks.
    e.text = std::string(text);
    e.color = color;
    _push(std::move(e));
}

void ChatWindow::clear_all() {
    // The labels leave the list before _shown is cleared, as its records hold the only pointers
    // used to find them.
    for (const Shown& s : _shown)
        _lines->remove_child(s.line);
    _shown.clear();
}

void ChatWindow::set_unread_badge(UnreadBadge* badge) {
    _badge = badge;
    // A newly attached badge starts hidden and appears with the next line added while the window
    // is hidden; null detaches the old one.
    if (_badge)
        _badge->set_badge_visible(false);
}

void ChatWindow::_on_visibility_changed() {
    // The signal fires for hiding too, which must leave the unread state alone.
    if (!is_visible())
        return;
    _unread = false;
    if (_badge)
        _badge->set_badge_visible(false);
}

void ChatWindow::_push(ChatEntry entry) {
    // Dropping the oldest first keeps the history within MAX_MESSAGES. Label and record go
    // together, so _shown and the list stay in step.
    if (_shown.size() >= MAX_MESSAGES) {
        _lines->remove_child(_shown.front().line);
        _shown.pop_front();
    }
    // The label is built before the entry is moved into _shown; the other way round it would read
    // a moved-from record.
    RichLabel* line = _lines->add_child(build_chat_line(entry, _fonts));
    _shown.push_back({std::move(entry), line});
    _lines->scroll_to_bottom();
    _mark_unread();
}

void ChatWindow::_mark_unread() {
    if (is_visible())
        return;
    _unread = true;
    if (_badge)
        _badge->set_badge_visible(true);
}

void ChatWindow::_on_field_submitted(const std::string& text) {
    // Copied before the field is cleared, since the argument may refer to the field's own text.
    const std::string line = trim_submitted_text(text);
    _field->clear();
    // Blank input still empties the field but emits nothing.
    if (!line.empty())
        message_submitted.emit(line);
}

std::string ChatWindow::_now() const {
    // Outside a scene tree there is no platform to ask, so the system clock stands in.
    const WallTime t =
        tree() ? tree()->platform().clock().local_time() : SystemClock::instance().local_time();
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
    return buf;
}

} // namespace kw
