#pragma once

// Which SDL renderer draws the window, and its creation.
//
// A GPU's OpenGL comes first. When the only OpenGL is a software rasteriser (Mesa's llvmpipe
// or softpipe), SDL's own software renderer draws the same frames for a fraction of the CPU
// (bench/frame_cost measures both), so it is taken instead. With no display (the offscreen
// and dummy drivers) the software renderer draws straight into the window's memory, so
// pictures come out the same on every machine. A requested driver name overrides all of it.

#include <string>
#include <string_view>

struct SDL_Renderer;
struct SDL_Window;

namespace kw {

// What SDL made when asked for its best renderer.
struct RendererProbe {
    std::string driver;      // SDL's render driver name: "opengl", "opengles2", "software", ...
    std::string gl_renderer; // GL_RENDERER of an OpenGL driver; empty otherwise
};

struct RendererChoice {
    std::string driver; // the driver to keep
    std::string reason; // one clause for the log
};

// The driver to keep, given what the automatic choice made.
RendererChoice choose_renderer(const RendererProbe& probe);

struct RendererRequest {
    std::string driver;      // SDL render driver name; empty: choose as above
    bool vsync = true;       // ignored by the software renderer, which never waits
    bool has_display = true; // false under the offscreen and dummy video drivers
};

// Creates the window's renderer (render-target textures on) and logs which one and why.
// A requested driver that fails falls back to the automatic choice. Nothing when no renderer
// can be made (the reasons are logged).
SDL_Renderer* create_window_renderer(SDL_Window* window, const RendererRequest& request);

} // namespace kw
