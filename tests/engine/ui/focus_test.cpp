/*
 * Moves keyboard focus around a small menu and checks who owns it and which signals fire. The
 * shared constructor builds two buttons and a text field and hooks their signals to a log and to
 * press counters. The tests then act through clicks, keys or direct calls and compare the UI
 * root's focus owner with these records. The control pointers are borrowed from the scene tree and
 * die with the menu.
 */
#include "ui_fixture.h"

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"

namespace kw::test {
namespace {

class FocusTest : public UiFixture {
  protected:
    FocusTest() {
        menu = add<VBox>("MenuWindow");
        menu->set_rect({100, 100, 200, 200});
        prefs = menu->emplace_child<Button>("Preferences", "PreferencesButton");
        leave = menu->emplace_child<Button>("Leave", "LeaveButton");
        field = menu->emplace_child<LineEdit>("NameField");
        for (Control* c : std::initializer_list<Control*>{prefs, leave, field}) {
            // Captures c by value because the loop variable changes; a gain is logged as "+name",
            // a loss as "-name".
            conns.add(c->focus_entered.connect([this, c] { log.push_back("+" + c->name()); }));
            conns.add(c->focus_exited.connect([this, c] { log.push_back("-" + c->name()); }));
        }
        conns.add(prefs->pressed.connect([this] { ++prefs_presses; }));
        conns.add(leave->pressed.connect([this] { ++leave_presses; }));
        // Lays out the column so that the buttons have real rectangles before a test clicks on
        // one.
        frame();
    }

    VBox* menu = nullptr;
    Button* prefs = nullptr;
    Button* leave = nullptr;
    LineEdit* field = nullptr;
    std::vector<std::string> log;
    int prefs_presses = 0, leave_presses = 0;
    // Declared last and so destroyed first, before the log and counters that its lambdas write to.
    ConnectionBag conns;
};

TEST_F(FocusTest, OneOwnerAtATimeMovedByGrabClickAndTab) {
    prefs->grab_focus();
    EXPECT_TRUE(prefs->has_focus());
    leave->grab_focus();
    EXPECT_FALSE(prefs->has_focus());
    EXPECT_EQ(ui->focus_owner(), leave);
    // The old owner's exit is logged before the new owner's entry.
    EXPECT_EQ(log, (std::vector<std::string>{"+PreferencesButton", "-PreferencesButton",
                                             "+LeaveButton"}));
    leave->grab_focus(); // already there: nothing
    EXPECT_EQ(log.size(), 3u);

    log.clear();
    click(prefs->rect().center());
    EXPECT_EQ(ui->focus_owner(), prefs);
    key(Key::Tab);
    EXPECT_EQ(ui->focus_owner(), leave);
    key(Key::Tab);
    EXPECT_EQ(ui->focus_owner(), field);
    key(Key::Tab);
    EXPECT_EQ(ui->focus_owner(), prefs); // wraps
    key(Key::Tab, MOD_SHIFT);
    EXPECT_EQ(ui->focus_owner(), field);

    // A click on nothing clears the focus; a click on an unfocusable control keeps it.
    auto* plain = add<Panel>("Plain");
    plain->set_rect({500, 100, 50, 50});
    frame();
    // The centre of the panel, which spans 500..550 by 100..150, so the click hits it and the
    // field stays the owner.
    click({525, 125});
    EXPECT_EQ(ui->focus_owner(), field);
    click({700, 500});
    EXPECT_EQ(ui->focus_owner(), nullptr);
    EXPECT_EQ(log.back(), "-NameField");

    // Controls that never take the focus, and hidden ones, refuse it.
    auto* row = add<Button>("Room");
    row->set_focus_mode(FocusMode::None);
    row->grab_focus();
    EXPECT_EQ(ui->focus_owner(), nullptr);
    // Only the parent is hidden, yet the child refuses at once, without a frame in between.
    menu->set_visible(false);
    prefs->grab_focus();
    EXPECT_EQ(ui->focus_owner(), nullptr);
}

TEST_F(FocusTest, UiAcceptPressesTheFocusedButtonOnlyAndIsConsumed) {
    leave->grab_focus();
    const InputEvent enter = key(Key::Enter);
    EXPECT_TRUE(enter.handled);
    EXPECT_EQ(leave_presses, 1);
    EXPECT_EQ(prefs_presses, 0);

    // A held key repeats: the button is pressed once per press, not per repeat.
    InputEvent repeat = InputEvent::key_press(Key::Space);
    repeat.echo = true;
    send(repeat);
    // The count is 1 after Enter, still 1 after the repeat, 2 after Space and 3 after the pad
    // button.
    key(Key::Space);
    send(InputEvent::pad_button_event(0, PadButton::A, true));
    EXPECT_EQ(leave_presses, 3);

    leave->set_disabled(true);
    key(Key::Enter);
    EXPECT_EQ(leave_presses, 3);

    // Without a focus owner the key goes on to the rest of the scene.
    leave->release_focus();
    EXPECT_FALSE(key(Key::Enter).handled);
}

TEST_F(FocusTest, HiddenOrRemovedOwnersLoseTheFocus) {
    field->grab_focus();
    EXPECT_TRUE(platform.text_input_on);
    menu->set_visible(false);
    frame();
    EXPECT_EQ(ui->focus_owner(), nullptr);
    EXPECT_FALSE(platform.text_input_on);
    EXPECT_EQ(log.back(), "-NameField");
    EXPECT_FALSE(type("x").handled);
    EXPECT_EQ(field->text(), "");

    menu->set_visible(true);
    frame();
    field->grab_focus();
    // Once the next frame has run, the menu and its children are gone, so only ui and platform are
    // read from here on.
    menu->queue_free();
    frame();
    EXPECT_EQ(ui->focus_owner(), nullptr);
    EXPECT_FALSE(platform.text_input_on); // the field stopped the text input on its way out
    key(Key::Enter);                      // nothing left to reach
}

TEST_F(FocusTest, ANewSceneWithItsOwnUiRootTakesTheTreeOver) {
    prefs->grab_focus();
    auto next = std::make_unique<Node>("next");
    auto* next_ui = next->emplace_child<UiRoot>();
    // Start is a sibling of the new UiRoot, not its child, and still gets its clicks and focus
    // through it.
    auto* start = next->emplace_child<Button>("Start");
    start->set_rect({0, 0, 100, 40});
    int started = 0;
    auto conn = start->pressed.connect([&] { ++started; });
    tree.change_scene(std::move(next));
    frame();
    EXPECT_EQ(UiRoot::of(&tree), next_ui);
    click({50, 20});
    EXPECT_EQ(started, 1);
    EXPECT_EQ(next_ui->focus_owner(), start);
}

} // namespace
} // namespace kw::test
