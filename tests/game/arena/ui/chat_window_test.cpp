/*
 * Drives the chat window through its public calls and checks the kept entries, the lines built
 * from them, the unread mark and the input field. The fixture stops the clock at 09:05 and starts
 * with a hidden window, so time stamps are known and new lines count as unread. Added messages
 * become entries with matching line nodes, and shown_lines() compares the two whenever it reads
 * the list. Submitted text comes back through a signal into `emitted`. Line colours and wording
 * are also tested without a window, through build_chat_line().
 */
#include "engine/media/font.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_list.h"
#include "game/arena/ui/chat_window.h"
#include "game/arena/ui/unread_badge.h"
#include "tests/engine/ui/ui_fixture.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

constexpr Color RED{1, 0, 0, 1};

struct FakeBadge final : UnreadBadge {
    void set_badge_visible(bool v) override {
        visible = v;
        ++calls;
    }
    // Starts as true so that the first check for a hidden badge passes only if the window really
    // switched it off.
    bool visible = true;
    int calls = 0;
};

class ChatWindowTest : public test::UiFixture {
  protected:
    ChatWindowTest() {
        platform.manual_clock.set_local_time({2026, 5, 1, 9, 5, 0});
        chat = add<ChatWindow>();
        chat->set_visible(false);
        submitted =
            chat->message_submitted.connect([this](const std::string& t) { emitted.push_back(t); });
    }

    // The texts of the list's lines, top to bottom, checked against the kept entries.
    std::vector<std::string> shown_lines() const {
        std::vector<std::string> out;
        const auto& rows = chat->lines_list().children();
        EXPECT_EQ(rows.size(), chat->entry_count()) << "a line per entry";
        for (size_t i = 0; i < rows.size(); ++i) {
            // Addresses are compared, not texts: the row on screen must be the very node the
            // window keeps for that entry. Removing an entry without its row would shift the two
            // against each other.
            EXPECT_EQ(rows[i].get(), &chat->line(i)) << "entry and line in step at " << i;
            out.push_back(chat->line(i).plain_text());
        }
        return out;
    }

    ChatWindow* chat = nullptr;
    std::vector<std::string> emitted;
    Connection submitted;
};

// Both ends are included, so 9 to 20 makes twelve lines.
std::vector<std::string> system_lines(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back("line " + std::to_string(i));
    return out;
}

TEST_F(ChatWindowTest, KeepsTheLatestTwelveEntriesWithTheirLinesAlsoWithinOneFrame) {
    // No frame runs in between, so old lines must leave the list as new ones are added: after 20
    // lines, 1 to 8 are gone.
    for (int i = 1; i <= 20; ++i)
        chat->add_system_line("line " + std::to_string(i), RED);
    EXPECT_EQ(shown_lines(), system_lines(9, 20)) << "oldest at the top";
    frame();

    // Five more lines push out 9 to 13 and leave 14 to 25, twelve again.
    for (int i = 21; i <= 25; ++i) // all within one frame, on a full window
        chat->add_system_line("line " + std::to_string(i), RED);
    EXPECT_EQ(shown_lines(), system_lines(14, 25));
    frame();
    EXPECT_EQ(shown_lines().size(), ChatWindow::MAX_MESSAGES);

    chat->set_visible(true);
    // Twelve new entries replace all the earlier ones, and at three rows each they need 36 rows of
    // text.
    for (int i = 0; i < 12; ++i)
        chat->add_system_line("three\nlines\neach", RED);
    // The scroll range is read after a frame, once the new lines have been laid out.
    frame();
    EXPECT_GT(chat->lines_list().max_scroll(), 0.0) << "the lines overflow the list";
    EXPECT_TRUE(chat->lines_list().is_at_bottom());

    chat->clear_all();
    EXPECT_TRUE(shown_lines().empty());
}

// Names and texts are shown character for character, in the window's own fonts and colours; a
// line break in a player's name or text cannot start a line of its own, while a system line
// keeps its lines.
TEST_F(ChatWindowTest, ShowsNamesAndTextsLiterallyAndOnOneLine) {
    chat->add_player_message("[b]Eve[/b]", "<i>hi</i> [color=red]&amp;", RED);
    // A carriage return and a line feed each turn into a space, which is why "hi" is followed by
    // two spaces in the expected line.
    chat->add_player_message("Eve\n[09:06] Host", "hi\r\nERROR x", RED);
    chat->add_system_log("join", "Mal\nlory");
    chat->add_system_line("[09:05] Command list:\n/label <string>", SYSTEM_LINE_COLOR);
    EXPECT_EQ(shown_lines(),
              (std::vector<std::string>{"[09:05] [b]Eve[/b]: <i>hi</i> [color=red]&amp;",
                                        "[09:05] Eve [09:06] Host: hi  ERROR x", "Mal lory joined",
                                        "[09:05] Command list:\n/label <string>"}));

    // The spans are time, name, separator and text. The colour passed with the message goes to the
    // name, and the tag inside the text changes nothing.
    const std::vector<TextSpan>& spans = chat->line(0).spans();
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[0].color, TIME_COLOR);
    EXPECT_EQ(spans[1].font->path(), Font::load("assets/fonts/ZTNature-Black.ttf")->path());
    EXPECT_EQ(spans[1].color, RED);
    EXPECT_EQ(spans[3].color, TEXT_COLOR) << "no colour of its own";
    for (const TextSpan& s : spans)
        EXPECT_EQ(s.size, MSG_FONT_SIZE);
    // The break is gone from the stored name too, not just from the line drawn from it.
    EXPECT_EQ(chat->entry(2).name, "Mal lory");
    EXPECT_EQ(chat->entry(3).type, ChatEntry::Type::System) << "one entry of several lines";
}

// The transparent default for the text colour stands for "none given"; the time is fixed, so the
// expected texts can be written out.
ChatEntry entry(ChatEntry::Type type, std::string name, std::string text, std::string event,
                Color color = Color::white(), Color text_color = Color::transparent()) {
    return {type, std::move(name), std::move(text), std::move(event), color, text_color, "10:00"};
}

TEST(ChatLine, ColoursAndWordsFollowTheEntry) {
    const ChatFonts fonts{Font::load("assets/fonts/ZTNature-Black.ttf"),
                          Font::load("assets/fonts/ZTNature-Medium.ttf")};
    struct Case {
        ChatEntry entry;
        std::string text;
        Color last_color;
    };
    const Color half_green{0, 1, 0, 0.5f};
    using T = ChatEntry::Type;
    // Only the exact event "join" reads as joined; an empty one or "JOIN" reads as left. A text
    // colour with alpha 0 counts as not set, so the green {0, 1, 0, 0} gives way to TEXT_COLOR,
    // while one with alpha 0.5 is used at full opacity. A system line takes the entry's main
    // colour and gets no time stamp added.
    const Case cases[] = {
        {entry(T::Log, "Ann", "", "join"), "Ann joined", JOIN_COLOR},
        {entry(T::Log, "Ann", "", "leave"), "Ann left", LEAVE_COLOR},
        {entry(T::Log, "Ann", "", ""), "Ann left", LEAVE_COLOR},
        {entry(T::Log, "Ann", "", "JOIN"), "Ann left", LEAVE_COLOR},
        {entry(T::Player, "Ann", "go", "", RED, {0, 1, 0, 0}), "[10:00] Ann: go", TEXT_COLOR},
        {entry(T::Player, "Ann", "go", "", RED, half_green), "[10:00] Ann: go",
         half_green.with_alpha(1.0f)},
        {entry(T::System, "", "ok", "", half_green), "ok", half_green.with_alpha(1.0f)},
    };
    for (const Case& c : cases) {
        const auto line = build_chat_line(c.entry, fonts);
        EXPECT_EQ(line->plain_text(), c.text);
        EXPECT_EQ(line->spans().back().color, c.last_color) << c.text;
        // Lines take no pointer input themselves.
        EXPECT_EQ(line->mouse_filter(), MouseFilter::Ignore);
    }
}

TEST_F(ChatWindowTest, TheBadgeShowsLinesAddedWhileHiddenUntilTheWindowIsShown) {
    FakeBadge badge;
    chat->set_unread_badge(&badge);
    EXPECT_FALSE(badge.visible) << "hidden at the start";

    chat->add_system_log("join", "Ann");
    EXPECT_TRUE(badge.visible);
    EXPECT_TRUE(chat->is_unread());
    chat->set_visible(true);
    frame();
    EXPECT_FALSE(badge.visible);
    EXPECT_FALSE(chat->is_unread());

    chat->add_player_message("Ann", "hi", RED);
    frame();
    EXPECT_FALSE(badge.visible) << "seen as it came";
    chat->set_visible(false);
    chat->clear_all();
    EXPECT_FALSE(chat->is_unread());

    // This also detaches the local badge, which is destroyed before the fixture's window is.
    chat->set_unread_badge(nullptr);
    chat->add_system_line("no badge", RED); // skipped without one
    // The unread state is the window's own and does not depend on a badge being there.
    EXPECT_TRUE(chat->is_unread());
}

TEST_F(ChatWindowTest, SubmittingTrimsAndClearsTheField) {
    chat->set_visible(true);
    struct Case {
        std::string typed;
        std::vector<std::string> emitted;
    };
    // Spaces and control characters are cut from both ends, here 0x7f and 0x01, while the two
    // spaces inside "a  b" stay. Text that is blank after trimming emits nothing but still empties
    // the field.
    const Case cases[] = {
        {"   ", {}},
        {"  hello  ", {"hello"}},
        {"\x7f/help\x01", {"/help"}},
        {"a  b", {"a  b"}},
    };
    for (const Case& c : cases) {
        emitted.clear();
        chat->field().set_text(c.typed);
        chat->field().submit();
        EXPECT_EQ(emitted, c.emitted) << c.typed;
        EXPECT_EQ(chat->field().text(), "");
    }
    EXPECT_TRUE(chat->is_visible()) << "the window stays open";
}

// The field takes a team line of full length but cuts a huge paste.
TEST_F(ChatWindowTest, TheFieldTakesATeamLineOfFullLength) {
    // The command's three characters and 128 of text make 131, which the field's limit must allow.
    const std::string team_line = "/t " + std::string(128, 'x');
    chat->field().insert_text(team_line);
    EXPECT_EQ(chat->field().text(), team_line);
    // The limit holds for set_text as well as for insert_text. One-byte letters make the size in
    // bytes equal to the number of characters.
    chat->field().set_text(std::string(5000, 'y'));
    EXPECT_EQ(chat->field().text().size(), ChatWindow::FIELD_MAX_CHARS);
}

} // namespace
} // namespace kw
