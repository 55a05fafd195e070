#pragma once

// For the picture tests, which draw through the real SDL canvas (offscreen driver) and check
// what landed on the screen: where the pictures go, loading one back, and reading its pixels.

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace kw::picture_test {

// Where a picture test writes `name`: into KW_PICTURES_DIR when it is set (docs/ keeps the
// pictures), else into the test's temporary directory. That directory is shared with every
// other test run on the machine: the process id keeps the pictures of parallel runs apart.
inline std::string picture_path(const std::string& name) {
    const char* dir = std::getenv("KW_PICTURES_DIR");
    if (dir && *dir)
        return std::string(dir) + "/" + name;
    return ::testing::TempDir() + "/" + std::to_string(getpid()) + "-" + name;
}

using Picture = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// A saved picture as RGBA32 pixels; empty when it cannot be read.
inline Picture load_picture(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return {nullptr, SDL_FreeSurface};
    Picture rgba(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    SDL_FreeSurface(loaded);
    return rgba;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// One pixel of an RGBA32 picture.
inline Rgb pixel(const SDL_Surface* s, Vec2 at) {
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

// The pixels within `tolerance` of `c` in the rectangle (clipped to the picture).
inline int count_near(const SDL_Surface* s, Rect r, Color c, int tolerance = 24) {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(s->h, int(r.bottom())); ++y) {
        for (int x = std::max(0, int(r.x)); x < std::min(s->w, int(r.right())); ++x) {
            const Rgb p = pixel(s, {double(x), double(y)});
            n += std::abs(p.r - int(c.r * 255)) <= tolerance &&
                 std::abs(p.g - int(c.g * 255)) <= tolerance &&
                 std::abs(p.b - int(c.b * 255)) <= tolerance;
        }
    }
    return n;
}

} // namespace kw::picture_test
