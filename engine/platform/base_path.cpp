/*
 * Asks SDL for the program's directory, copies it into a path and frees SDL's string.
 */
#include "engine/platform/base_path.h"

#include <SDL.h>

namespace kw {

std::filesystem::path executable_dir() {
    // Needs no SDL_Init.
    char* base = SDL_GetBasePath();
    if (!base)
        return {};
    std::filesystem::path dir(base);
    SDL_free(base);
    return dir;
}

} // namespace kw
