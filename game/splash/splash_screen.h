#pragma once

// SplashScreen: the first screen of the program. The logo fades in and out on white, then
// `finished` tells the shell to open the lobby. It takes no input and cannot be skipped: it
// holds no UiRoot and no handler, so keys, clicks and touches reach nothing.

#include "engine/core/node.h"
#include "engine/core/signal.h"

#include <memory>

namespace kw {

class ColorRect;
class TextureRect;
class Tween;

class SplashScreen final : public Node {
  public:
    static constexpr const char* LOGO_PATH = "assets/splash/logo.png";
    static constexpr double LOGO_WIDTH_SHARE = 0.56; // of the window's width, at most its own

    // Seconds of each step of the sequence.
    double fade_in_duration = 1.5;
    double wait_duration = 1.0;
    double fade_out_duration = 1.5;
    double delay_before_change = 0.3;

    SplashScreen();
    ~SplashScreen() override;

    void ready() override;
    void update(double dt) override;

    // The logo's fade in, the pause, its fade out and the white screen alone, one after another.
    void play_splash_sequence();

    // The sequence has run to its end; given once.
    Signal<> finished;

    double logo_opacity() const;

  private:
    void _build();
    void _place_logo();

    ColorRect* _white = nullptr;
    TextureRect* _logo = nullptr;
    std::shared_ptr<Tween> _sequence;
};

} // namespace kw
