#pragma once

// The control bar of a replay, along the bottom of the screen: play and pause, the time and
// length, the seek bar, the speed, the camera's focus and the followed player, and leave.
// The same actions have keys, taken when no control wanted the key. The bar only asks; the
// arena carries the actions out and hands the bar what to show every frame.

#include "engine/core/input_event.h"
#include "engine/core/signal.h"
#include "engine/ui/panel.h"

#include <optional>
#include <string>

namespace kw {

class Button;
class Label;
class ReplaySeekBar;

enum class ReplayAction {
    TogglePause,
    Back, // REPLAY_SEEK_STEP seconds
    Forward,
    BackLong, // REPLAY_SEEK_LONG_STEP seconds
    ForwardLong,
    ToStart,
    Slower,
    Faster,
    CycleCamera, // both, player, ball
    FollowNext,  // the next player on the sides
    Leave,
};

inline constexpr double REPLAY_SEEK_STEP = 5.0;       // seconds
inline constexpr double REPLAY_SEEK_LONG_STEP = 30.0; // seconds

// Space or K: pause; Left/Right: 5 s (Shift: 30 s); Home: the start; Down/Up, -/=: speed;
// C or F3: camera; F: follow the next player (Tab stays the focus key); Escape: leave. Presses
// only, repeats included for the seeking keys.
std::optional<ReplayAction> replay_action_for_key(const InputEvent& e);
// The same keys for a help text, one line per group.
// One line for the screen.
inline constexpr const char* REPLAY_KEYS_LINE =
    "Pause: Space   Seek: Left / Right   Speed: Down / Up   Camera: C   Follow: F   Leave: Esc";
inline constexpr const char* REPLAY_KEYS_HELP =
    "  In a replay: Space or K pauses, Left/Right seek 5 s (Shift: 30 s), Home goes to the\n"
    "  start, Down/Up (- =) change the speed, C or F3 the camera, F the followed player,\n"
    "  Escape leaves.\n";

// What the bar shows.
struct ReplayBarState {
    double time = 0.0;     // seconds
    double duration = 0.0; // seconds
    double speed = 1.0;
    bool paused = false;
    int camera_focus_mode = 0; // CameraFocusMode
    std::string followed_name; // "" when no one is followed
};

// "m:ss"; hours as "h:mm:ss".
std::string replay_clock_text(double seconds);

class ReplayControlBar : public Panel {
  public:
    static constexpr double BAR_HEIGHT = 52.0; // pixels
    // Room left below the bar for the HUD's bottom line, pixels.
    static constexpr double BOTTOM_CLEARANCE = 24.0;

    ReplayControlBar();

    void show_state(const ReplayBarState& state);

    Signal<ReplayAction> action_requested;
    Signal<double> seek_requested; // seconds into the replay

    void unhandled_input(InputEvent& e) override;

    const Label& time_label() const { return *_time; }
    const Button& pause_button() const { return *_pause; }
    ReplaySeekBar& seek_bar() { return *_seek; }

  private:
    Button* _add_button(const std::string& name, const std::string& text, ReplayAction action);

    Button* _pause = nullptr;
    Label* _time = nullptr;
    ReplaySeekBar* _seek = nullptr;
    Label* _speed = nullptr;
    Button* _camera = nullptr;
    Button* _follow = nullptr;
    ConnectionBag _connections; // to the children: goes before them
};

} // namespace kw
