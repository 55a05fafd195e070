/*
 * Tests a SetupWindow, which shows a chosen value at once although the arena may still refuse it.
 * configure() sets the captions without asking for anything, while a press moves one setting to
 * its next option, shows it and emits a signal with the wanted value. The fixture turns the six
 * signals into one list of name and value pairs, so a test can see which signal came, with what
 * value and how often. A later configure() replaces whatever the presses left.
 */
#include "game/arena/ui/setup_window.h"

#include "engine/ui/button.h"
#include "game/global/input_bindings.h"
#include "tests/engine/ui/ui_fixture.h"

#include <string_view>
#include <variant>

namespace kw::test {
namespace {

using Request = std::variant<std::monostate, int64_t, std::string, bool>;

class SetupWindowTest : public UiFixture {
  protected:
    SetupWindowTest() {
        add_game_actions(tree.input_map());
        window = scene->emplace_child<SetupWindow>();
        conns.add(window->time_limit_changed.connect([this](int64_t m) { note("time", m); }));
        conns.add(window->goal_limit_changed.connect([this](int64_t g) { note("goals", g); }));
        // This signal hands over a reference, and storing it in a Request copies the text, so the
        // record does not depend on the sender.
        conns.add(
            window->field_size_changed.connect([this](const std::string& s) { note("field", s); }));
        conns.add(window->auto_assign_changed.connect([this](bool v) { note("auto", v); }));
        conns.add(window->self_assign_changed.connect([this](bool v) { note("self", v); }));
        conns.add(window->bot_count_changed.connect([this](int64_t n) { note("bots", n); }));
        frame();
    }

    // Each slot passes the signal's own type on to the variant, so a bool and an int64_t stay
    // different values when requests are compared.
    void note(std::string what, Request value) {
        requests.emplace_back(std::move(what), std::move(value));
    }
    Button& button(std::string_view name) const {
        auto* b = window->find_child_as<Button>(name);
        EXPECT_NE(b, nullptr) << name;
        return *b;
    }
    std::string caption(std::string_view name) const { return button(name).text(); }

    SetupWindow* window = nullptr;
    // In order of arrival. The fixture does not clear it, so a test that counts the requests of a
    // single press has to do so first.
    std::vector<std::pair<std::string, Request>> requests;
    ConnectionBag conns;
};

// The arguments of configure(), in its order. Time goes in as seconds but is shown and asked for
// in minutes: 480.0 becomes "8 MIN".
struct Settings {
    double time_limit; // seconds
    int64_t goal_limit;
    std::string_view field;
    bool auto_assign, self_assign;
    // Has a default so that rows about other settings can leave it out.
    int64_t bots = 0;
};

TEST_F(SetupWindowTest, CaptionsShowTheConfiguredValuesOrTheFirstOption) {
    // 719.6 seconds is just under 12 minutes and shows as 12, so minutes are rounded, not cut. 300
    // seconds makes 5 minutes, which is not among the options, so the first one, 4, is shown.
    // Field names are accepted in small or capital letters.
    const struct {
        Settings in;
        const char *time, *goals, *field, *auto_assign, *self_assign, *bots;
    } cases[] = {
        {{480.0, 5, "medium", true, false, 3}, "8 MIN", "5", "MEDIUM", "ON", "OFF", "3"},
        {{719.6, 10, "LARGE", false, true, 0}, "12 MIN", "10", "LARGE", "OFF", "ON", "0"},
        // Off the option tables: the first option; the bot count as it is.
        {{300.0, 2, "huge", false, false, 2}, "4 MIN", "3", "MINI", "OFF", "OFF", "2"},
        {{-60.0, 11, "", false, false, 22}, "4 MIN", "3", "MINI", "OFF", "OFF", "22"},
    };
    for (const auto& c : cases) {
        // One window serves all rows, so each row also shows that the captions of the row before
        // are replaced.
        window->configure(c.in.time_limit, c.in.goal_limit, c.in.field, c.in.auto_assign,
                          c.in.self_assign, c.in.bots);
        EXPECT_EQ(caption("TimeLimitButton"), c.time) << c.in.time_limit;
        EXPECT_EQ(caption("GoalLimitButton"), c.goals) << c.in.goal_limit;
        EXPECT_EQ(caption("FieldSizeButton"), c.field) << c.in.field;
        EXPECT_EQ(caption("AutoAssignButton"), c.auto_assign);
        EXPECT_EQ(caption("SelfAssignButton"), c.self_assign);
        EXPECT_EQ(caption("BotsButton"), c.bots);
    }
    EXPECT_TRUE(requests.empty()); // configuring asks for nothing
}

TEST_F(SetupWindowTest, APressStepsToTheNextOptionShowsItAndAsksForIt) {
    // A press steps on from the option shown: 300 seconds appears as 4 MIN and leads to 6, a goal
    // limit of 2 appears as 3 and leads to 4. The last option wraps to the first, as 12 minutes
    // does to 4. The field size is shown in capitals but asked for in small letters.
    const struct {
        Settings in;
        const char* button;
        const char* caption;
        const char* what;
        Request asked;
    } cases[] = {
        {{300.0, 5, "mini", false, false}, "TimeLimitButton", "6 MIN", "time", int64_t{6}},
        {{720.0, 5, "mini", false, false}, "TimeLimitButton", "4 MIN", "time", int64_t{4}},
        {{600.0, 2, "mini", false, false}, "GoalLimitButton", "4", "goals", int64_t{4}},
        {{600.0, 10, "mini", false, false}, "GoalLimitButton", "3", "goals", int64_t{3}},
        {{600.0, 5, "medium", false, false},
         "FieldSizeButton",
         "LARGE",
         "field",
         std::string("large")},
        {{600.0, 5, "large", false, false},
         "FieldSizeButton",
         "MINI",
         "field",
         std::string("mini")},
        {{600.0, 5, "mini", false, true}, "AutoAssignButton", "ON", "auto", true},
        {{600.0, 5, "mini", false, true}, "SelfAssignButton", "OFF", "self", false},
        {{600.0, 5, "mini", false, false, 0}, "BotsButton", "1", "bots", int64_t{1}},
        {{600.0, 5, "mini", false, false, 5}, "BotsButton", "9", "bots", int64_t{9}},
        {{600.0, 5, "mini", false, false, 21}, "BotsButton", "0", "bots", int64_t{0}},
        // A count between the options steps to the next larger one, one above all to 0.
        {{600.0, 5, "mini", false, false, 2}, "BotsButton", "3", "bots", int64_t{3}},
        {{600.0, 5, "mini", false, false, 22}, "BotsButton", "0", "bots", int64_t{0}},
    };
    for (const auto& c : cases) {
        window->configure(c.in.time_limit, c.in.goal_limit, c.in.field, c.in.auto_assign,
                          c.in.self_assign, c.in.bots);
        // Drops the requests of earlier rows, so that exactly one is left to count after the
        // press.
        requests.clear();
        button(c.button).press();
        EXPECT_EQ(caption(c.button), c.caption) << c.button;
        // Stops the test if the press asked for nothing, because the first element is read next.
        ASSERT_EQ(requests.size(), 1u) << c.button;
        EXPECT_EQ(requests[0].first, c.what);
        EXPECT_EQ(requests[0].second, c.asked) << c.button;
    }
}

TEST_F(SetupWindowTest, TheArenasAnswerReplacesTheAskedValue) {
    window->configure(600.0, 5, "small", false, false, 0);
    button("FieldSizeButton").press();
    button("TimeLimitButton").press();
    EXPECT_EQ(caption("FieldSizeButton"), "MEDIUM"); // shown at once, before any answer
    EXPECT_EQ(caption("TimeLimitButton"), "12 MIN");
    // Refused: the arena hands back the values it kept.
    window->configure(600.0, 5, "small", false, false, 0);
    EXPECT_EQ(caption("FieldSizeButton"), "SMALL");
    EXPECT_EQ(caption("TimeLimitButton"), "10 MIN");
    // The next press starts from the arena's value again.
    button("TimeLimitButton").press();
    // The list still holds the two earlier requests, so only the last one is compared. It is 12
    // because the step starts from the restored 10; from the 12 shown earlier it would have
    // wrapped to 4.
    EXPECT_EQ(requests.back(), (std::pair<std::string, Request>{"time", int64_t{12}}));

    // A room without bots answers 0 to any count asked for.
    button("BotsButton").press();
    EXPECT_EQ(caption("BotsButton"), "1");
    // An answer carries the full set of values, even when only the bot count was asked for.
    window->configure(600.0, 5, "small", false, false, 0);
    EXPECT_EQ(caption("BotsButton"), "0");
}

TEST_F(SetupWindowTest, KeysMoveOverTheSixButtonsWrappingAndConfirmPressesTheSelected) {
    window->set_visible(true);
    frame();

    // Left and Up go back, Right and Down go on, all through one ring that begins at
    // TimeLimitButton. The last move leaves SelfAssignButton selected for the confirm step below.
    const struct {
        Key key;
        const char* focused;
    } moves[] = {
        {Key::Left, "BotsButton"},       // from the first to the last
        {Key::Right, "TimeLimitButton"}, // and on again
        {Key::Down, "GoalLimitButton"},  {Key::Down, "FieldSizeButton"},
        {Key::Up, "GoalLimitButton"},    {Key::Up, "TimeLimitButton"},
        {Key::Up, "BotsButton"},         {Key::Up, "SelfAssignButton"},
    };
    for (const auto& m : moves) {
        EXPECT_TRUE(key(m.key).handled);
        EXPECT_TRUE(button(m.focused).has_focus()) << m.focused;
    }

    // The selected button is pressed also when no button shows the focus, and only once.
    ui->set_focus(nullptr);
    // The window keeps its selection apart from the UI focus, so the key still reaches
    // SelfAssignButton.
    EXPECT_TRUE(key(Key::KeypadEnter).handled);
    EXPECT_EQ(caption("SelfAssignButton"), "ON");
    // The only request so far, which also shows that the eight moves asked for nothing.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (std::pair<std::string, Request>{"self", true}));

    // A click selects too; the selection survives a closing and the next opening.
    click(button("GoalLimitButton").screen_rect().center());
    window->set_visible(false);
    frame();
    EXPECT_FALSE(key(Key::Down).handled); // hidden: the keys go elsewhere
    window->set_visible(true);
    frame();
    // One step on from GoalLimitButton. Had the selection gone back to the first button on
    // opening, this move would end on GoalLimitButton instead.
    key(Key::Down);
    EXPECT_TRUE(button("FieldSizeButton").has_focus());
}

} // namespace
} // namespace kw::test
