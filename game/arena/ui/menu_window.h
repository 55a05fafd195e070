#pragma once

// MenuWindow: the in-match menu (the window host's child "MenuWindow"): a title with the close
// button, then "PreferencesButton" and "LeaveButton" in that order. The window host decides
// what the two buttons do and walks them with the keyboard and gamepad.

#include "game/arena/ui/window_frame.h"

#include <vector>

namespace kw {

class Button;
class TextureButton;
struct UiIcons;

class MenuWindow final : public WindowFrame {
  public:
    static constexpr const char* NAME = "MenuWindow";
    static constexpr Vec2 DESIGN_SIZE{300.0, 205.0};

    explicit MenuWindow(const UiIcons& icons);

    Button& preferences_button() const { return *_preferences; }
    Button& leave_button() const { return *_leave; }
    // The buttons the keyboard walks, in order.
    std::vector<Control*> navigation_order() const;

  private:
    Button* _preferences = nullptr;
    Button* _leave = nullptr;
};

} // namespace kw
