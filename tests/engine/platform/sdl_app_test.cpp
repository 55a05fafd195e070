/*
 * Feeds hand-made SDL events to the app's translate() and checks the engine events that come out,
 * then runs whole frames with a probe scene. A single app serves all the tests, because SDL's
 * state belongs to the process. What one test leaves behind, such as a finger still down, would
 * therefore be seen by the next. Only the pad and run tests go through SDL's real event queue; the
 * others call translate() directly.
 */
#include "engine/platform/sdl_app.h"

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/render/canvas.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

namespace kw {
namespace {

// One app for the file: SDL is process-wide. No display is needed: the offscreen driver.
class SdlAppTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Both variables must be set before the app is created, as SDL reads them when it starts.
        // The final 0 keeps a value already present in the environment, so a run can choose
        // another driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The fixture owns the app from here through a plain pointer, and TearDownTestSuite()
        // deletes it.
        _app = SdlApp::create("test").release();
        // No touch hardware here: touch device 0 plays a touch screen, TRACKPAD a trackpad.
        if (_app)
            _app->set_direct_touch_query([](int64_t id) { return id != TRACKPAD; });
    }
    static void TearDownTestSuite() { delete _app; }
    // If the app could not be created, a failed ASSERT in SetUp() keeps the test body from
    // running, so no test dereferences null.
    void SetUp() override { ASSERT_TRUE(_app) << "no SDL video driver"; }

    static SDL_Event key(SDL_Keycode k, bool down, Uint16 mod = 0, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        return e;
    }
    static constexpr SDL_TouchID TRACKPAD = 42;

    // SDL gives touch positions as fractions of the window, so x and y run from 0 to 1 and not in
    // pixels.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y,
                            SDL_TouchID device = 0) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // EXPECT doesn't stop the test, so an empty list has to yield a default event here instead of
    // being indexed.
    static InputEvent only(const std::vector<InputEvent>& events) {
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? InputEvent{} : events[0];
    }

    static SdlApp* _app;
};
SdlApp* SdlAppTest::_app = nullptr;

TEST_F(SdlAppTest, KeysMapThroughTheTableWithModifiersAndRepeats) {
    struct Case {
        SDL_Keycode sdl;
        Key key;
    };
    // The keypad's Enter stays distinct from the main one. A key outside the table, such as Caps
    // Lock, still produces an event, with Key::Unknown.
    for (const Case c : {Case{SDLK_a, Key::A}, Case{SDLK_z, Key::Z}, Case{SDLK_0, Key::Num0},
                         Case{SDLK_9, Key::Num9}, Case{SDLK_F1, Key::F1}, Case{SDLK_F12, Key::F12},
                         Case{SDLK_RETURN, Key::Enter}, Case{SDLK_KP_ENTER, Key::KeypadEnter},
                         Case{SDLK_SLASH, Key::Slash}, Case{SDLK_RALT, Key::RightAlt},
                         Case{SDLK_CAPSLOCK, Key::Unknown}}) {
        EXPECT_EQ(only(_app->translate(key(c.sdl, true))).key, c.key) << c.sdl;
    }
    // Left Shift and right Ctrl are held together: the engine's modifiers don't distinguish sides,
    // so they come out as plain MOD_SHIFT and MOD_CTRL.
    const InputEvent held =
        only(_app->translate(key(SDLK_t, true, KMOD_LSHIFT | KMOD_RCTRL, true)));
    EXPECT_TRUE(held.pressed);
    EXPECT_TRUE(held.echo);
    EXPECT_EQ(held.modifiers, unsigned(MOD_SHIFT | MOD_CTRL));
    EXPECT_FALSE(only(_app->translate(key(SDLK_t, false))).pressed);
}

// SDL's finger ids are arbitrary, while the engine's indices are small and reused. Finger 9001
// gets 0 and 77 gets 1; lifting 9001 frees 0, which finger 5 then takes while 77 keeps its 1.
TEST_F(SdlAppTest, TouchBecomesWindowPixelsWithStableFingerIndices) {
    const Vec2 size = _app->window_size();
    const InputEvent first = only(_app->translate(finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f)));
    EXPECT_EQ(first.type, InputType::TouchPress);
    EXPECT_EQ(first.finger, 0);
    EXPECT_NEAR(first.position.x, size.x * 0.5, 0.01);
    EXPECT_NEAR(first.position.y, size.y * 0.25, 0.01);
    EXPECT_EQ(only(_app->translate(finger(SDL_FINGERDOWN, 77, 0.1f, 0.1f))).finger, 1);
    EXPECT_EQ(only(_app->translate(finger(SDL_FINGERMOTION, 9001, 0.6f, 0.25f))).type,
              InputType::TouchDrag);
    EXPECT_EQ(only(_app->translate(finger(SDL_FINGERUP, 9001, 0.6f, 0.25f))).type,
              InputType::TouchRelease);
    // The freed index is reused; a finger we never saw pressed is ignored.
    EXPECT_EQ(only(_app->translate(finger(SDL_FINGERDOWN, 5, 0.2f, 0.2f))).finger, 0);
    EXPECT_TRUE(_app->translate(finger(SDL_FINGERMOTION, 12345, 0.2f, 0.2f)).empty());
    // Lifts the fingers still down, since the app is shared and they would otherwise occupy
    // indices in later tests.
    _app->translate(finger(SDL_FINGERUP, 5, 0, 0));
    _app->translate(finger(SDL_FINGERUP, 77, 0, 0));
}

// The two sources are treated differently: trackpad fingers yield no event at all, while mouse
// events that SDL makes from touches come through with from_touch set, leaving it to the receiver
// to ignore them.
TEST_F(SdlAppTest, TrackpadTouchesAreDroppedAndMouseEventsMadeFromTouchesAreMarked) {
    EXPECT_TRUE(_app->translate(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f, TRACKPAD)).empty());
    EXPECT_TRUE(_app->translate(finger(SDL_FINGERUP, 3, 0.5f, 0.5f, TRACKPAD)).empty());

    struct Case {
        Uint32 type;
        Uint32 which;
        bool from_touch;
    };
    for (const Case c :
         {Case{SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, true},
          Case{SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, true},
          Case{SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, true},
          Case{SDL_MOUSEWHEEL, SDL_TOUCH_MOUSEID, true}, Case{SDL_MOUSEBUTTONDOWN, 0, false},
          Case{SDL_MOUSEMOTION, 0, false}, Case{SDL_MOUSEWHEEL, 0, false}}) {
        SDL_Event e{};
        e.type = c.type;
        // SDL_Event is a union, so the source id has to be written through the member that matches
        // the event type.
        if (c.type == SDL_MOUSEMOTION)
            e.motion.which = c.which;
        else if (c.type == SDL_MOUSEWHEEL)
            e.wheel.which = c.which;
        else {
            e.button.which = c.which;
            e.button.button = SDL_BUTTON_LEFT;
        }
        EXPECT_EQ(only(_app->translate(e)).from_touch, c.from_touch) << c.type << " " << c.which;
    }
}

TEST_F(SdlAppTest, VirtualPadHotPlugsAndItsAxesAreNormalised) {
    // Attaches a pad made of software, with six axes and fifteen buttons, so no hardware is
    // needed. The returned index is used only to detach it again.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    std::vector<InputEvent> got;
    SDL_Event e;
    // Lets SDL notice the new pad and queue its events, which are then polled and translated as in
    // a real loop.
    SDL_PumpEvents();
    while (SDL_PollEvent(&e)) {
        for (const InputEvent& ie : _app->translate(e))
            got.push_back(ie);
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, InputType::PadConnected);
    // Later events name the pad by this id, not by the index it was attached with.
    const int id = got[0].device;

    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = id;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    struct Case {
        Sint16 raw;
        double value;
    };
    // The raw range is lopsided. Dividing by 32767 makes the top exactly 1.0 and 16384 about
    // 0.50002, but -32768 would come out slightly below -1, so it is held at -1.0.
    for (const Case c :
         {Case{-32768, -1.0}, Case{32767, 1.0}, Case{0, 0.0}, Case{16384, 16384 / 32767.0}}) {
        axis.caxis.value = c.raw;
        const InputEvent a = only(_app->translate(axis));
        EXPECT_EQ(a.pad_axis, PadAxis::LeftY);
        EXPECT_DOUBLE_EQ(a.axis_value, c.value);
    }
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.which = id;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    const InputEvent b = only(_app->translate(button));
    EXPECT_EQ(b.pad_button, PadButton::DpadLeft);
    EXPECT_TRUE(b.pressed);

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    got.clear();
    SDL_PumpEvents();
    while (SDL_PollEvent(&e)) {
        for (const InputEvent& ie : _app->translate(e))
            got.push_back(ie);
    }
    // Detaching may queue other events first, so only the last one is checked.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().type, InputType::PadDisconnected);
    EXPECT_EQ(got.back().device, id);
    EXPECT_TRUE(_app->translate(button).empty()); // a pad that left says nothing more
}

// Counts what the loop hands it and quits from inside a frame when told to.
class ProbeScene : public Node {
  public:
    int updates = 0, draws = 0, keys = 0;
    // The update count starts at 1, so -1 means the scene does not ask to quit.
    int quit_at_update = -1;
    void update(double) override {
        if (++updates == quit_at_update)
            tree()->platform().request_quit(3);
    }
    void draw(Canvas& canvas) override {
        ++draws;
        canvas.fill_rect({0, 0, 50, 50}, Color::white());
    }
    // Adds 1 for a key press and 0 for a release or any other kind of event.
    void unhandled_input(InputEvent& e) override { keys += e.type == InputType::Key && e.pressed; }
};

TEST_F(SdlAppTest, RunDeliversEventsAndFramesAndStopsAtLimitsOrQuit) {
    SceneTree tree(*_app);
    auto probe = std::make_unique<ProbeScene>();
    // Stays usable after the scene is moved into the run, because the tree keeps the scene when
    // the run ends.
    ProbeScene* p = probe.get();
    int before = 0;
    Connection c = _app->before_frame.connect([&] { ++before; });
    SDL_Event k = key(SDLK_SPACE, true);
    // Waits in SDL's queue until the loop below picks it up, which is where the single key press
    // comes from.
    SDL_PushEvent(&k);
    RunOptions opts;
    opts.max_frames = 4;
    opts.timing = FrameTiming::AsFastAsPossible;
    EXPECT_EQ(_app->run(tree, std::move(probe), opts), 0);
    EXPECT_EQ(p->updates, 4);
    EXPECT_EQ(p->draws, 4);
    EXPECT_EQ(before, 4);
    EXPECT_EQ(p->keys, 1);

    p->quit_at_update = 6; // two frames into the next run
    opts.max_frames = 100;
    // A null scene continues with the one the tree already has, so its count goes on from 4 and
    // reaches 6 in the second frame. The run then ends with the code 3 passed to request_quit(),
    // long before its limit of 100 frames.
    EXPECT_EQ(_app->run(tree, nullptr, opts), 3);
    EXPECT_EQ(p->updates, 6);
}

TEST_F(SdlAppTest, FactsComeFromSdl) {
    const PlatformFacts f = _app->facts();
    EXPECT_EQ(f.os_name, SDL_GetPlatform());
    EXPECT_FALSE(f.is_mobile);
    EXPECT_FALSE(f.version.empty());
    EXPECT_EQ(_app->window_size(), Vec2(SdlApp::DEFAULT_WIDTH, SdlApp::DEFAULT_HEIGHT));
}

} // namespace
} // namespace kw
