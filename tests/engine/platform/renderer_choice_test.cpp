#include "engine/platform/renderer_choice.h"

#include "engine/render/renderer_info.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kw {
namespace {

TEST(RendererChoiceTest, ASoftwareOpenGlGivesWayToTheSoftwareRenderer) {
    struct Case {
        RendererProbe probe;
        const char* kept;
    };
    const Case cases[] = {
        {{"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)"}, "software"},
        {{"opengles2", "llvmpipe (LLVM 15.0.6, 256 bits)"}, "software"},
        {{"opengl", "softpipe"}, "software"},
        {{"opengl", "Software Rasterizer"}, "software"},
        {{"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, "opengl"},
        {{"opengl", "NVIDIA GeForce RTX 3060/PCIe/SSE2"}, "opengl"},
        {{"opengles2", "Mali-G52"}, "opengles2"},
        {{"direct3d11", ""}, "direct3d11"},
        {{"metal", ""}, "metal"},
    };
    for (const Case& c : cases) {
        const RendererChoice choice = choose_renderer(c.probe);
        EXPECT_EQ(choice.driver, c.kept) << c.probe.gl_renderer;
        EXPECT_FALSE(choice.reason.empty());
        if (choice.driver == "software") {
            EXPECT_NE(choice.reason.find(c.probe.gl_renderer), std::string::npos) << choice.reason;
        }
    }
}

// Real renderers on the offscreen driver, whose OpenGL (through EGL) is whatever Mesa offers
// here: on a machine without a GPU, llvmpipe. Mesa keeps a few allocations for the life of
// the process and unloads its driver before the leak check can name it, so the leak checker
// looks away while these tests hold a renderer.
class RendererCreationTest : public ::testing::Test {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        window = SDL_CreateWindow("renderer", 0, 0, 320, 200, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(RendererCreationTest, TheAutomaticChoiceNeverKeepsAnOpenGlThatRunsOnTheCpu) {
    renderer = create_window_renderer(window, {"", false, true});
    ASSERT_NE(renderer, nullptr);
    const std::string driver = driver_name_of(renderer);
    if (driver.rfind("opengl", 0) == 0)
        EXPECT_FALSE(is_software_gl(gl_renderer_of(renderer))) << gl_renderer_of(renderer);
    else
        EXPECT_EQ(driver, "software");
}

TEST_F(RendererCreationTest, ARequestedDriverIsHonouredAndAnUnknownOneFallsBack) {
    renderer = create_window_renderer(window, {"software", false, true});
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(driver_name_of(renderer), "software");
    EXPECT_TRUE(draws_on_cpu(renderer));
    SDL_DestroyRenderer(renderer);

    renderer = create_window_renderer(window, {"no-such-driver", false, false});
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(driver_name_of(renderer), "software");
    SDL_DestroyRenderer(renderer);

    // An OpenGL asked for by name stays, even one on the CPU.
    renderer = create_window_renderer(window, {"opengl", false, true});
    ASSERT_NE(renderer, nullptr);
    if (driver_name_of(renderer) != "opengl")
        GTEST_SKIP() << "no OpenGL on this machine";
    EXPECT_EQ(driver_name_of(renderer), "opengl");
    EXPECT_EQ(draws_on_cpu(renderer), is_software_gl(gl_renderer_of(renderer)));
}

} // namespace
} // namespace kw
