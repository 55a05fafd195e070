#pragma once

// The chat window: the latest chat lines (players' messages, join and leave notices, system
// lines such as command answers) over a text field. It decides nothing about routing: the
// arena's chat calls the three add operations and listens to `message_submitted`.
//
// At most MAX_MESSAGES entries are kept, each with its line, in one list, so that entries and
// lines cannot drift apart however many arrive in a frame. Each line is built once. Names and
// texts of players are made one line before they are shown, so that a line break in them
// cannot forge a system line; only system lines have several lines.
//
// Unread: a line added while the window is hidden sets the unread flag and shows the badge
// (when one is set); the window becoming shown clears both.

#include "engine/core/signal.h"
#include "game/arena/ui/chat_entry.h"
#include "game/arena/ui/window_frame.h"

#include <deque>
#include <string>
#include <string_view>

namespace kw {

class LineEdit;
class ScrollList;
class UnreadBadge;

class ChatWindow : public WindowFrame {
  public:
    static constexpr const char* NAME = "ChatWindow";
    static constexpr size_t MAX_MESSAGES = 12;
    // Characters the field takes: room for "/t " and a full chat text, not for a huge paste.
    static constexpr size_t FIELD_MAX_CHARS = 300;

    ChatWindow();

    void add_player_message(std::string_view sender_name, std::string_view text, Color nick_color,
                            Color text_color = Color::transparent());
    void add_system_log(std::string_view event, std::string_view name);
    void add_system_line(std::string_view text, Color color);
    // Drops every entry and its line; the unread flag stays as it is.
    void clear_all();

    // The badge to drive; nullptr for none. It is hidden now. Not owned: reset it before the
    // badge goes.
    void set_unread_badge(UnreadBadge* badge);
    bool is_unread() const { return _unread; }

    // A non-empty line the player submitted, trimmed of white space and control characters.
    Signal<const std::string&> message_submitted;

    // The kept entries and their lines, oldest first.
    size_t entry_count() const { return _shown.size(); }
    const ChatEntry& entry(size_t i) const { return _shown[i].entry; }
    const RichLabel& line(size_t i) const { return *_shown[i].line; }
    LineEdit& field() { return *_field; }
    const ScrollList& lines_list() const { return *_lines; }

  private:
    struct Shown {
        ChatEntry entry;
        RichLabel* line = nullptr;
    };
    void _push(ChatEntry entry);
    void _mark_unread();
    void _on_field_submitted(const std::string& text);
    void _on_visibility_changed();
    // "hh:mm" of the platform's wall clock (the system's outside a tree).
    std::string _now() const;

    ChatFonts _fonts;
    std::deque<Shown> _shown;
    ScrollList* _lines = nullptr;
    LineEdit* _field = nullptr;
    UnreadBadge* _badge = nullptr;
    bool _unread = false;
    Connection _submitted;
    Connection _shown_changed;
};

// `text` without the white space and control characters at either end.
std::string trim_submitted_text(std::string_view text);

} // namespace kw
