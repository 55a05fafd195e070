#pragma once

// The title row of the in-match windows: the title on the left and, on the right, any extra
// controls the window adds, then the "CloseButton" that the window host wires.

#include "engine/ui/box_container.h"

#include <memory>
#include <string>

namespace kw {

class Label;
class TextureButton;

class WindowTitleBar final : public HBox {
  public:
    static constexpr double HEIGHT = 30.0;

    explicit WindowTitleBar(std::string title);

    Label& title() const { return *_title; }
    TextureButton& close_button() const { return *_close; }
    // Puts a control before the close button.
    template <class T> T* add_before_close(std::unique_ptr<T> control) {
        T* raw = add_child(std::move(control));
        move_child(raw, child_count() - 2);
        return raw;
    }

  private:
    Label* _title = nullptr;
    TextureButton* _close = nullptr;
};

} // namespace kw
