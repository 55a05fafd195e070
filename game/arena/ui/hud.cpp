/*
 * Builds the match overlay once, in the constructor, and afterwards refreshes the texts in it. The
 * info line is fed by a loop: `update_info` samples the frame rate, lets the ping meter decide
 * whether a ping is due, sends it to the host and rewrites the line, while `_on_message` hands
 * relay messages back to the same meter. Both directions take their time from `_now_ms`, so that
 * the differences are meaningful. Until `attach` has supplied the app state, `update_info` returns
 * at once; the score and the match message work without it.
 */
#include "game/arena/ui/hud.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/media/font.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "game/arena/net/peer_messages.h"
#include "game/arena/ui/score_panel.h"
#include "game/global/app_state.h"
#include "game/global/controls_help.h"

namespace kw {

namespace {

constexpr double EDGE_MARGIN = 12.0;
constexpr int MESSAGE_FONT_SIZE = 64;
constexpr const char* MESSAGE_FONT = "assets/fonts/moon_get-Heavy.ttf";
constexpr const char* INFO_FONT = "assets/fonts/ZTNature-Medium.ttf";
constexpr int INFO_FONT_SIZE = 12;
// Height of the bottom strip; the text in it is INFO_FONT_SIZE high, so the rest is air around the
// line.
constexpr double LINE_HEIGHT = 24.0;
constexpr double BANNER_PADDING = 14.0; // above and below the message
// The dark strips under the message and the bottom lines keep them readable on any grass.
constexpr Color STRIP_COLOR{0.0f, 0.0f, 0.0f, 0.5f};

ColorRect* add_strip(Control& parent, std::string name) {
    auto* strip = parent.emplace_child<ColorRect>(std::move(name), STRIP_COLOR);
    strip->set_mouse_filter(MouseFilter::Ignore);
    return strip;
}

Label* add_bottom_line(Control& line, std::string name, HAlign align) {
    auto* label = line.emplace_child<Label>("", std::move(name));
    label->set_font(Font::load(INFO_FONT));
    label->set_font_size(INFO_FONT_SIZE);
    label->set_h_align(align);
    label->set_color({1, 1, 1, 0.8f});
    label->set_shadow({0, 0, 0, 0.6f});
    return label;
}

} // namespace

std::string info_line_text(std::string_view version, std::string_view my_id, int fps,
                           std::string_view role) {
    return std::string(version) + "   ID " + std::string(my_id) + "   " + std::to_string(fps) +
           " FPS   " + std::string(role);
}

// `ping_ms` is -1 until the first answer, and a negative value is shown as "0ms". The host gets a
// fixed text, so its ping value is not read.
std::string role_text(bool is_host, int ping_ms) {
    if (is_host)
        return "HOST (you)";
    return std::to_string(ping_ms < 0 ? 0 : ping_ms) + "ms";
}

// `set_score`, `set_match_message` and `_show_info` use the child pointers without a null check,
// so each of them has to be created here.
Hud::Hud() : Control(NAME) {
    set_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);

    _score_panel = emplace_child<ScorePanel>();
    _score_panel->set_preset(LayoutPreset::TopLeft, _score_panel->custom_minimum_size(),
                             EDGE_MARGIN);

    _banner = add_strip(*this, "MessageBanner");
    // Hidden at the start: an empty message would still leave a dark band. The label is a child of
    // the band, so both appear and vanish together.
    _banner->set_visible(false);
    _message = _banner->emplace_child<Label>("", "MatchMessage");
    _message->set_preset(LayoutPreset::FullRect);
    _message->set_font(Font::load(MESSAGE_FONT));
    _message->set_font_size(MESSAGE_FONT_SIZE);
    _message->set_h_align(HAlign::Center);
    _message->set_v_align(VAlign::Center);
    _message->set_shadow({0, 0, 0, 0.7f}, {0, 3});

    // The info line keeps its width; the controls take what is left and are cut to it.
    auto* bottom = add_strip(*this, "BottomStrip");
    bottom->set_preset(LayoutPreset::BottomWide, {0, LINE_HEIGHT});
    auto* line = bottom->emplace_child<HBox>("BottomLine");
    line->set_preset(LayoutPreset::FullRect);
    line->set_margins(Margins::symmetric(EDGE_MARGIN, 0));
    // The gap keeps the info text and the controls text apart when the window is narrow: 3 * 12 =
    // 36.
    line->set_separation(3 * EDGE_MARGIN);
    line->set_mouse_filter(MouseFilter::Ignore);
    _info = add_bottom_line(*line, "InfoLabel", HAlign::Left);
    Label* help = add_bottom_line(*line, "ControlsHelp", HAlign::Right);
    help->set_text(controls_help_line());
    help->set_ellipsis(true);
    help->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
}

// The pointer to `app` is kept even after `exit_tree`, which ends the subscription but does not
// clear `_app`; `app` must therefore outlive the calls to `update_info`. The line is written at
// once so that it is not blank before the first frame.
void Hud::attach(AppState& app) {
    _app = &app;
    _message_received =
        app.message_received.connect([this](const RelayMessage& m) { _on_message(m); });
    _show_info();
}

void Hud::exit_tree() {
    _message_received.disconnect();
}

void Hud::update_info(double dt) {
    if (!_app)
        return;
    // The frame rate comes from the tree's platform, so outside a tree no sample is added and the
    // mean stays as it was.
    if (tree())
        _fps_samples.add(tree()->platform().frames_per_second());
    if (!_app->is_host) {
        // The meter is stepped even when nothing can be sent, so that its interval keeps running
        // and old pings are still dropped. It returns a number only when a ping is due.
        const bool can_send = !_app->host_id.empty() && _app->is_link_open();
        if (const auto seq = _ping.update(dt, _now_ms(), can_send))
            _app->send_to(_app->host_id, encode(PingMessage{*seq}));
    }
    _show_info();
}

void Hud::_show_info() {
    _info->set_text(info_line_text(_app->FULL_VERSION, _app->my_id, _fps_samples.mean(),
                                   role_text(_app->is_host, _ping.current_ping_ms())));
}

// The host measures no ping, so the messages it receives do not reach the meter.
void Hud::_on_message(const RelayMessage& message) {
    if (_app && !_app->is_host)
        _ping.on_relay_message(message, _app->host_id, _now_ms());
}

// A monotonic clock, because a change of the wall clock between ping and pong would distort the
// measured time.
int64_t Hud::_now_ms() const {
    return tree() ? tree()->platform().clock().monotonic_ms()
                  : SystemClock::instance().monotonic_ms();
}

void Hud::set_score(int home, int away, std::string_view timer_text) {
    _score_panel->set_score(home, away, timer_text);
}

void Hud::set_match_message(std::string_view text, Color color, bool is_visible) {
    // The text goes in before the band is sized, since the band's height comes from the label's
    // minimum size. A label 80 high gives 80 + 2 * 14 = 108; in the other order the band would fit
    // the previous message.
    _message->set_text(std::string(text));
    _message->set_color(color);
    // A band across the screen, as tall as the message's lines.
    _banner->set_preset(LayoutPreset::HCenterWide,
                        {0, _message->minimum_size().y + 2 * BANNER_PADDING});
    _banner->set_visible(is_visible);
}

bool Hud::is_match_message_shown() const {
    return _banner->is_visible();
}

void Hud::set_team_info(const TeamCatalogue& teams, std::string_view home_team_id,
                        std::string_view away_team_id) {
    _score_panel->set_team_info(teams, home_team_id, away_team_id);
}

} // namespace kw
