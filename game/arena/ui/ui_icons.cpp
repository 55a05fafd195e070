/*
 * Loads the five images one by one through the caller's loader and returns them as shared
 * pointers, which the caller then holds.
 */
#include "game/arena/ui/ui_icons.h"

#include "engine/render/texture.h"

namespace kw {

UiIcons UiIcons::load(TextureLoader& loader) {
    UiIcons icons;
    icons.chat = loader.load("assets/ui/chat.png");
    icons.team = loader.load("assets/ui/team.png");
    icons.menu = loader.load("assets/ui/menu.png");
    icons.close = loader.load("assets/ui/close.png");
    icons.badge = loader.load("assets/ui/badge.png");
    return icons;
}

} // namespace kw
