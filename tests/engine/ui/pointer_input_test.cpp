#include "ui_fixture.h"

#include "engine/media/font.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/theme.h"

namespace kw::test {
namespace {

using PointerInput = UiFixture;

// Counts what reaches phase 3, after the controls.
class UnhandledProbe : public Node {
  public:
    void unhandled_input(InputEvent& e) override {
        if (e.type == InputType::MouseButton && e.pressed)
            ++presses;
    }
    int presses = 0;
};

struct Counter {
    explicit Counter(Control& c)
        : conn(c.gui_input_received.connect([this](InputEvent& e) {
              if (e.type == InputType::MouseButton && e.pressed)
                  ++presses;
          })) {}
    int presses = 0;
    Connection conn;
};

TEST_F(PointerInput, HitTestingFollowsTheScaleAboutThePivotNotTheLook) {
    auto* window = add<Panel>("Window", StyleBox{}); // no padding: children at its corner
    window->set_rect({100, 100, 200, 100});
    window->set_scale(0.5); // about the centre (200, 150): on screen 150..250 x 125..175
    auto* corner = window->emplace_child<Control>("Corner");
    corner->set_rect({0, 0, 50, 50}); // on screen 150..175 x 125..150
    auto* ghost = add<Control>("Ghost");
    ghost->set_rect({500, 500, 50, 50});
    ghost->set_opacity(0.0);
    auto* clear = add<Panel>("Clear", StyleBox{}); // no background at all
    clear->set_rect({600, 500, 50, 50});
    auto* hidden = add<Control>("Hidden");
    hidden->set_rect({700, 500, 50, 50});
    hidden->set_visible(false);
    frame();

    EXPECT_EQ(ui->control_at({120, 110}), nullptr); // inside the unscaled rectangle only
    EXPECT_EQ(ui->control_at({160, 130}), corner);
    EXPECT_EQ(ui->control_at({180, 130}), window);
    EXPECT_EQ(ui->control_at({249, 174}), window);
    EXPECT_EQ(ui->control_at({251, 150}), nullptr);
    EXPECT_TRUE(window->has_point({200, 150}));
    EXPECT_EQ(window->screen_rect(), Rect(150, 125, 100, 50));

    // Being see-through changes nothing about taking the pointer; being hidden does.
    EXPECT_EQ(ui->control_at({510, 510}), ghost);
    EXPECT_EQ(ui->control_at({610, 510}), clear);
    EXPECT_EQ(ui->control_at({710, 510}), nullptr);

    // Nested scales compose: a child at 0.5 inside the 0.5 window is a quarter size.
    corner->set_scale(0.5); // pivot (25, 25) in UI space
    frame();
    EXPECT_EQ(corner->screen_rect(), Rect(156.25, 131.25, 12.5, 12.5));
    EXPECT_EQ(ui->control_at({152, 127}), window);
    EXPECT_EQ(ui->control_at({160, 135}), corner);
}

TEST_F(PointerInput, MouseFiltersDecideWhoGetsAPressAndWhetherItGoesOn) {
    struct Case {
        MouseFilter child, parent;
        int child_gets, parent_gets, unhandled_gets;
    };
    const std::vector<Case> cases = {
        {MouseFilter::Stop, MouseFilter::Stop, 1, 0, 0},
        {MouseFilter::Pass, MouseFilter::Stop, 1, 1, 0},
        {MouseFilter::Ignore, MouseFilter::Stop, 0, 1, 0},
        {MouseFilter::Pass, MouseFilter::Pass, 1, 1, 1},
        {MouseFilter::Ignore, MouseFilter::Ignore, 0, 0, 1},
        {MouseFilter::Stop, MouseFilter::Ignore, 1, 0, 0},
    };
    auto* probe = add<UnhandledProbe>();
    auto* parent = add<Control>("Parent");
    parent->set_rect({0, 0, 100, 100});
    auto* child = parent->emplace_child<Control>("Child");
    child->set_rect({10, 10, 50, 50});
    Counter parent_count(*parent), child_count(*child);
    for (const Case& c : cases) {
        parent->set_mouse_filter(c.parent);
        child->set_mouse_filter(c.child);
        parent_count.presses = child_count.presses = probe->presses = 0;
        const InputEvent e = press({20, 20});
        release({20, 20});
        const int idx = static_cast<int>(&c - cases.data());
        EXPECT_EQ(child_count.presses, c.child_gets) << idx;
        EXPECT_EQ(parent_count.presses, c.parent_gets) << idx;
        EXPECT_EQ(probe->presses, c.unhandled_gets) << idx;
        EXPECT_EQ(e.handled, c.unhandled_gets == 0) << idx;
    }

    // An ignoring control lets the pointer reach the sibling drawn beneath it.
    auto* beneath = add<Control>("Beneath");
    beneath->set_rect({200, 0, 100, 100});
    auto* over = add<Label>("Over");
    over->set_rect({200, 0, 100, 100});
    EXPECT_EQ(over->mouse_filter(), MouseFilter::Ignore);
    Counter beneath_count(*beneath);
    press({250, 50});
    EXPECT_EQ(beneath_count.presses, 1);

    // A Pass control that handles the event itself keeps it from its parent.
    parent->set_mouse_filter(MouseFilter::Stop);
    child->set_mouse_filter(MouseFilter::Pass);
    auto taker = child->gui_input_received.connect([](InputEvent& e) { e.handled = true; });
    parent_count.presses = 0;
    press({20, 20});
    EXPECT_EQ(parent_count.presses, 0);
}

TEST_F(PointerInput, AButtonPressesOnReleaseOverItAndKeepsThePointerWhileHeld) {
    auto* button = add<Button>("Ok", "OkButton");
    button->set_rect({100, 100, 120, 40});
    int presses = 0;
    auto conn = button->pressed.connect([&] { ++presses; });
    frame();

    move_to({110, 110});
    EXPECT_EQ(button->state(), BaseButton::State::Hover);
    press({110, 110});
    EXPECT_EQ(button->state(), BaseButton::State::Pressed);
    EXPECT_EQ(presses, 0);
    release({110, 110});
    EXPECT_EQ(presses, 1);

    // Dragged off while held: not hovered, not pressed-looking, and no press on release.
    press({110, 110});
    EXPECT_TRUE(move_to({400, 400}).handled); // captured: the motion still goes to the button
    EXPECT_FALSE(button->is_hovered());
    EXPECT_EQ(button->state(), BaseButton::State::Normal);
    release({400, 400});
    EXPECT_EQ(presses, 1);

    // A second mouse button pressed and let go meanwhile does not end the hold.
    press({110, 110});
    send(InputEvent::mouse_button_at({110, 110}, MouseButton::Right, true));
    send(InputEvent::mouse_button_at({400, 400}, MouseButton::Right, false));
    EXPECT_TRUE(move_to({400, 400}).handled);
    EXPECT_TRUE(button->is_held());
    release({400, 400});
    EXPECT_FALSE(button->is_held());
    EXPECT_EQ(presses, 1);

    // Other buttons of the mouse do nothing; a tap does what a click does.
    send(InputEvent::mouse_button_at({110, 110}, MouseButton::Right, true));
    send(InputEvent::mouse_button_at({110, 110}, MouseButton::Right, false));
    EXPECT_EQ(presses, 1);
    send(InputEvent::touch(InputType::TouchPress, 0, {150, 120}));
    send(InputEvent::touch(InputType::TouchRelease, 0, {150, 120}));
    EXPECT_EQ(presses, 2);

    // Disabled: still takes the click (nothing beneath reacts) but does not press.
    button->set_disabled(true);
    EXPECT_TRUE(press({110, 110}).handled);
    release({110, 110});
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(button->state(), BaseButton::State::Disabled);
}

TEST_F(PointerInput, HoverNotifiesAndAButtonMayRemoveItselfFromItsOwnPress) {
    auto* holder = add<Control>("Holder");
    holder->set_rect({0, 0, 200, 200});
    auto* button = holder->emplace_child<Button>("Leave");
    button->set_rect({0, 0, 100, 40});
    int entered = 0, exited = 0;
    auto e1 = button->mouse_entered.connect([&] { ++entered; });
    auto e2 = button->mouse_exited.connect([&] { ++exited; });
    frame();
    move_to({10, 10});
    move_to({20, 10});
    move_to({300, 300});
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);

    auto conn = button->pressed.connect([&] { holder->remove_child(button); });
    click({10, 10}); // the button is destroyed inside its own release: nothing may touch it after
    EXPECT_EQ(holder->child_count(), 0u);
    EXPECT_EQ(ui->hovered(), holder);
    click({10, 10});
}

TEST_F(PointerInput, ATooltipShowsAfterResting_OnTheControlOrThePassingChildOfIt) {
    auto* row = add<Button>("", "RoomRow");
    row->set_rect({100, 100, 300, 30});
    row->set_tooltip("key: 3fa2c1");
    auto* cell = row->emplace_child<Control>("Cell");
    cell->set_rect({0, 0, 100, 30}); // relative to the row
    cell->set_mouse_filter(MouseFilter::Pass);
    const double delay = Theme::get().tooltip_delay;
    frame();

    move_to({120, 110}); // over the cell, which passes the pointer on
    EXPECT_EQ(ui->hovered(), cell);
    EXPECT_TRUE(row->is_hovered()); // the whole row lights up as one button
    EXPECT_EQ(row->state(), BaseButton::State::Hover);
    frame(delay * 0.8);
    EXPECT_FALSE(ui->tooltip().is_shown());
    frame(delay * 0.3);
    ASSERT_TRUE(ui->tooltip().is_shown());
    EXPECT_EQ(ui->tooltip().text(), "key: 3fa2c1");
    const auto texts = canvas.of<recorded::DrawText>();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "key: 3fa2c1"); // drawn last, over everything
    EXPECT_EQ(texts.back().transform, Transform2D{});

    move_to({350, 110}); // still the same row: stays
    EXPECT_TRUE(ui->tooltip().is_shown());
    press({350, 110});
    EXPECT_FALSE(ui->tooltip().is_shown());
    release({350, 110});
    frame(delay * 2);
    EXPECT_FALSE(ui->tooltip().is_shown()); // dismissed until the pointer goes elsewhere

    move_to({600, 500});
    frame(delay * 2);
    EXPECT_FALSE(ui->tooltip().is_shown());
    move_to({300, 110});
    frame(delay * 1.1);
    EXPECT_TRUE(ui->tooltip().is_shown());
    const Rect box = ui->tooltip().box(platform.window);
    EXPECT_GE(box.x, 300);
    EXPECT_LE(box.right(), platform.window.x);
}

} // namespace
} // namespace kw::test
