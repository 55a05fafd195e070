/*
 * Connects the shared frame loop to an SDL window, renderer, audio device and game controllers.
 * create() brings SDL up step by step and hands the window and renderer to the object, whose
 * destructor takes everything down again. In a frame the waiting SDL events are translated into
 * engine events and dispatched, the tree is drawn through the canvas, and the result is saved if
 * asked and then shown. Translation also keeps two maps up to date, open pads by instance id and
 * touching fingers by SDL's finger id, and later events are checked against them.
 */
#include "engine/platform/sdl_app.h"

#include "engine/core/data_dir.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/renderer_choice.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace kw {
namespace {

struct KeyMapping {
    SDL_Keycode sdl;
    Key key;
};

// Keys outside the letter, digit and F1 to F12 runs, which to_key handles by arithmetic. A key
// missing here arrives as Key::Unknown.
constexpr std::array KEY_TABLE{
    KeyMapping{SDLK_RETURN, Key::Enter},
    KeyMapping{SDLK_ESCAPE, Key::Escape},
    KeyMapping{SDLK_BACKSPACE, Key::Backspace},
    KeyMapping{SDLK_DELETE, Key::Delete},
    KeyMapping{SDLK_TAB, Key::Tab},
    KeyMapping{SDLK_SPACE, Key::Space},
    KeyMapping{SDLK_LEFT, Key::Left},
    KeyMapping{SDLK_RIGHT, Key::Right},
    KeyMapping{SDLK_UP, Key::Up},
    KeyMapping{SDLK_DOWN, Key::Down},
    KeyMapping{SDLK_HOME, Key::Home},
    KeyMapping{SDLK_END, Key::End},
    KeyMapping{SDLK_PAGEUP, Key::PageUp},
    KeyMapping{SDLK_PAGEDOWN, Key::PageDown},
    KeyMapping{SDLK_LSHIFT, Key::LeftShift},
    KeyMapping{SDLK_RSHIFT, Key::RightShift},
    KeyMapping{SDLK_LCTRL, Key::LeftCtrl},
    KeyMapping{SDLK_RCTRL, Key::RightCtrl},
    KeyMapping{SDLK_LALT, Key::LeftAlt},
    KeyMapping{SDLK_RALT, Key::RightAlt},
    KeyMapping{SDLK_SLASH, Key::Slash},
    KeyMapping{SDLK_PERIOD, Key::Period},
    KeyMapping{SDLK_COMMA, Key::Comma},
    KeyMapping{SDLK_MINUS, Key::Minus},
    KeyMapping{SDLK_EQUALS, Key::Equals},
    KeyMapping{SDLK_KP_ENTER, Key::KeypadEnter},
};

// The offsets need Key to list A to Z, Num0 to Num9 and F1 to F12 without gaps and in SDL's order:
// SDLK_c is 2 past SDLK_a and becomes Key::A + 2.
Key to_key(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    for (const KeyMapping& m : KEY_TABLE) {
        if (m.sdl == k)
            return m.key;
    }
    return Key::Unknown;
}

// Each KMOD mask covers the left and the right key. Other bits, such as caps lock, are dropped.
unsigned to_modifiers(Uint16 mod) {
    unsigned m = MOD_NONE;
    if (mod & KMOD_SHIFT)
        m |= MOD_SHIFT;
    if (mod & KMOD_CTRL)
        m |= MOD_CTRL;
    if (mod & KMOD_ALT)
        m |= MOD_ALT;
    return m;
}

// Buttons without an engine counterpart give nothing, and translate() then drops the event.
std::optional<PadButton> to_pad_button(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
        return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::DpadRight;
    default:
        return std::nullopt;
    }
}

std::optional<PadAxis> to_pad_axis(Uint8 a) {
    switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return PadAxis::TriggerLeft;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return PadAxis::TriggerRight;
    default:
        return std::nullopt;
    }
}

// SDL axes run -32768..32767; the negative side has one step more, so it is clamped.
double normalised_axis(Sint16 v) {
    // Full right gives exactly 1.0, while -32768 would give about -1.00003 without the clamp.
    return std::clamp(v / 32767.0, -1.0, 1.0);
}

// Extra buttons, such as the side buttons of a mouse, are ignored.
std::optional<MouseButton> to_mouse_button(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    default:
        return std::nullopt;
    }
}

// A touch screen reports where the finger is in the window; trackpads and pen tablets are
// touch devices too, with positions on the device. SDL_MOUSE_TOUCHID is the mouse itself
// when SDL is asked to make touches from it.
bool sdl_is_direct_touch(int64_t touch_id) {
    return touch_id != SDL_MOUSE_TOUCHID &&
           SDL_GetTouchDeviceType(static_cast<SDL_TouchID>(touch_id)) == SDL_TOUCH_DEVICE_DIRECT;
}

// SDL has no current driver until video is initialised, so this is asked after SDL_Init; a null
// name counts as having a display.
bool without_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

} // namespace

std::unique_ptr<SdlApp> SdlApp::create(const std::string& title, const Clock& clock,
                                       const std::string& renderer_driver) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        log::error(std::string("SDL_Init: ") + SDL_GetError());
        return nullptr;
    }
    // SDL reads this hint when a texture is created, so it is set before there is a renderer to
    // make one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (without_display())
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         DEFAULT_WIDTH, DEFAULT_HEIGHT, SDL_WINDOW_RESIZABLE);
    if (!window) {
        log::error(std::string("SDL_CreateWindow: ") + SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    // Vsync is only a wish here; the constructor reads back what the renderer really got.
    const RendererRequest request{renderer_driver, true, !without_display()};
    SDL_Renderer* renderer = create_window_renderer(window, request);
    if (!renderer) {
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    // From here the object owns the window and renderer. On the earlier failures create() had to
    // undo its own steps.
    return std::unique_ptr<SdlApp>(new SdlApp(clock, window, renderer));
}

bool SdlApp::set_window_icon(const std::string& png_path) {
    const std::string path = data_path(png_path);
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (!icon) {
        log::warning("window icon \"" + path + "\" failed to load: " + IMG_GetError());
        return false;
    }
    SDL_SetWindowIcon(_window, icon);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(icon);
    return true;
}

SdlApp::SdlApp(const Clock& clock, SDL_Window* window, SDL_Renderer* renderer)
    : _clock(clock), _window(window), _renderer(renderer), _is_direct_touch(sdl_is_direct_touch) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) == 0) {
        // The software renderer reports vsync but copies to the window without waiting.
        _vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
        log::debug(std::string("frames: ") + (_vsync ? "vsync" : "timed"));
    }
    _canvas = std::make_unique<SdlCanvas>(_renderer);
    _audio = AudioDevice::open();
    // Desktop SDL starts with text input on; the game asks for it only while a field edits.
    SDL_StopTextInput();
}

// Members are destroyed only after this body, which would be after SDL_Quit, so the canvas and
// audio device are reset by hand. The canvas goes before the renderer it draws with, and the
// renderer before its window.
SdlApp::~SdlApp() {
    _canvas.reset();
    for (auto& [id, pad] : _pads)
        SDL_GameControllerClose(pad);
    _audio.reset();
    SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
    SDL_Quit();
}

PlatformFacts SdlApp::facts() const {
    PlatformFacts f = PlatformFacts::of_this_build(SDL_GetPlatform());
    f.is_mobile = f.os_name == "Android" || f.os_name == "iOS";
    // Stops at the first direct touch device. The list is read anew on each call, so a screen
    // attached later is noticed.
    for (int i = 0; i < SDL_GetNumTouchDevices() && !f.has_touchscreen; ++i)
        f.has_touchscreen = _is_direct_touch(SDL_GetTouchDevice(i));
    return f;
}

// Touch positions are scaled by this size, which puts them in the same window coordinates as SDL's
// mouse events.
Vec2 SdlApp::window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {double(w), double(h)};
}

void SdlApp::start_text_input() {
    SDL_StartTextInput();
}
void SdlApp::stop_text_input() {
    SDL_StopTextInput();
}

std::string SdlApp::clipboard_text() const {
    // SDL allocates this string and the caller must free it, hence the copy before SDL_free.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void SdlApp::set_clipboard_text(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
}

// Maps SDL's arbitrary finger ids to small indices that stay fixed while the finger is down. If
// fingers 0 and 1 are held and 0 lifts, the next press gets 0 and the other finger remains 1.
int SdlApp::_finger_index(int64_t finger_id, bool pressed) {
    if (auto it = _fingers.find(finger_id); it != _fingers.end())
        return it->second;
    if (!pressed)
        return -1; // a drag or release of a finger pressed before we looked
    // The lowest free index, so a lone finger is always touch 0.
    int index = 0;
    // The break leaves index on the free value before the loop could advance it. With n fingers
    // held, at most n + 1 values are tried.
    for (bool taken = true; taken; ++index) {
        taken = std::any_of(_fingers.begin(), _fingers.end(),
                            [index](const auto& f) { return f.second == index; });
        if (!taken)
            break;
    }
    _fingers[finger_id] = index;
    return index;
}

void SdlApp::_release_finger(int64_t finger_id) {
    _fingers.erase(finger_id);
}

// Turns one SDL event into at most one engine event; an empty result means it was ignored or fully
// handled here. Besides translating, it requests the quit and updates the finger and pad maps, so
// each event must pass through exactly once and in order.
std::vector<InputEvent> SdlApp::translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        // This only sets a flag: the current frame is still drawn and shown before run() returns.
        request_quit(0);
        return {};
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The keycode follows the keyboard layout, so a letter is the one the layout gives, not a
        // physical position.
        InputEvent k = InputEvent::key_press(to_key(e.key.keysym.sym), e.type == SDL_KEYDOWN,
                                             to_modifiers(e.key.keysym.mod));
        // Repeats from a held key arrive as further presses, and echo tells them from the first.
        k.echo = e.key.repeat != 0;
        return {k};
    }
    case SDL_TEXTINPUT:
        return {InputEvent::text_typed(e.text.text)};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const auto b = to_mouse_button(e.button.button);
        if (!b)
            return {};
        InputEvent m = InputEvent::mouse_button_at({double(e.button.x), double(e.button.y)}, *b,
                                                   e.type == SDL_MOUSEBUTTONDOWN);
        // SDL can make mouse events out of touches, so one tap may arrive as both kinds; the flag
        // lets a receiver tell them apart.
        m.from_touch = e.button.which == SDL_TOUCH_MOUSEID;
        return {m};
    }
    case SDL_MOUSEMOTION: {
        InputEvent m = InputEvent::mouse_motion_to({double(e.motion.x), double(e.motion.y)},
                                                   {double(e.motion.xrel), double(e.motion.yrel)});
        m.from_touch = e.motion.which == SDL_TOUCH_MOUSEID;
        return {m};
    }
    case SDL_MOUSEWHEEL: {
        // With flipped scrolling SDL reports the opposite sign, so a y of 1 becomes -1 here.
        const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
        int x = 0, y = 0;
        // The position is taken from SDL's current mouse state, not from the wheel event.
        SDL_GetMouseState(&x, &y);
        InputEvent m =
            InputEvent::mouse_wheel({double(x), double(y)}, {e.wheel.x * flip, e.wheel.y * flip});
        m.from_touch = e.wheel.which == SDL_TOUCH_MOUSEID;
        return {m};
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        if (!_is_direct_touch(e.tfinger.touchId))
            return {};
        // SDL gives 0..1 of the window; the game works in window pixels.
        const Vec2 size = window_size();
        // In a 1280 by 720 window, a finger at (0.5, 0.25) lands at (640, 180).
        const Vec2 pos{e.tfinger.x * size.x, e.tfinger.y * size.y};
        const Vec2 rel{e.tfinger.dx * size.x, e.tfinger.dy * size.y};
        const int finger = _finger_index(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (finger < 0)
            return {};
        // Released only after the lookup, so the release event still carries the index its press
        // had.
        if (e.type == SDL_FINGERUP)
            _release_finger(e.tfinger.fingerId);
        const InputType type = e.type == SDL_FINGERDOWN ? InputType::TouchPress
                               : e.type == SDL_FINGERUP ? InputType::TouchRelease
                                                        : InputType::TouchDrag;
        return {InputEvent::touch(type, finger, pos, rel)};
    }
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which); // a device index here
        if (!pad) {
            log::warning(std::string("game controller: ") + SDL_GetError());
            return {};
        }
        // Device indices shift as pads come and go, whereas the instance id lasts for the whole
        // connection and is what later button, axis and removal events carry.
        const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (_pads.count(id)) {
            // Opening a pad again only raises SDL's reference count, so this close drops the extra
            // reference and leaves the stored pad open.
            SDL_GameControllerClose(pad); // already open: SDL reports start-up pads twice at times
            return {};
        }
        _pads[id] = pad;
        log::info(std::string("game controller connected: ") +
                  (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed"));
        return {InputEvent::pad_connection(id, true)};
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        const int id = e.cdevice.which; // an instance id here
        auto it = _pads.find(id);
        // A pad that was never opened, or is already gone, sends no disconnection to the tree.
        if (it == _pads.end())
            return {};
        SDL_GameControllerClose(it->second);
        _pads.erase(it);
        return {InputEvent::pad_connection(id, false)};
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const auto b = to_pad_button(e.cbutton.button);
        // Input counts only from pads in the map, so the tree sees a pad's buttons after its
        // connection event and none after its removal.
        if (!b || !_pads.count(e.cbutton.which))
            return {};
        return {
            InputEvent::pad_button_event(e.cbutton.which, *b, e.type == SDL_CONTROLLERBUTTONDOWN)};
    }
    case SDL_CONTROLLERAXISMOTION: {
        const auto a = to_pad_axis(e.caxis.axis);
        if (!a || !_pads.count(e.caxis.which))
            return {};
        // No dead zone is applied, so a resting stick may still report small values.
        return {InputEvent::pad_axis_event(e.caxis.which, *a, normalised_axis(e.caxis.value))};
    }
    default:
        return {};
    }
}

// Reads the renderer's pixels into a surface of its output size and writes that as PNG. The
// surface and the read use the same pixel format, so no conversion is needed in between.
bool SdlApp::_save_screenshot(const std::string& path) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot)
        return false;
    bool ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                   shot->pitch) == 0;
    // A failed read skips writing the file, and the surface is freed on either path.
    ok = ok && IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok)
        log::error("screenshot \"" + path + "\" failed: " + SDL_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

void SdlApp::_deliver_input(SceneTree& tree) {
    SDL_Event event;
    // Drains the whole queue, dispatching each event before the next is translated, so handlers
    // see input in arrival order.
    while (SDL_PollEvent(&event)) {
        for (InputEvent& e : translate(event))
            tree.dispatch_input(e);
    }
}

void SdlApp::_draw(SceneTree& tree) {
    // The background colour is passed on every frame, so a change shows from the next drawn frame.
    _canvas->begin_frame(background);
    tree.draw(*_canvas);
    _canvas->end_frame();
}

bool SdlApp::_present(const std::string& screenshot_path) {
    // The pixels must be read before presenting, because the back buffer's content is undefined
    // afterwards. A failed save still shows the frame, and the false result makes run() turn an
    // exit code of 0 into 1.
    const bool saved = screenshot_path.empty() || _save_screenshot(screenshot_path);
    SDL_RenderPresent(_renderer);
    return saved;
}

} // namespace kw
