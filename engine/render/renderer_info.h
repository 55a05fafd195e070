#pragma once

// What kind of rasteriser stands behind an SDL renderer: a GPU, or the CPU (SDL's software
// renderer, or an OpenGL that Mesa runs on the CPU). Drawing that only a GPU affords, such
// as a supersampled frame, is left out on the CPU ones.

#include <string>
#include <string_view>

struct SDL_Renderer;

namespace kw {

// True for the GL_RENDERER strings of Mesa's CPU rasterisers (llvmpipe, softpipe, swrast).
bool is_software_gl(std::string_view gl_renderer);

// SDL's name of the renderer's driver: "software", "opengl", "opengles2", ...
std::string driver_name_of(SDL_Renderer* renderer);

// GL_RENDERER of an OpenGL renderer, empty for other drivers. Its context must be current,
// as it is right after the renderer was made.
std::string gl_renderer_of(SDL_Renderer* renderer);

// SDL's software renderer, or an OpenGL one on a CPU rasteriser.
bool draws_on_cpu(SDL_Renderer* renderer);

} // namespace kw
