/*
 * Checks easing curves as plain functions, then Tween objects driven by hand through advance(),
 * then tweens owned by a SceneTree and driven by frame(). Setters and callbacks write to local
 * variables, which the tests compare with values worked out from elapsed time. Much of it concerns
 * order: leftover time passing from step to step, parallel groups, kill() in mid-run, and when the
 * tree starts or drops a tween.
 */
#include "engine/core/tween.h"

#include "engine/core/scene_tree.h"
#include "test_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

struct EaseCase {
    Ease ease;
    double t;
    double expected;
};

TEST(Ease, ValuesAtChosenTimes) {
    // Sine values follow from quarter and half waves: SineIn at 0.5 is 1 - cos(45°) = 0.292893.
    // BackOut with s = 1.70158 and u = t - 1 is 1 + (s + 1)u³ + s·u², so at 0.5 it gives 1 -
    // 0.3376975 + 0.425395 = 1.0876975.
    const EaseCase cases[] = {
        {Ease::Linear, 0.0, 0.0},
        {Ease::Linear, 0.25, 0.25},
        {Ease::Linear, 1.0, 1.0},
        {Ease::SineIn, 0.5, 0.292893},
        {Ease::SineIn, 1.0, 1.0},
        {Ease::SineOut, 0.5, 0.707107},
        {Ease::SineOut, 0.25, 0.382683},
        {Ease::SineInOut, 0.25, 0.146447},
        {Ease::SineInOut, 0.5, 0.5},
        {Ease::SineInOut, 0.75, 0.853553},
        {Ease::BackOut, 0.0, 0.0},
        {Ease::BackOut, 0.5, 1.0876975},
        {Ease::BackOut, 1.0, 1.0},
        // Out of range is clamped.
        {Ease::SineOut, -1.0, 0.0},
        {Ease::BackOut, 2.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ease(c.ease, c.t), c.expected, 1e-6)
            << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Ease, BackOutOvershootsThenSettles) {
    double peak = 0.0;
    // The peak lies near t = 0.58, so steps of 0.01 come close enough for the tolerance below.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, ease(Ease::BackOut, i / 100.0));
    EXPECT_NEAR(peak, 1.1, 0.005); // the standard s gives about 10 % overshoot
}

TEST(Tween, MethodFollowsItsEasingThroughTime) {
    struct Case {
        Ease ease;
        double at;
        double expected;
    };
    // From 10 to 30 over 2 s.
    const Case cases[] = {{Ease::Linear, 0.5, 15.0},
                          {Ease::SineIn, 1.0, 10 + 20 * 0.292893},
                          {Ease::SineOut, 1.0, 10 + 20 * 0.707107},
                          {Ease::SineInOut, 1.5, 10 + 20 * 0.853553},
                          {Ease::BackOut, 1.0, 10 + 20 * 1.0876975},
                          {Ease::Linear, 5.0, 30.0}};
    for (const auto& c : cases) {
        // Outside the 10 to 30 range, so a setter that is not called fails the check.
        double value = -1;
        Tween t;
        t.tween_method([&](double v) { value = v; }, 10, 30, 2.0, c.ease);
        // Several uneven frames must land where one big step does.
        t.advance(c.at * 0.3);
        t.advance(c.at * 0.7);
        EXPECT_NEAR(value, c.expected, 1e-4) << static_cast<int>(c.ease) << " at " << c.at;
    }
}

TEST(Tween, Vec2InterpolatesBothAxes) {
    Vec2 pos;
    Tween t;
    t.tween_vec2([&](Vec2 p) { pos = p; }, {0, 100}, {40, 0}, 1.0);
    // A quarter of the way: x is 0 + 40 * 0.25 and y, which falls, is 100 - 100 * 0.25.
    t.advance(0.25);
    EXPECT_DOUBLE_EQ(pos.x, 10.0);
    EXPECT_DOUBLE_EQ(pos.y, 75.0);
}

TEST(Tween, SequenceRunsStepsOneAfterAnotherAndCarriesLeftoverTime) {
    double a = 0, b = 0;
    std::vector<std::string> log;
    Tween t;
    t.tween_method([&](double v) { a = v; }, 0, 1, 1.0)
        .tween_method([&](double v) { b = v; }, 0, 1, 1.0)
        .tween_callback([&] { log.push_back("end"); });
    // release() keeps the handler connected without a Connection to hold; a discarded one would
    // disconnect at once.
    t.finished.connect([&] { log.push_back("finished"); }).release();

    EXPECT_TRUE(t.advance(0.5));
    EXPECT_DOUBLE_EQ(a, 0.5);
    EXPECT_DOUBLE_EQ(b, 0.0);
    // The first step needs 0.5 s of this; the other 0.25 s must go to the second step in the same
    // call.
    EXPECT_TRUE(t.advance(0.75)); // 0.25 s into the second step
    EXPECT_DOUBLE_EQ(a, 1.0);
    EXPECT_DOUBLE_EQ(b, 0.25);
    EXPECT_TRUE(log.empty());
    // Completes the second step, so the callback and then the finished signal run within this same
    // call, which returns false as nothing is left.
    EXPECT_FALSE(t.advance(0.75));
    EXPECT_DOUBLE_EQ(b, 1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"end", "finished"}));
    EXPECT_TRUE(t.is_finished());
    EXPECT_FALSE(t.is_running());
}

TEST(Tween, ParallelStepsRunTogetherUntilChain) {
    double opacity = 0, scale = 0, late = 0;
    bool called = false;
    Tween t;
    t.set_parallel()
        .tween_method([&](double v) { opacity = v; }, 0, 1, 0.2)
        .tween_method([&](double v) { scale = v; }, 0.8, 1.0, 0.4, Ease::BackOut)
        .chain()
        .tween_method([&](double v) { late = v; }, 0, 1, 0.2)
        .tween_callback([&] { called = true; }); // parallel again: with the chained step

    t.advance(0.1);
    // 0.1 s of opacity's own 0.2 s; each parallel step keeps its own duration.
    EXPECT_DOUBLE_EQ(opacity, 0.5);
    EXPECT_GT(scale, 0.8);
    EXPECT_DOUBLE_EQ(late, 0.0);
    t.advance(0.2); // 0.3 s: opacity done, scale still running, chained step not started
    EXPECT_DOUBLE_EQ(opacity, 1.0);
    // At 0.3 of 0.4 s BackOut is about 1.064, so scale is 0.8 + 0.2 * 1.064, about 1.013.
    EXPECT_GT(scale, 1.0); // overshooting
    EXPECT_DOUBLE_EQ(late, 0.0);
    EXPECT_FALSE(called);
    // The first group lasts as long as its longest step, 0.4 s, and only then hands over the
    // remaining 0.1 s.
    t.advance(0.2); // 0.5 s: 0.1 s into the chained group
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_DOUBLE_EQ(late, 0.5);
    // A callback takes no time, so it fires as its group starts, while the step beside it is still
    // half done.
    EXPECT_TRUE(called);
    EXPECT_FALSE(t.advance(0.1));
    EXPECT_DOUBLE_EQ(late, 1.0);
}

TEST(Tween, FrameStepsSummingToTheDurationEndIt) {
    int finished = 0;
    Tween t;
    t.tween_interval(1.0);
    t.finished.connect([&] { ++finished; }).release();
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(t.advance(0.1));
    EXPECT_FALSE(t.advance(0.1)); // ten 0.1 s frames sum to 0.9999999999999999
    // Advancing a finished tween does nothing more: the count below stays at 1.
    EXPECT_FALSE(t.advance(0.1));
    EXPECT_EQ(finished, 1);
}

TEST(Tween, KillStopsSettersCallbacksAndFinished) {
    double value = 0;
    int events = 0;
    Tween t;
    t.tween_method([&](double v) { value = v; }, 0, 1, 1.0).tween_callback([&] { ++events; });
    t.finished.connect([&] { ++events; }).release();
    t.advance(0.5);
    t.kill();
    // The 1.0 s given here would have completed the step and fired both handlers had the tween
    // still been alive.
    EXPECT_FALSE(t.advance(1.0));
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(t.is_killed());
    EXPECT_FALSE(t.is_finished());
}

TEST(Tween, KillFromItsOwnCallbackStopsTheRest) {
    double after = 0;
    Tween t;
    // With a duration of 0 this step would be done within the same advance() and leave 6, so a
    // value of 0 shows that it was not reached.
    t.tween_callback([&] { t.kill(); }).tween_method([&](double v) { after = v; }, 5, 6, 0.0);
    EXPECT_FALSE(t.advance(0.1));
    EXPECT_DOUBLE_EQ(after, 0.0);
}

class TweenInTree : public ::testing::Test {
  protected:
    test::TestPlatform platform;
    // Built from platform, so it must stay declared after it: members are made in this order and
    // destroyed in reverse.
    SceneTree tree{platform};
};

TEST_F(TweenInTree, TreeAdvancesTweensAndDropsFinishedOnes) {
    double value = 0;
    // The returned handle is dropped at once; the tree itself must keep the tween alive until it
    // finishes.
    tree.create_tween()->tween_method([&](double v) { value = v; }, 0, 1, 0.5);
    tree.frame(0.25);
    EXPECT_DOUBLE_EQ(value, 0.5);
    tree.frame(0.25);
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_EQ(tree.tween_count(), 0u);
}

TEST_F(TweenInTree, TweenBoundToANodeDiesWhenTheNodeLeaves) {
    Node* panel = tree.root().emplace_child<Node>("Panel");
    Node* child = panel->emplace_child<Node>("Child");
    double value = 0;
    // Kept in a variable so that the tween can still be asked about its state after the tree has
    // let go of it.
    auto t = tree.create_tween(child);
    t->tween_method([&](double v) { value = v; }, 0, 1, 1.0);
    tree.frame(0.5);
    panel->queue_free(); // the bound node leaves with its parent
    tree.frame(0.1);     // still advanced: the free happens at the end of this frame
    EXPECT_TRUE(t->is_killed());
    // Read after the removing frame, since that frame still moved the value on from 0.5.
    const double at_removal = value;
    tree.frame(0.3);
    EXPECT_DOUBLE_EQ(value, at_removal);
    EXPECT_EQ(tree.tween_count(), 0u);
}

TEST_F(TweenInTree, TweenCreatedByACallbackStartsNextFrame) {
    double second = -1;
    tree.create_tween()->tween_callback(
        [&] { tree.create_tween()->tween_method([&](double v) { second = v; }, 0, 1, 1.0); });
    tree.frame(0.5);
    EXPECT_DOUBLE_EQ(second, -1);
    // Only this frame's 0.5 s counts. Had the new tween also received the first frame's time, it
    // would be at 1.0 by now.
    tree.frame(0.5);
    EXPECT_DOUBLE_EQ(second, 0.5);
}

} // namespace
} // namespace kw
