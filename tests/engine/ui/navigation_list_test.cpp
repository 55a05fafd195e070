#include "ui_fixture.h"

#include "engine/core/input_map.h"
#include "engine/ui/button.h"
#include "engine/ui/navigation_list.h"

namespace kw::test {
namespace {

// Four buttons in a column; the list walks them with "move_up"/"move_down" and presses with
// "confirm_event".
class NavigationListTest : public UiFixture {
  protected:
    NavigationListTest() {
        tree.input_map().add_action("move_up", {Key::Up});
        tree.input_map().add_action("move_down", {Key::Down});
        tree.input_map().add_action("confirm_event", {Key::KeypadEnter});
        for (int i = 0; i < 4; ++i) {
            auto* b = add<Button>(std::string("B").append(std::to_string(i)));
            b->set_rect({0, 40.0 * i, 100, 30});
            b->set_focus_mode(FocusMode::All);
            presses.push_back(0);
            connections += b->pressed.connect([this, i] { ++presses[i]; });
            buttons.push_back(b);
        }
        list.set_items({buttons.begin(), buttons.end()});
        frame();
    }

    bool send_key(Key k) {
        InputEvent e = InputEvent::key_press(k);
        return list.handle_input(e, tree.input_map()) && e.handled;
    }

    std::vector<Button*> buttons;
    std::vector<int> presses;
    NavigationList list;
    ConnectionBag connections;
};

TEST_F(NavigationListTest, MovesWrapAroundAndPassOverHiddenControls) {
    EXPECT_EQ(list.index(), 0u);
    EXPECT_TRUE(send_key(Key::Up)); // from the first to the last
    EXPECT_EQ(list.index(), 3u);
    EXPECT_TRUE(buttons[3]->has_focus());
    EXPECT_TRUE(send_key(Key::Down)); // from the last to the first
    EXPECT_EQ(list.index(), 0u);
    EXPECT_TRUE(buttons[0]->has_focus());
    EXPECT_FALSE(buttons[3]->has_focus());

    buttons[1]->set_visible(false);
    buttons[2]->set_visible(false);
    send_key(Key::Down);
    EXPECT_EQ(list.index(), 3u);
    send_key(Key::Down);
    EXPECT_EQ(list.index(), 0u);
    send_key(Key::Up);
    EXPECT_EQ(list.index(), 3u);

    // Nothing visible: nothing moves, the event is still taken.
    for (Button* b : buttons)
        b->set_visible(false);
    EXPECT_FALSE(list.move(+1));
    EXPECT_EQ(list.index(), 3u);

    // Other keys are left alone; an event already handled is not looked at.
    EXPECT_FALSE(send_key(Key::Left));
    InputEvent handled = InputEvent::key_press(Key::Down);
    handled.handled = true;
    EXPECT_FALSE(list.handle_input(handled, tree.input_map()));

    // An empty list does nothing at all.
    NavigationList empty;
    EXPECT_FALSE(empty.move(-1));
    EXPECT_FALSE(empty.confirm());
    EXPECT_EQ(empty.current(), nullptr);
}

TEST_F(NavigationListTest, ConfirmPressesTheControlAtTheIndexUnlessDisabledOrHidden) {
    list.set_index(2); // no focus shown: confirm works from the index
    EXPECT_FALSE(buttons[2]->has_focus());
    EXPECT_TRUE(send_key(Key::KeypadEnter));
    EXPECT_EQ(presses, (std::vector<int>{0, 0, 1, 0}));

    buttons[2]->set_disabled(true);
    EXPECT_TRUE(send_key(Key::KeypadEnter)); // taken, but presses nothing
    buttons[2]->set_disabled(false);
    buttons[2]->set_visible(false);
    EXPECT_FALSE(list.confirm());
    EXPECT_EQ(presses, (std::vector<int>{0, 0, 1, 0}));

    // A key repeat of the confirm action does not press again; a repeat of a move moves.
    buttons[2]->set_visible(true);
    InputEvent repeat = InputEvent::key_press(Key::KeypadEnter);
    repeat.echo = true;
    list.handle_input(repeat, tree.input_map());
    EXPECT_EQ(presses, (std::vector<int>{0, 0, 1, 0}));
    InputEvent held = InputEvent::key_press(Key::Down);
    held.echo = true;
    list.handle_input(held, tree.input_map());
    EXPECT_EQ(list.index(), 3u);

    EXPECT_EQ(list.index_of(buttons[1]), 1);
    EXPECT_EQ(list.index_of(nullptr), -1);
    list.set_index(99);
    EXPECT_EQ(list.index(), 3u);
}

} // namespace
} // namespace kw::test
