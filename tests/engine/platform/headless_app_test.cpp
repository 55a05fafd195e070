/*
 * Runs scene trees through the app that needs no display and compares what happened with exact
 * expectations. Recorder nodes append their updates and inputs to a log shared with the test,
 * while their drawing is read back from the app's last recorded frame. Within a frame the order is
 * before_frame, then pushed events, then the update, then drawing. Most runs use fixed steps and a
 * frame limit, so their results don't depend on the speed of the machine. The last tests look at
 * the platform facts and at texture loading.
 */
#include "engine/platform/headless_app.h"

#include "engine/core/scene_tree.h"
#include "engine/render/canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kw {
namespace {

using Log = std::vector<std::string>;

class Recorder : public Node {
  public:
    // Keeps a reference, so the log has to outlive each use of the node.
    Recorder(std::string name, Log& log) : Node(std::move(name)), _log(log) {}
    void update(double) override {
        // Logged before the callback runs, so anything the callback adds comes after this entry.
        _log.push_back(name() + ".update");
        if (on_update)
            on_update();
    }
    void input(InputEvent& e) override {
        _log.push_back(name() + ".input " + std::to_string(int(e.key)));
    }
    // The rectangle's x tells the nodes apart.
    void draw(Canvas& c) override { c.fill_rect({tag, 0, 1, 1}, Color::white()); }
    // Uses the same tag as draw(), so a stroke can be paired with the fill of its node.
    void draw_over(Canvas& c) override { c.stroke_rect({tag, 0, 1, 1}, Color::black(), 1.0); }

    std::function<void()> on_update;
    double tag = 0;

  private:
    Log& _log;
};

// With this timing each step is FRAME_DT whatever the clock says, so three frames advance the tree
// by 3 * FRAME_DT.
RunOptions fast(int64_t frames) {
    RunOptions o;
    o.max_frames = frames;
    o.timing = FrameTiming::AsFastAsPossible;
    return o;
}

class HeadlessAppTest : public ::testing::Test {
  protected:
    // The order matters: the tree is built on the app, so the app comes first and is destroyed
    // last. The log goes before the tree, which may still own recorders, so a Recorder must not
    // write to it from its destructor.
    HeadlessApp app;
    SceneTree tree{app};
    Log log;
};

TEST_F(HeadlessAppTest, RunsTheAskedFramesWithFixedStepsAndBeforeFrameFirst) {
    Connection c = app.before_frame.connect([&] { log.push_back("before"); });
    auto scene = std::make_unique<Recorder>("S", log);
    EXPECT_EQ(app.run(tree, std::move(scene), fast(3)), 0);
    EXPECT_EQ(log, (Log{"before", "S.update", "before", "S.update", "before", "S.update"}));
    EXPECT_EQ(app.frames_run(), 3);
    EXPECT_EQ(tree.frame_count(), 3u);
    EXPECT_NEAR(tree.time_seconds(), 3 * FRAME_DT, 1e-12);
}

TEST_F(HeadlessAppTest, RequestQuitEndsTheRunAfterTheCurrentFrameWithItsCode) {
    auto scene = std::make_unique<Recorder>("S", log);
    scene->on_update = [&] {
        // The count already includes the running frame, so it reads 4 during the fourth update.
        // That frame is still completed, which makes frames_run() 4 as well, and the later run
        // returns 0 rather than this 7.
        if (tree.frame_count() == 4)
            app.request_quit(7);
    };
    EXPECT_EQ(app.run(tree, std::move(scene), fast(100)), 7);
    EXPECT_EQ(app.frames_run(), 4);
    EXPECT_EQ(tree.current_scene()->name(), "S");

    // A later run starts afresh with the scene it is given.
    EXPECT_EQ(app.run(tree, std::make_unique<Recorder>("Next", log), fast(2)), 0);
    EXPECT_EQ(tree.current_scene()->name(), "Next");
}

TEST_F(HeadlessAppTest, PushedEventsArriveBeforeTheNextUpdateAndJustPressedLastsOneFrame) {
    tree.input_map().add_action("kick", {Key::Space});
    std::vector<bool> just_pressed;
    auto scene = std::make_unique<Recorder>("S", log);
    scene->on_update = [&] {
        just_pressed.push_back(tree.input_map().is_action_just_pressed("kick"));
    };
    Connection c = app.before_frame.connect([&] {
        // before_frame comes ahead of the count's increase, so 1 means the second frame is about
        // to start. The key therefore reaches the scene just before the second update, which gives
        // false, true, false below.
        if (tree.frame_count() == 1)
            app.push_event(InputEvent::key_press(Key::Space));
    });
    app.run(tree, std::move(scene), fast(3));
    const std::string space = std::to_string(int(Key::Space));
    EXPECT_EQ(log, (Log{"S.update", "S.input " + space, "S.update", "S.update"}));
    EXPECT_EQ(just_pressed, (std::vector<bool>{false, true, false}));
    // No release was pushed, so the action is still held although it is no longer just pressed.
    EXPECT_TRUE(tree.input_map().is_action_pressed("kick"));
}

TEST_F(HeadlessAppTest, EachFrameDrawsTheTreeInOrderWithoutHiddenSubtrees) {
    auto scene = std::make_unique<Recorder>("S", log);
    scene->tag = 1;
    scene->emplace_child<Recorder>("A", log)->tag = 2;
    Recorder* hidden = scene->emplace_child<Recorder>("Hidden", log);
    hidden->emplace_child<Recorder>("UnderHidden", log);
    // The hidden node and its child keep tag 0, so if either were drawn an x of 0 would turn up in
    // the list.
    hidden->set_visible(false);
    scene->emplace_child<Recorder>("B", log)->emplace_child<Recorder>("B1", log)->tag = 4;
    // The chained call above returned B1, not B, so B has to be looked up to get its own tag.
    scene->find_child_as<Recorder>("B")->tag = 3;
    app.run(tree, std::move(scene), fast(2));

    // One frame's worth (the earlier frame is cleared): fill on the way down, stroke on the way up.
    std::vector<std::pair<char, double>> drawn;
    for (const auto& cmd : app.last_frame().commands()) {
        if (const auto* f = std::get_if<recorded::FillRect>(&cmd))
            drawn.emplace_back('f', f->rect.x);
        if (const auto* s = std::get_if<recorded::StrokeRect>(&cmd))
            drawn.emplace_back('s', s->rect.x);
    }
    // S is 1, A is 2, B is 3 and B1 is 4. A has no children, so its stroke directly follows its
    // fill, while the stroke of S waits until both visible branches are done.
    const std::vector<std::pair<char, double>> expected = {{'f', 1}, {'f', 2}, {'s', 2}, {'f', 3},
                                                           {'f', 4}, {'s', 4}, {'s', 3}, {'s', 1}};
    EXPECT_EQ(drawn, expected);
}

TEST_F(HeadlessAppTest, RealTimeRunStopsAtItsTimeLimitWithMeasuredSteps) {
    RunOptions o;
    o.max_seconds = 0.1;
    auto scene = std::make_unique<Recorder>("S", log);
    app.run(tree, std::move(scene), o);
    // Sleeping only ever makes frames later, so 0.1 s holds at most 6 frames plus the first.
    EXPECT_GE(app.frames_run(), 1);
    EXPECT_LE(app.frames_run(), 7);
    EXPECT_GT(tree.time_seconds(), 0.0);
    // A rate needs at least two frames, and a very slow machine may manage only one in the time
    // allowed.
    if (app.frames_run() >= 2) {
        EXPECT_GT(app.frames_per_second(), 0.0);
    }
}

TEST(HeadlessAppFacts, DescribeAHeadlessLinuxDesktop) {
    HeadlessApp app;
    const PlatformFacts f = app.facts();
    EXPECT_EQ(f.version, KW_VERSION);
#ifdef KW_DEBUG_BUILD
    // The expectation follows the flag this test was built with, so the test and the engine have
    // to be built with the same setting.
    EXPECT_TRUE(f.debug_build);
#else
    EXPECT_FALSE(f.debug_build);
#endif
    EXPECT_EQ(f.os_name, "Linux");
    EXPECT_FALSE(f.is_mobile);
    EXPECT_FALSE(f.has_touchscreen);
    EXPECT_EQ(app.window_size(), Vec2(1280, 720));
    app.set_clipboard_text("room 1a2b3c");
    EXPECT_EQ(app.clipboard_text(), "room 1a2b3c");
    EXPECT_TRUE(app.audio().is_null());
}

TEST(HeadlessAppTextures, SizeFromThePngHeaderAndNothingForOtherFiles) {
    HeadlessApp app;
    TextureLoader& loader = app.textures();
    const std::string source = KW_SOURCE_DIR;
    auto grass = loader.load(source + "/assets/grass/circle.png");
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(grass->width(), 1024);
    EXPECT_EQ(grass->height(), 492);

    const std::filesystem::path dir = testing::TempDir();
    const auto write = [&](const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the loader opens it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    std::ifstream png(source + "/assets/grass/circle.png", std::ios::binary);
    // A PNG starts with an 8-byte signature and the 8-byte head of its first chunk, followed by
    // four bytes each for width and height: 24 bytes in all.
    std::string head(24, '\0');
    png.read(head.data(), 24);
    // Twenty bytes include the width but stop before the height.
    EXPECT_EQ(loader.load(write("truncated.png", head.substr(0, 20))), nullptr);
    std::string zero_width = head;
    // Bytes 16 to 19 hold the width. Everything else stays valid, so only the zero size can be the
    // reason for refusing the file.
    zero_width.replace(16, 4, std::string(4, '\0'));
    EXPECT_EQ(loader.load(write("zero.png", zero_width)), nullptr);
    EXPECT_EQ(loader.load(write("text.png", "not an image at all, just text")), nullptr);
    EXPECT_EQ(loader.load(source + "/CMakeLists.txt"), nullptr);
    EXPECT_EQ(loader.load(source + "/assets/no_such_file.png"), nullptr);

    auto streaming = loader.create_streaming(64, 32);
    ASSERT_NE(streaming, nullptr);
    EXPECT_EQ(streaming->width(), 64);
    // update_pixels() is given no length, so the buffer must cover the whole texture: 64 * 32 =
    // 2048 pixels of four bytes.
    std::vector<uint32_t> pixels(64 * 32, 0xff0000ffu);
    loader.update_pixels(*streaming, pixels.data());
}

} // namespace
} // namespace kw
