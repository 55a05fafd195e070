// Runs the real game binary with no display and looks at the frame it saved.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace {

int run_game(const std::string& args) {
    const std::string cmd = std::string("cd '") + KW_SOURCE_DIR +
                            "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + KW_GAME_BIN +
                            "' " + args + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string temp_png(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string(name) + "-" + std::to_string(getpid()) + ".png"))
        .string();
}

TEST(PictureSmoke, GameSavesAFullWindowFrameWithRealContent) {
    const std::string shot = temp_png("kickwire-smoke");
    std::filesystem::remove(shot);
    ASSERT_EQ(run_game("--engine-preview --frames 10 --screenshot '" + shot + "'"), 0);
    ASSERT_TRUE(std::filesystem::exists(shot));

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->w, 1280);
    EXPECT_EQ(img->h, 720);
    std::set<uint32_t> colours;
    for (int y = 0; y < img->h; y += 2) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(img->pixels) + y * img->pitch);
        for (int x = 0; x < img->w; x += 2)
            colours.insert(row[x]);
    }
    SDL_FreeSurface(img);
    // Shapes, feathered edges, text and a texture give thousands; a blank or flat frame a few.
    EXPECT_GT(colours.size(), 1000u);
    std::filesystem::remove(shot);
}

// A time limit ends the run after the frame it saved, never between that frame and the next.
TEST(PictureSmoke, ARunEndedByItsTimeLimitSavesItsLastFrame) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string shot = temp_png("kickwire-smoke-seconds");
        std::filesystem::remove(shot);
        ASSERT_EQ(run_game("--seconds 0.3 --screenshot '" + shot + "'"), 0);
        EXPECT_TRUE(std::filesystem::exists(shot)) << "attempt " << attempt;
        std::filesystem::remove(shot);
    }
}

TEST(PictureSmoke, HeadlessRunEndsAfterItsFrames) {
    EXPECT_EQ(run_game("--headless --frames 5"), 0);
}

TEST(PictureSmoke, UnwritableScreenshotIsAFailure) {
    EXPECT_NE(run_game("--frames 2 --screenshot /no/such/dir/shot.png"), 0);
}

} // namespace
