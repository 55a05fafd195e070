// Scripts as text, and a script played into a headless run.

#include "game/scripted_input.h"

#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_root.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Checks step scripts at two levels: text parsed into steps or a single error, and parsed steps
// played against a small scene in a headless run. A played test hands its steps to a ScriptedInput
// built on the same app and tree before it calls run, whose return value tells how the script
// ended. What the script did is then read from the scene and from the number of frames run.
TEST(ScriptedInputTest, ParsesEveryStepAndNamesTheWrongLine) {
    const ParsedScript script = parse_script("# a comment\n"
                                             "wait 0.5\n"
                                             "\n"
                                             "wait-for CreateRoomButton 12\n"
                                             "wait-for RoomRow0\n"
                                             "click ProfileButton\r\n"
                                             "click-at 640 360\n"
                                             "key F9\n"
                                             "text  Team #1 \n"
                                             "screenshot docs/lobby.png\n"
                                             "quit 3\n");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.steps.size(), 9u);
    using Kind = ScriptStep::Kind;
    EXPECT_EQ(script.steps[0].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ(script.steps[0].seconds, 0.5);
    EXPECT_EQ(script.steps[1].line, 4);
    EXPECT_EQ(script.steps[1].text, "CreateRoomButton");
    EXPECT_DOUBLE_EQ(script.steps[1].seconds, 12.0);
    // A wait-for without a number gets 20 seconds.
    EXPECT_DOUBLE_EQ(script.steps[2].seconds, 20.0);
    EXPECT_EQ(script.steps[3].text, "ProfileButton");
    EXPECT_EQ(script.steps[4].at, Vec2(640, 360));
    EXPECT_EQ(script.steps[5].key, Key::F9);
    // Blanks around the text are dropped, and a # inside a line is kept rather than starting a
    // comment.
    EXPECT_EQ(script.steps[6].text, "Team #1");
    EXPECT_EQ(script.steps[7].text, "docs/lobby.png");
    EXPECT_EQ(script.steps[8].exit_code, 3);

    for (const auto& [text, error] : std::vector<std::pair<const char*, const char*>>{
             {"wait\n", "line 1: a wait needs seconds (a number, 0 or more)"},
             {"wait 1\nwait -2\n", "line 2: a wait needs seconds (a number, 0 or more)"},
             {"key Hyper\n", "line 1: unknown key \"Hyper\""},
             {"\n\njump\n", "line 3: unknown step \"jump\""},
             {"click\n", "line 1: click needs a control name"},
             {"click A B\n", "line 1: unexpected \"B\""},
             {"click-at 3\n", "line 1: click-at needs X and Y"}}) {
        const ParsedScript wrong = parse_script(text);
        EXPECT_EQ(wrong.error, error) << text;
        // One bad line voids the whole script: "wait 1" before "wait -2" is valid, yet its step is
        // not returned.
        EXPECT_TRUE(wrong.steps.empty());
    }
}

// A field to type into and a button that stays hidden until tree time passes 0.5 s, so a script
// has to wait before it can click it.
struct ScriptScene : Node {
    void ready() override {
        auto* field = emplace_child<LineEdit>("Field");
        field->set_rect({100, 100, 200, 30});
        auto* button = emplace_child<Button>("Go", "GoButton");
        button->set_rect({100, 200, 120, 40});
        button->set_visible(false);
        go = button;
        pressed = button->pressed.connect([this] { ++presses; });
        emplace_child<UiRoot>();
    }
    void update(double) override {
        // The button appears after a while, as a popup's would.
        if (tree()->time_seconds() > 0.5)
            go->set_visible(true);
    }
    Button* go = nullptr;
    Connection pressed;
    int presses = 0;
};

TEST(ScriptedInputTest, ClicksNamedControlsTypesAndQuits) {
    HeadlessApp app;
    SceneTree tree(app);
    ParsedScript parsed = parse_script("click Field\ntext Bob\nkey Backspace\n"
                                       "wait-for GoButton 5\nclick GoButton\nquit 7\n");
    ASSERT_EQ(parsed.error, "");
    ScriptedInput script(app, tree, std::move(parsed.steps));
    auto owned = std::make_unique<ScriptScene>();
    // Taken before ownership moves into run; the checks below read the scene through it.
    ScriptScene* scene = owned.get();
    RunOptions o;
    o.timing = FrameTiming::AsFastAsPossible;
    // Ends the run even if the script never reaches its quit.
    o.max_frames = 600;
    EXPECT_EQ(app.run(tree, std::move(owned), o), 7);
    EXPECT_TRUE(script.is_done());
    EXPECT_EQ(scene->find_child_as<LineEdit>("Field")->text(), "Bo");
    EXPECT_EQ(scene->presses, 1);
    // At 60 frames a second the button's 0.5 s are 30 frames, which leaves fewer than ten for the
    // other steps.
    EXPECT_GT(app.frames_run(), 30); // it waited for the button
    EXPECT_LT(app.frames_run(), 40);
}

TEST(ScriptedInputTest, AControlThatNeverShowsFailsTheRun) {
    HeadlessApp app;
    SceneTree tree(app);
    ParsedScript parsed = parse_script("wait-for Nothing 0.2\nquit 0\n");
    ScriptedInput script(app, tree, std::move(parsed.steps));
    RunOptions o;
    o.timing = FrameTiming::AsFastAsPossible;
    o.max_frames = 600;
    // The script's own quit would return 0, so 1 shows that the wait ran out first.
    EXPECT_EQ(app.run(tree, std::make_unique<ScriptScene>(), o), 1);
    EXPECT_LT(app.frames_run(), 20);
}

} // namespace
} // namespace kw
