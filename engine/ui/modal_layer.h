#pragma once

// ModalLayer: a layer over the whole window that shows at most one of its child controls, its
// windows, at a time over a dimmed backdrop, and animates them in and out. The arena's window
// host and the lobby's popup manager are both one.
//
// Children, found by name: "Background", the backdrop (it ignores the pointer; when it is a
// ColorRect its alpha is animated), and the windows: every other child control.
//
// Opening a window hides every other one at once (a switch emits no `closed`; the dimmed
// backdrop stays) and animates, over ENTER_DURATION, the window's opacity from 0 to 1 (sine,
// easing out), its scale about its centre from START_SCALE to 1 (back, easing out: it
// overshoots a little before it settles) and the backdrop's alpha to BACKDROP_ALPHA (sine,
// easing out). Closing animates over EXIT_DURATION, all sine easing in, back to opacity 0,
// START_SCALE and a clear backdrop; then the layer and every child are hidden, opacity and
// scale reset to 1, and `closed` is emitted. A close while nothing is shown emits `closed` at
// once.
//
// Requests that fall into an animation: the player's are dropped, not queued. The owner's own
// glue (a match that starts or stops, a mode that needs the screen) asks as Requester::Owner:
// its request is kept in one slot, the latest replacing an earlier one, and carried out when
// the animation ends, after that end's notification.
//
// Closing by the player: each window's first "CloseButton" at any depth closes (a button on
// its press; any other control is made to take the pointer and closes on a left press), and so
// does a left press that reaches the layer itself beside every visible window. Ignored during
// an animation; `user_closed` follows `closed`. While shown, the layer stops every pointer
// event that reaches it, so nothing beneath it is clicked.

#include "engine/core/signal.h"
#include "engine/ui/control.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class Tween;

class ModalLayer : public Control {
  public:
    static constexpr double ENTER_DURATION = 0.16; // seconds
    static constexpr double EXIT_DURATION = 0.12;  // seconds
    static constexpr double START_SCALE = 0.94;
    static constexpr double BACKDROP_ALPHA = 0.6;
    static constexpr std::string_view BACKDROP_NAME = "Background";
    static constexpr std::string_view CLOSE_BUTTON_NAME = "CloseButton";

    enum class Requester { Player, Owner };
    enum class Outcome {
        Done,     // carried out (an animation started, or `closed` was emitted at once)
        Dropped,  // an animation runs and the request was the player's
        Deferred, // an animation runs; kept in the slot until it ends
        NotFound  // no window of that name (logged)
    };
    // Runs on the window about to open, once it is shown at opacity 0, before the animation.
    using Prepare = std::function<void(Control& window)>;

    // `missing_warning` starts the warning logged for an unknown window name.
    explicit ModalLayer(std::string name, std::string missing_warning = "[ModalLayer] Not found: ");

    // Adds a window, hidden, and wires its close button.
    template <class T> T* add_window(std::unique_ptr<T> window) {
        T* raw = add_child(std::move(window));
        _adopt(*raw);
        return raw;
    }
    template <class T, class... A> T* emplace_window(A&&... args) {
        return add_window(std::make_unique<T>(std::forward<A>(args)...));
    }

    Outcome open(std::string_view window_name, Requester who = Requester::Player,
                 Prepare prepare = {});
    Outcome close(Requester who = Requester::Player);
    // What a close button and a click beside the window do: close, then `user_closed`.
    Outcome close_by_player();

    // "" when none.
    const std::string& current_window() const { return _current; }
    // False while hidden; else true for "" and for the current window's name.
    bool is_open(std::string_view window_name = {}) const;
    bool is_transitioning() const { return _transitioning; }
    bool has_deferred_request() const { return static_cast<bool>(_deferred); }

    // The direct child window of that name (never the backdrop); nullptr when absent.
    Control* window(std::string_view window_name) const;
    std::vector<Control*> windows() const;
    Control* backdrop() const;

    // The end of a closing (or a close while nothing was shown).
    Signal<> closed;
    // The player closed the layer; after `closed`.
    Signal<> user_closed;
    // An opening animation has ended.
    Signal<const std::string&> opened;

    void ready() override;

  protected:
    // A window has just been taken in (at ready(), or by add_window later): a layer that
    // passes its windows' notifications on connects them here.
    virtual void window_adopted(Control& window) { (void)window; }
    void gui_input(InputEvent& e) override;

  private:
    // Hidden, pointer rules set, close button wired; once per window.
    void _adopt(Control& window);
    void _wire_close_button(Control& window);
    // Admits a request now, or keeps it for later or drops it while an animation runs.
    bool _admit(Requester who, std::function<void()> retry, Outcome& outcome);
    Outcome _open_now(const std::string& window_name, Prepare prepare);
    Outcome _close_now();
    void _opening_ended();
    void _closing_ended();
    void _run_deferred();
    void _stop_animation();
    void _set_backdrop_alpha(double a);
    double _backdrop_alpha() const;
    bool _inside_a_visible_window(Vec2 screen) const;

    std::string _missing_warning;
    std::string _current;
    bool _transitioning = false;
    bool _closing_by_player = false;
    std::function<void()> _deferred;
    std::shared_ptr<Tween> _animation;
    std::vector<const Control*> _adopted;
    ConnectionBag _close_buttons;
};

} // namespace kw
