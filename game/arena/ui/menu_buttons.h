#pragma once

// MenuButtons: the three image buttons at the top right of the heads-up display that open the
// chat, team and menu windows while a match runs ("ChatButton", "TeamButton", "MenuButton").
// The chat button carries the chat window's "UnreadBadge"; the buttons are the badge the chat
// window drives.
//
// Pointer: the containers and the badge let the pointer through; each button's image takes
// it. A left press or a touch on an image greys it (0.7) and holds the button; the release
// over it clears the grey and tells the button's notification. Leaving the image while held
// lets the button go with nothing told, so a press can be taken back by sliding off.
//
// Sizes follow the window: BUTTON_SIZE pixels at 1280x720, more on larger windows, never less
// than a fingertip.

#include "engine/core/signal.h"
#include "engine/ui/box_container.h"
#include "game/arena/ui/unread_badge.h"

#include <array>
#include <memory>

namespace kw {

class Texture;
class TextureRect;
struct UiIcons;

class MenuButtons final : public HBox, public UnreadBadge {
  public:
    static constexpr const char* NAME = "MenuButtons";
    static constexpr double BUTTON_SIZE = 56.0; // pixels at 1280x720
    static constexpr double MIN_BUTTON_SIZE = 44.0;
    static constexpr double MARGIN = 14.0; // from the window's top and right edges, at 1280x720
    static constexpr Color PRESSED_TINT{0.7f, 0.7f, 0.7f, 1.0f};

    explicit MenuButtons(const UiIcons& icons);

    Signal<> chat_requested;
    Signal<> teams_requested;
    Signal<> menu_requested;

    // UnreadBadge: the chat window shows the badge for lines the player has not seen.
    void set_badge_visible(bool visible) override;
    bool is_badge_visible() const;

    // The image of "ChatButton", "TeamButton" or "MenuButton"; nullptr for another name.
    TextureRect* image_of(std::string_view button_name) const;
    bool is_held(std::string_view button_name) const;

    void update(double dt) override;

  private:
    struct Slot {
        Control* outer = nullptr;
        TextureRect* image = nullptr;
        Signal<>* notification = nullptr;
        bool pressed = false;
    };
    void _add_button(const char* name, std::shared_ptr<Texture> icon, Signal<>& notification);
    void _on_image_input(Slot& slot, InputEvent& e);
    void _let_go(Slot& slot);
    void _fit_to_window(Vec2 window);

    std::array<Slot, 3> _slots;
    size_t _slot_count = 0;
    TextureRect* _badge = nullptr;
    Vec2 _fitted_window;
    ConnectionBag _connections;
};

} // namespace kw
