#include "engine/platform/renderer_choice.h"

#include "engine/core/log.h"
#include "engine/render/renderer_info.h"

#include <SDL.h>

namespace kw {
namespace {

int driver_index(std::string_view name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name)
            return i;
    }
    return -1;
}

SDL_Renderer* create_software(SDL_Window* window) {
    // The window's own memory (X11 shared memory), not a texture of another renderer: with a
    // software OpenGL that texture would be drawn by the CPU once more.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* r =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!r)
        log::warning(std::string("software renderer: ") + SDL_GetError());
    return r;
}

SDL_Renderer* create_named(SDL_Window* window, const RendererRequest& request) {
    if (request.driver == "software")
        return create_software(window);
    const int index = driver_index(request.driver);
    if (index < 0) {
        log::warning("renderer \"" + request.driver + "\" is not available");
        return nullptr;
    }
    const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                         (request.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* r = SDL_CreateRenderer(window, index, flags);
    if (!r)
        log::warning("renderer \"" + request.driver + "\": " + SDL_GetError());
    return r;
}

} // namespace

RendererChoice choose_renderer(const RendererProbe& probe) {
    if (is_software_gl(probe.gl_renderer)) {
        return {"software", "the only OpenGL is " + probe.gl_renderer +
                                ", a CPU rasteriser; SDL's software renderer draws the same "
                                "frames with less CPU"};
    }
    return {probe.driver,
            probe.gl_renderer.empty() ? "accelerated" : "OpenGL on " + probe.gl_renderer};
}

SDL_Renderer* create_window_renderer(SDL_Window* window, const RendererRequest& request) {
    // SDL queues draws until the frame is shown, also for a driver picked by name (where it
    // would not by default): the canvas makes no GL calls of its own.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (!request.driver.empty()) {
        if (SDL_Renderer* r = create_named(window, request)) {
            log::info("renderer: " + driver_name_of(r) + " (requested)");
            return r;
        }
    }
    if (!request.has_display) {
        SDL_Renderer* r = create_software(window);
        if (r)
            log::info("renderer: software (no display)");
        return r;
    }

    const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                         (request.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* first = SDL_CreateRenderer(window, -1, flags);
    if (!first) {
        log::warning(std::string("accelerated renderer: ") + SDL_GetError());
        SDL_Renderer* r = create_software(window);
        if (r)
            log::info("renderer: software (no accelerated renderer)");
        return r;
    }
    const RendererProbe probe{driver_name_of(first), gl_renderer_of(first)};
    const RendererChoice choice = choose_renderer(probe);
    if (choice.driver != probe.driver) {
        SDL_DestroyRenderer(first);
        if (SDL_Renderer* r = create_software(window)) {
            log::info("renderer: " + choice.driver + " (" + choice.reason + ")");
            return r;
        }
        // The software renderer would not start on this window: keep the OpenGL one.
        first = SDL_CreateRenderer(window, -1, flags);
        if (first)
            log::info("renderer: " + driver_name_of(first) + " (the software renderer failed)");
        return first;
    }
    log::info("renderer: " + choice.driver + " (" + choice.reason + ")");
    return first;
}

} // namespace kw
