/*
 * Sends presses, touches and pointer moves to the three menu buttons and checks which requests
 * they raise. The fixture lays the buttons out in a 1280 x 720 window and writes each signal into
 * `told`, so order and number of requests can be compared at the end of a test. Positions are read
 * from the images after a frame, which keeps the tests free of fixed coordinates. The unread badge
 * is tested as part of the chat button.
 */
#include "game/arena/ui/menu_buttons.h"

#include "engine/ui/texture_rect.h"
#include "game/arena/ui/ui_icons.h"
#include "tests/engine/ui/ui_fixture.h"

#include <string>
#include <vector>

namespace kw::test {
namespace {

class MenuButtonsTest : public UiFixture {
  protected:
    MenuButtonsTest() {
        platform.window = {1280, 720};
        buttons = add<MenuButtons>(UiIcons{});
        connections += buttons->chat_requested.connect([this] { told.push_back("chat"); });
        connections += buttons->teams_requested.connect([this] { told.push_back("teams"); });
        connections += buttons->menu_requested.connect([this] { told.push_back("menu"); });
        // The buttons need a frame to be laid out before the tests ask where they are.
        frame();
    }
    Vec2 centre_of(const char* name) const {
        const Rect r = buttons->image_of(name)->screen_rect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    MenuButtons* buttons = nullptr;
    std::vector<std::string> told;
    ConnectionBag connections;
};

TEST_F(MenuButtonsTest, APressAndReleaseOnAnImageTellsItsButton) {
    EXPECT_EQ(buttons->image_of("ChatButton")->screen_rect().w, MenuButtons::BUTTON_SIZE);
    // From left to right the order is chat, teams, menu.
    EXPECT_GT(centre_of("MenuButton").x, centre_of("TeamButton").x);
    EXPECT_GT(centre_of("TeamButton").x, centre_of("ChatButton").x);

    // Pressing holds and tints a button, and releasing restores it. The requests are compared
    // after the loop, so one raised twice or out of order would show there.
    for (const char* name : {"ChatButton", "TeamButton", "MenuButton"}) {
        EXPECT_TRUE(press(centre_of(name)).handled);
        EXPECT_TRUE(buttons->is_held(name));
        EXPECT_EQ(buttons->image_of(name)->tint(), MenuButtons::PRESSED_TINT);
        EXPECT_TRUE(release(centre_of(name)).handled);
        EXPECT_EQ(buttons->image_of(name)->tint(), Color::white());
    }
    // A touch does the same.
    send(InputEvent::touch(InputType::TouchPress, 0, centre_of("TeamButton")));
    send(InputEvent::touch(InputType::TouchRelease, 0, centre_of("TeamButton")));
    EXPECT_EQ(told, (std::vector<std::string>{"chat", "teams", "menu", "teams"}));
}

TEST_F(MenuButtonsTest, SlidingOffWhileHeldTakesThePressBack) {
    press(centre_of("MenuButton"));
    // Leaving the image ends the hold at once, before any release, so neither of the releases
    // below raises a request.
    move_to({400, 400});
    EXPECT_FALSE(buttons->is_held("MenuButton"));
    EXPECT_EQ(buttons->image_of("MenuButton")->tint(), Color::white());
    release({400, 400});
    release(centre_of("MenuButton")); // a stray release over it: nothing was pressed
    EXPECT_TRUE(told.empty());

    // Between the buttons the pointer goes through to what lies beneath.
    const Rect chat = buttons->image_of("ChatButton")->screen_rect();
    // Two pixels past the chat image's right edge already lies in the gap, where no control may
    // take the pointer.
    EXPECT_EQ(ui->control_at({chat.x + chat.w + 2, chat.y + chat.h / 2}), nullptr);
}

TEST_F(MenuButtonsTest, TheBadgeSitsOnTheChatButtonAndFollowsTheChatWindow) {
    EXPECT_FALSE(buttons->is_badge_visible());
    // The badge is switched through the UnreadBadge interface, the type that the chat window is
    // given.
    UnreadBadge& badge = *buttons;
    badge.set_badge_visible(true);
    frame();
    EXPECT_TRUE(buttons->is_badge_visible());
    EXPECT_EQ(buttons->find_child("UnreadBadge")->parent()->name(), "ChatButton");
    // It lets the pointer through to the image it sits on.
    const Rect r = dynamic_cast<Control*>(buttons->find_child("UnreadBadge"))->screen_rect();
    // A press on the badge therefore still counts as a press on the chat button.
    EXPECT_EQ(ui->control_at({r.x + r.w / 2, r.y + r.h / 2}), buttons->image_of("ChatButton"));
    badge.set_badge_visible(false);
    EXPECT_FALSE(buttons->is_badge_visible());

    // Larger windows get larger buttons.
    platform.window = {2560, 1440};
    // Both sides of the window have doubled, and after a frame the button's width has doubled with
    // them.
    frame();
    EXPECT_EQ(buttons->image_of("ChatButton")->screen_rect().w, 2 * MenuButtons::BUTTON_SIZE);
}

} // namespace
} // namespace kw::test
