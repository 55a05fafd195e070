#pragma once

// The in-match UI's images (tools/make_ui_icons.py): the heads-up menu buttons, the close
// button of the windows and the unread-chat badge. Loaded once by the arena and handed to
// the controls that show them; a file that fails to load leaves its slot empty, and a control
// with an empty slot draws nothing there but still works.

#include <memory>

namespace kw {

class Texture;
class TextureLoader;

struct UiIcons {
    std::shared_ptr<Texture> chat;
    std::shared_ptr<Texture> team;
    std::shared_ptr<Texture> menu;
    std::shared_ptr<Texture> close;
    std::shared_ptr<Texture> badge;

    static UiIcons load(TextureLoader& loader);
};

} // namespace kw
