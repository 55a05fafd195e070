/*
 * Asks SDL, and for OpenGL drivers the GL context too, what does the rasterising. Failure at any
 * step ends as an empty string or false, so an unknown renderer counts as not drawing on the CPU.
 */
#include "engine/render/renderer_info.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace kw {
namespace {

constexpr Uint32 GL_RENDERER_ENUM = 0x1F01;

// A prefix test, so "opengles2" passes as well as "opengl".
bool is_gl_driver(std::string_view driver) {
    return driver.rfind("opengl", 0) == 0;
}

} // namespace

bool is_software_gl(std::string_view gl_renderer) {
    std::string s(gl_renderer);
    // Goes through unsigned char, since std::tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    constexpr std::array names{"llvmpipe", "softpipe", "software rasterizer", "swrast"};
    return std::any_of(names.begin(), names.end(),
                       [&s](const char* n) { return s.find(n) != std::string::npos; });
}

std::string driver_name_of(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "";
}

std::string gl_renderer_of(SDL_Renderer* renderer) {
    if (!is_gl_driver(driver_name_of(renderer)))
        return "";
    using GetString = const unsigned char* (*)(Uint32);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = get ? get(GL_RENDERER_ENUM) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool draws_on_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    // The flag settles it first; drivers other than OpenGL give an empty string, which matches no
    // name.
    return (info.flags & SDL_RENDERER_SOFTWARE) || is_software_gl(gl_renderer_of(renderer));
}

} // namespace kw
