/*
 * Starts the game directly towards a local port that refuses connections and follows the failure
 * to its end: at once without a window, or through a notice that waits for a key or its own
 * timeout. The loop updates the application state and then runs a scene frame, until the test
 * platform records a quit code or the scene changes. Game time stands still meanwhile, and only
 * the real clock limits the wait.
 */
#include "engine/core/input_event.h"
#include "engine/core/scene_tree.h"
#include "engine/render/recording_canvas.h"
#include "game/direct_start.h"
#include "game/failure_notice.h"
#include "game/global/app_state.h"
#include "tests/engine/core/test_platform.h"
#include "tests/engine/net/reserved_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace kw {
namespace {

// A direct start towards a relay that refuses the connection, frame after frame with no time
// passing: whatever ends the run cannot be the wait for an answer.
class DirectStartFailure : public testing::Test {
  protected:
    DirectStartFailure() : url("ws://127.0.0.1:" + std::to_string(refusing.port())) {}

    void start(FailureDisplay display) {
        AppStateConfig config;
        config.server_url = url;
        // A file in the temporary directory keeps the run away from a player's own settings.
        config.settings_path = testing::TempDir() + "kw-direct-start-settings.cfg";
        state = std::make_unique<AppState>(config);
        DirectStartRequest request;
        request.host = true;
        tree.set_scene(std::make_unique<DirectStartScene>(*state, request, display, out, err));
    }

    // Frames of no time until `done`, or a few seconds of real time for the socket.
    bool frames_until(const std::function<bool()>& done) {
        // Real time, because frames of zero seconds would never reach a limit in game time. On
        // timeout the result is false and the test fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            state->update();
            tree.frame(0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::string reason() const {
        return "Cannot reach the relay at " + url + ": connection refused.";
    }

    // Must stay ahead of the url, which is built from its port; likewise the platform comes before
    // the tree that takes it.
    const test::ReservedPort refusing;
    std::string url;
    test::TestPlatform platform;
    SceneTree tree{platform};
    std::ostringstream out, err;
    std::unique_ptr<AppState> state;
};

TEST_F(DirectStartFailure, HeadlessEndsTheMomentTheLinkFails) {
    start(FailureDisplay::ErrorStream);
    // -1 means that nothing has asked to quit yet.
    ASSERT_TRUE(frames_until([&] { return platform.quit_code != -1; }));
    EXPECT_EQ(platform.quit_code, 1);
    EXPECT_EQ(err.str(), reason() + "\n");
    EXPECT_EQ(out.str(), "");
}

TEST_F(DirectStartFailure, AWindowShowsTheReasonUntilAKey) {
    start(FailureDisplay::ErrorStreamAndScreen);
    ASSERT_TRUE(frames_until([&] { return tree.current_scene()->name() == "FailureNotice"; }));
    EXPECT_EQ(err.str(), reason() + "\n");
    auto* notice = dynamic_cast<FailureNotice*>(tree.current_scene());
    ASSERT_NE(notice, nullptr);

    RecordingCanvas canvas({1280, 720});
    tree.draw(canvas);
    const std::vector<std::string> texts = canvas.texts();
    // Joined with spaces, so a phrase broken over two drawn lines is still found.
    std::string shown;
    for (const std::string& t : texts)
        shown += t + " ";
    EXPECT_NE(shown.find("Cannot reach the relay"), std::string::npos) << shown;
    EXPECT_NE(shown.find("connection refused."), std::string::npos) << shown;

    // Half the notice's time has passed, so the quit that follows can only come from the key.
    tree.frame(FAILURE_NOTICE_SECONDS / 2);
    EXPECT_EQ(platform.quit_code, -1); // still on screen
    InputEvent key = InputEvent::key_press(Key::Escape);
    tree.dispatch_input(key);
    EXPECT_EQ(platform.quit_code, 1);
}

TEST(FailureNoticeTest, EndsByItselfAfterAWhile) {
    test::TestPlatform platform;
    SceneTree tree(platform);
    tree.set_scene(std::make_unique<FailureNotice>("Connection lost.", 1));
    tree.frame(FAILURE_NOTICE_SECONDS - 0.5);
    EXPECT_EQ(platform.quit_code, -1);
    // The two steps add up to exactly the limit, and reaching it is enough.
    tree.frame(0.5);
    EXPECT_EQ(platform.quit_code, 1);
}

} // namespace
} // namespace kw
