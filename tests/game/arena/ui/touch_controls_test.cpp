/*
 * Drives the on-screen joystick and kick button with touch and mouse events and checks direction,
 * signals, layout and stored settings. The controls report a zero radius until a frame has
 * measured them, so most tests go through start(), which adds them, runs that frame and then sets
 * the mode. Events carry screen positions while the offsets of base and kick button are relative
 * to their areas, so the helpers convert between the two. Signals are counted in fixture fields.
 * In edit mode the same presses move and store the elements instead of steering and kicking.
 */
#include "game/arena/ui/touch_controls.h"

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/game/offline_app_state.h"

#include <cmath>
#include <fstream>
#include <numbers>

namespace kw::test {
namespace {

// An 800x600 window: the joystick area covers x 0..400 and the button area x 400..800, both
// y 180..572 (392 high, above the info line). With the default places the base (200x200)
// stands at (80, 192) of its area (196 clamped to the area), centred on screen (180, 472),
// and the kick button (150x150) at (160, 196) of its area, on screen 560..710 x 376..526.
constexpr double AREA_TOP = 180;
constexpr Vec2 BASE_CENTER{180, 472};
// Inside the button's square but not at its centre (635, 451), so no check depends on a centred
// hit.
constexpr Vec2 ON_KICK{630, 460};
// In the joystick area but above the resting base, whose top edge is at y 372.
constexpr Vec2 IN_JOY_AREA{100, 300};
constexpr Vec2 OUTSIDE_AREAS{400, 60};

// GoogleTest builds a new fixture for each TEST_F, so the counters start at zero and the controls
// at null in every test.
class TouchControlsTest : public UiFixture {
  protected:
    // Adds controls with a 200 px base, an 80 px knob and a 150 px kick button, the sizes from
    // which the expected numbers in these tests follow. No frame runs here, so the sizes are still
    // unmeasured on return.
    TouchControls* add_controls(bool force = true) {
        TouchControlImages images{std::make_shared<FakeTexture>(200, 200),
                                  std::make_shared<FakeTexture>(80, 80),
                                  std::make_shared<FakeTexture>(150, 150)};
        controls = add<TouchControls>(state.app, std::move(images), force);
        // The bag holds the connections for the life of the fixture, so the counters go on adding
        // up when a test builds several controls.
        connections += controls->kick_started.connect([this] { ++kicks_started; });
        connections += controls->kick_ended.connect([this] { ++kicks_ended; });
        connections += controls->edit_mode_exited.connect([this] { ++edit_exits; });
        return controls;
    }
    // Added, then the frame that measures it.
    TouchControls* start(int mode = 0) {
        add_controls();
        frame();
        controls->set_joystick_mode(mode);
        return controls;
    }
    // Replaces the whole settings file, because ofstream truncates it on opening; nothing from an
    // earlier case remains. The stream is a temporary, so the text is flushed and the file closed
    // by the end of the statement. Call it before start() for the values to be picked up.
    void write_settings(const std::string& toml) {
        std::filesystem::create_directories(state.app.SETTINGS_PATH.parent_path());
        std::ofstream(state.app.SETTINGS_PATH) << "[player]\n" << toml << "\n";
    }

    InputEvent touch(InputType type, int finger, Vec2 p) {
        return send(InputEvent::touch(type, finger, p));
    }
    InputEvent down(int finger, Vec2 p) { return touch(InputType::TouchPress, finger, p); }
    InputEvent drag(int finger, Vec2 p) { return touch(InputType::TouchDrag, finger, p); }
    InputEvent up(int finger, Vec2 p) { return touch(InputType::TouchRelease, finger, p); }
    // Marks a mouse event as one the platform derived from a touch, which the controls have to
    // ignore.
    InputEvent synthetic(InputEvent e) {
        e.from_touch = true;
        return send(e);
    }
    // Where an element's centre is on screen as of its last move (the layout may lag behind).
    static Vec2 screen_center(const Control& c) {
        const Vec2 area = c.parent_control()->rect().position();
        return area +
               Vec2{c.offset_left() + c.offset_right(), c.offset_top() + c.offset_bottom()} * 0.5;
    }
    Vec2 base_center() const { return screen_center(controls->base()); }
    Vec2 knob_center() const { return screen_center(controls->knob()); }
    // Relative to the joystick area, not to the screen, so it compares directly with fractions of
    // 400x392.
    Vec2 base_top_left() const {
        return {controls->base().offset_left(), controls->base().offset_top()};
    }
    // The fallback (-1, -1) can't be a place inside an area, so getting it back means the key was
    // not stored. A value of another type would make std::get throw.
    Vec2 stored(std::string_view key) const {
        return std::get<Vec2>(state.app.load_setting(key, Vec2{-1, -1}));
    }
    // Dereferences the lookup at once, so the name must belong to an existing button.
    Button& button(const char* name) const { return *controls->find_child_as<Button>(name); }

    OfflineAppState state{"touch"};
    // Points at the controls added last; add_controls() overwrites it.
    TouchControls* controls = nullptr;
    ConnectionBag connections;
    int kicks_started = 0, kicks_ended = 0, edit_exits = 0;
};

// Compares by component with a small tolerance, since fractions and trigonometry leave rounding
// errors that an exact comparison would trip over.
void expect_near(Vec2 got, Vec2 want, double eps = 1e-6) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

TEST_F(TouchControlsTest, AvailableOnDirectTouchScreensOrWhenForcedAndHiddenOtherwise) {
    struct Case {
        bool touchscreen, forced, available;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true},
                         Case{false, true, true}, Case{true, true, true}}) {
        // Set before the controls are created, so that they find this case's platform when they
        // are added.
        platform.platform_facts.has_touchscreen = c.touchscreen;
        TouchControls* tc = add_controls(c.forced);
        EXPECT_EQ(tc->is_available(), c.available) << c.touchscreen << c.forced;
        EXPECT_EQ(tc->is_visible(), c.available);
        // Hidden, it still answers.
        EXPECT_EQ(tc->get_direction(), Vec2{});
        EXPECT_FALSE(tc->is_kick_pressed());
        // Takes this case's controls out of the scene before the next ones go in.
        scene->remove_child(tc);
    }
}

// The radius comes out as a quarter of the base's width: 200 gives 50, and 300 gives 75 after
// scaling.
TEST_F(TouchControlsTest, SizesAreMeasuredOneFrameAfterStartAndScaleTheRadius) {
    add_controls();
    EXPECT_FALSE(controls->sizes_measured());
    EXPECT_EQ(controls->joystick_radius(), 0.0);
    // A touch before the measuring gives no direction.
    down(0, IN_JOY_AREA);
    // 60 px is far beyond the 8 px dead zone, so a zero direction here can only come from the
    // missing measurement.
    drag(0, IN_JOY_AREA + Vec2{60, 0});
    EXPECT_EQ(controls->get_direction(), Vec2{});
    up(0, IN_JOY_AREA);

    frame();
    ASSERT_TRUE(controls->sizes_measured());
    EXPECT_EQ(controls->joystick_radius(), 50.0);
    controls->enter_edit_mode();
    // One press here and four in the loop add 0.1 each, taking the size from 1.0 to 1.5.
    button("JoyPlusButton").press();
    for (int i = 0; i < 4; ++i)
        button("JoyPlusButton").press();
    EXPECT_DOUBLE_EQ(controls->joy_size(), 1.5);
    EXPECT_DOUBLE_EQ(controls->base().offset_right() - controls->base().offset_left(), 300.0);
    EXPECT_DOUBLE_EQ(controls->joystick_radius(), 75.0);
    EXPECT_EQ(controls->find_child_as<Label>("JoySizeValue")->text(), "1.5");
}

// A stored place is a fraction of the area, limited so that the element at scale 1 still fits; a
// size is rounded to tenths and kept within 0.5..2.5. An array of the wrong length or a value of
// the wrong type gives the default place.
TEST_F(TouchControlsTest, StoredPlacesAndSizesLoadWithFallbacksAndClamps) {
    struct Case {
        std::string toml;
        Vec2 base_top_left; // in the joystick area (400x392)
        double joy_size;
    };
    // [0.5, 0.25] becomes (0.5 * 400, 0.25 * 392) = (200, 98). [5.0, -1.0] is held at x 400 - 200
    // = 200 and y 0. The rows about sizes put the base at the origin, so its expected corner is
    // the same for every scale.
    const std::vector<Case> cases = {
        {"", {80, 192}, 1.0},
        {"touch_joy_pos = [0.5, 0.25]", {200, 98}, 1.0},
        {"touch_joy_pos = [0.1, 0.2, 0.3]", {80, 192}, 1.0},
        {"touch_joy_pos = [0.1]", {80, 192}, 1.0},
        {"touch_joy_pos = \"left\"", {80, 192}, 1.0},
        {"touch_joy_pos = [5.0, -1.0]", {200, 0}, 1.0}, // clamped into the area
        {"touch_joy_pos = [0.0, 0.0]\ntouch_joy_size = 9.0", {0, 0}, 2.5},
        {"touch_joy_pos = [0.0, 0.0]\ntouch_joy_size = 0.1", {0, 0}, 0.5},
        {"touch_joy_pos = [0.0, 0.0]\ntouch_joy_size = 1.26", {0, 0}, 1.3},
        {"touch_joy_pos = [0.0, 0.0]\ntouch_joy_size = 2", {0, 0}, 2.0}, // an integer
    };
    for (const Case& c : cases) {
        write_settings(c.toml);
        start();
        expect_near(base_top_left(), c.base_top_left);
        EXPECT_NEAR(controls->joy_size(), c.joy_size, 1e-9) << c.toml;
        scene->remove_child(controls);
    }
    // The place is worked out first: 400 - 150 = 250 and 392 - 150 = 242. Doubling the size
    // afterwards leaves that corner alone and lets the right edge reach 550, past the area's 400.
    write_settings("touch_kick_pos = [1.0, 1.0]\ntouch_kick_size = 2.0");
    start();
    const Control& kick = controls->kick_button();
    // Placed at the far corner with its scale-1 size, then enlarged from that corner.
    EXPECT_EQ(kick.offset_left(), 250.0);
    EXPECT_EQ(kick.offset_top(), 242.0);
    EXPECT_EQ(kick.offset_right() - kick.offset_left(), 300.0);
}

// The fraction that survives is that of the clamped place, 192/392, and not the default 0.5. At a
// height of 602 this gives about 294.9, where 0.5 would give 301.
TEST_F(TouchControlsTest, AResizedWindowKeepsThePlacesAsFractionsOfTheAreas) {
    start(int(JoystickMode::FIXED));
    platform.window = {1600, 900}; // areas 800x602
    // Two frames pass before the checks, as the layout may lag behind a change of the window.
    frame();
    frame();
    const double y = 192.0 / 392 * 602;
    expect_near(base_top_left(), {160, y});
    // Half the base (100) leads from its corner to the centre, and 270 is the area's top in a
    // window 900 high.
    expect_near(knob_center(), {260, y + 100 + 270});
    EXPECT_EQ(controls->kick_button().offset_left(), 320.0);
    // The 200 px base just fills the width and is taller than the 182 px height, so no room is
    // left to move and the top left corner wins.
    platform.window = {400, 300}; // areas 200x182: clamped in
    frame();
    frame();
    expect_near(base_top_left(), {0, 0});
}

TEST_F(TouchControlsTest, FixedJoystickTakesAnyTouchInItsAreaAndStopsTheKnobAtTheRadius) {
    start(int(JoystickMode::FIXED));
    EXPECT_TRUE(controls->base().is_visible());
    EXPECT_EQ(controls->base().opacity(), TouchControls::RESTING_OPACITY_FIXED);

    down(0, IN_JOY_AREA); // far from the base
    EXPECT_TRUE(controls->is_joystick_held());
    EXPECT_EQ(base_center(), BASE_CENTER); // the base stays
    EXPECT_EQ(controls->base().opacity(), 1.0);
    EXPECT_EQ(controls->get_direction(), Vec2{}); // the press alone steers nothing
    // The finger ends at (180, 172), above the area's top of 180, and still steers: once the press
    // is taken, the finger is followed beyond the area. The knob stops 50 px from the centre
    // although the finger is 300 px away.
    drag(0, BASE_CENTER + Vec2{0, -300});
    expect_near(controls->get_direction(), {0, -1});
    expect_near(knob_center(), BASE_CENTER + Vec2{0, -50});
    up(0, BASE_CENTER);
    EXPECT_FALSE(controls->is_joystick_held());
    EXPECT_EQ(controls->get_direction(), Vec2{});
    expect_near(knob_center(), BASE_CENTER);
    EXPECT_EQ(controls->base().opacity(), TouchControls::RESTING_OPACITY_FIXED);

    // Nothing outside the areas reaches the controls: other controls get those presses.
    EXPECT_FALSE(down(1, OUTSIDE_AREAS).handled);
    EXPECT_FALSE(controls->is_joystick_held());
}

// Up to and including 8 px there is no direction; beyond that it has full length at once, whatever
// the distance. The angle goes to the nearest multiple of 11.25 degrees, so the change falls at
// 5.625: 5.6 still gives 0 and 5.7 gives 11.25.
TEST_F(TouchControlsTest, DeadZoneAndSnappingToThirtyTwoDirections) {
    // Floating puts the centre under the press, so the drag's offset from the press is exactly the
    // vector being tested.
    start(int(JoystickMode::FLOATING));
    const double deg = std::numbers::pi / 180.0;
    const double step = 2 * std::numbers::pi / 32;
    struct Case {
        double length, angle;
        Vec2 want;
    };
    const std::vector<Case> cases = {
        {8.0, 0.0, {}},
        {8.0, 90 * deg, {}},
        {8.01, 0.0, {1, 0}},
        {30, 5.6 * deg, {1, 0}},
        {30, -5.6 * deg, {1, 0}},
        {30, 5.7 * deg, Vec2::from_angle(step)},
        {30, -5.7 * deg, Vec2::from_angle(-step)},
        {30, 180 * deg, {-1, 0}},
        {200, 45 * deg, Vec2::from_angle(4 * step)},
    };
    const Vec2 center{200, 400};
    for (const Case& c : cases) {
        down(0, center);
        EXPECT_EQ(controls->get_direction(), Vec2{});
        drag(0, center + Vec2::from_angle(c.angle) * c.length);
        expect_near(controls->get_direction(), c.want);
        // Lifting ends the hold, so the next case begins with a new press and a zero direction.
        up(0, center);
        EXPECT_EQ(controls->get_direction(), Vec2{});
    }
}

// With radius 40, a drag of 100 px leaves an excess of 60. Following moves the centre by those 60
// so that the knob stays under the finger; floating keeps the centre and stops the knob at 40.
TEST_F(TouchControlsTest, FollowingDragsTheCentreByTheExcessAndFloatingKeepsIt) {
    write_settings("touch_joy_size = 0.8"); // a base 160 wide: radius 40
    start(int(JoystickMode::FOLLOWING));
    ASSERT_DOUBLE_EQ(controls->joystick_radius(), 40.0);
    EXPECT_FALSE(controls->base().is_visible()); // hidden at rest
    const Vec2 press{150, 400};
    down(0, press);
    EXPECT_TRUE(controls->base().is_visible());
    expect_near(base_center(), press);
    drag(0, press + Vec2{100, 0});
    // joystick_center() is relative to the area, hence the subtracted top: the screen point (210,
    // 400) is (210, 220) there. The area begins at x 0, so x needs no change.
    expect_near(controls->joystick_center(), press + Vec2{60, -AREA_TOP});
    expect_near(base_center(), press + Vec2{60, 0});
    expect_near(knob_center(), press + Vec2{100, 0});
    expect_near(controls->get_direction(), {1, 0});
    up(0, press);
    EXPECT_FALSE(controls->base().is_visible());

    controls->set_joystick_mode(int(JoystickMode::FLOATING));
    down(0, press);
    drag(0, press + Vec2{100, 0});
    expect_near(base_center(), press);
    expect_near(knob_center(), press + Vec2{40, 0});
    expect_near(controls->get_direction(), {1, 0});

    // Switching the mode while held lets go of it.
    controls->set_joystick_mode(int(JoystickMode::FIXED));
    EXPECT_FALSE(controls->is_joystick_held());
    EXPECT_EQ(controls->get_direction(), Vec2{});
    // The finger is still down, but its hold ended with the change of mode; it would need a new
    // press to steer.
    drag(0, press + Vec2{0, 100}); // that finger no longer steers
    EXPECT_EQ(controls->get_direction(), Vec2{});
    // A mode out of range is clamped.
    controls->set_joystick_mode(7);
    EXPECT_EQ(controls->joystick_mode(), JoystickMode::FOLLOWING);
    controls->set_joystick_mode(-1);
    EXPECT_EQ(controls->joystick_mode(), JoystickMode::FLOATING);
}

// Joystick and kick button each remember the finger that holds them, so only that finger's lift
// releases them.
TEST_F(TouchControlsTest, OneFingerSteersWhileAnotherKicks) {
    start(int(JoystickMode::FLOATING));
    down(0, {150, 400});
    down(1, ON_KICK);
    EXPECT_EQ(kicks_started, 1);
    EXPECT_TRUE(controls->is_kick_pressed());
    EXPECT_EQ(controls->kick_button().tint(), TouchControls::KICK_HELD_TINT);
    drag(0, {250, 400});
    expect_near(controls->get_direction(), {1, 0});
    // This point lies above both areas, too, so the hold depends on the finger and not on its
    // position.
    drag(1, {100, 100}); // off the button: still held
    EXPECT_TRUE(controls->is_kick_pressed());

    up(0, {250, 400});
    EXPECT_EQ(controls->get_direction(), Vec2{});
    EXPECT_TRUE(controls->is_kick_pressed());
    EXPECT_EQ(kicks_ended, 0);

    // A second finger on the button takes it over; the first one's lift then releases nothing.
    down(2, ON_KICK);
    EXPECT_EQ(kicks_started, 2);
    up(1, {100, 100});
    EXPECT_TRUE(controls->is_kick_pressed());
    up(2, ON_KICK);
    EXPECT_FALSE(controls->is_kick_pressed());
    EXPECT_EQ(kicks_ended, 1);
    EXPECT_EQ(controls->kick_button().tint(), Color::white());

    // A new finger in the joystick area takes over a held joystick, centred on itself.
    down(0, {150, 400});
    // The base is not clamped when a press places it: centred on y 500 it reaches down to 600,
    // past the area's bottom at 572.
    down(3, {300, 500});
    expect_near(base_center(), {300, 500});
    up(0, {150, 400});
    EXPECT_TRUE(controls->is_joystick_held());
    up(3, {300, 500});
    EXPECT_FALSE(controls->is_joystick_held());
}

TEST_F(TouchControlsTest, MouseActsAsOneTouchAndMouseEventsMadeFromTouchesAreIgnored) {
    start(int(JoystickMode::FLOATING));
    // The platform's mouse twin of a finger on the joystick, then of a second finger's lift.
    down(0, {150, 400});
    synthetic(InputEvent::mouse_button_at({150, 400}, MouseButton::Left, true));
    drag(0, {250, 400});
    // Taken as a real move, this would turn the stick upwards; the direction staying (1, 0) shows
    // that it was dropped.
    synthetic(InputEvent::mouse_motion_to({150, 100}));
    expect_near(controls->get_direction(), {1, 0});
    down(1, ON_KICK);
    up(1, ON_KICK);
    // A left release is what ends a mouse touch, so acting on this one could let go of the
    // joystick that finger 0 still holds.
    synthetic(InputEvent::mouse_button_at(ON_KICK, MouseButton::Left, false));
    EXPECT_TRUE(controls->is_joystick_held());
    expect_near(controls->get_direction(), {1, 0});
    EXPECT_EQ(kicks_started, 1);
    EXPECT_EQ(kicks_ended, 1);
    up(0, {250, 400});

    // A real mouse: press, move and release as one touch; only the left button counts.
    press({150, 400});
    move_to({150, 300});
    expect_near(controls->get_direction(), {0, -1});
    send(InputEvent::mouse_button_at({150, 300}, MouseButton::Right, false));
    EXPECT_TRUE(controls->is_joystick_held());
    release({150, 300});
    EXPECT_FALSE(controls->is_joystick_held());
    press(ON_KICK);
    EXPECT_TRUE(controls->is_kick_pressed());
    release(ON_KICK);
    EXPECT_FALSE(controls->is_kick_pressed());
    // One kick came from the finger and one from the mouse, and the derived events added none.
    EXPECT_EQ(kicks_started, 2);
    EXPECT_EQ(kicks_ended, 2);
}

TEST_F(TouchControlsTest, EditModeTakesTheKickAwayAndRaisesTheControls) {
    auto* beside = add<Control>("Beside"); // a later sibling: drawn above outside edit mode
    start(int(JoystickMode::FLOATING));
    // The controls were added after Beside, so they are moved to the front of the list to give the
    // raising something to change.
    scene->move_child(controls, 0);
    down(1, ON_KICK);
    down(0, {150, 400});
    drag(0, {250, 400});

    // Both fingers are still down here, so entering has to end the kick and the steering itself;
    // the later lift of finger 1 must not emit a second end.
    controls->enter_edit_mode();
    EXPECT_TRUE(controls->is_in_edit_mode());
    EXPECT_EQ(kicks_ended, 1);
    EXPECT_FALSE(controls->is_kick_pressed());
    EXPECT_EQ(controls->get_direction(), Vec2{});
    EXPECT_TRUE(controls->edit_overlay().is_visible());
    EXPECT_TRUE(controls->base().is_visible()); // shown where the last touch left it
    EXPECT_EQ(controls->base().opacity(), 1.0);
    EXPECT_EQ(scene->children().back().get(), controls);
    // Presses now drag; they neither kick nor steer.
    up(1, ON_KICK);
    down(2, ON_KICK);
    EXPECT_FALSE(controls->is_kick_pressed());
    EXPECT_EQ(kicks_started, 1);
    up(2, ON_KICK);
    controls->enter_edit_mode(); // already on: nothing
    EXPECT_EQ(kicks_ended, 1);

    controls->exit_edit_mode();
    // The second call finds the mode already off and emits nothing, so the count stays at one.
    controls->exit_edit_mode();
    EXPECT_EQ(edit_exits, 1);
    EXPECT_FALSE(controls->edit_overlay().is_visible());
    EXPECT_FALSE(controls->base().is_visible()); // FLOATING at rest
    // Leaving puts the controls back at their former index, 0.
    EXPECT_EQ(scene->children().front().get(), controls);
    EXPECT_NE(scene->find_child("Beside"), nullptr);
    (void)beside;
}

TEST_F(TouchControlsTest, DraggingClampsIntoTheAreaAndStoresOnceWhenTheDragEnds) {
    start();
    controls->enter_edit_mode();
    // Grab the base 10 px right and below its corner (screen (90, 400)) and pull it far off.
    press({90, 400});
    EXPECT_EQ(controls->drag_target(), TouchControls::DRAG_JOY);
    // The target is far beyond two edges, so x stops at 400 - 200 = 200 and y at 0. The knob goes
    // along to the base's new centre.
    move_to({2000, -500});
    EXPECT_EQ(base_top_left(), (Vec2{200, 0}));
    expect_near(knob_center(), {300, 100 + AREA_TOP});
    EXPECT_EQ(stored(TouchControls::KEY_JOY_POS), (Vec2{-1, -1})); // not during the drag
    release({2000, -500});
    expect_near(stored(TouchControls::KEY_JOY_POS), {0.5, 0.0});
    // The end of a drag stores both places, including that of the button that did not move:
    // 160/400 = 0.4 and 196/392 = 0.5.
    expect_near(stored(TouchControls::KEY_KICK_POS), {0.4, 0.5});

    // A finger drags the kick button; another finger meanwhile changes nothing.
    down(0, ON_KICK);
    EXPECT_EQ(controls->drag_target(), TouchControls::DRAG_KICK);
    down(1, {150, 400});
    drag(1, {10, 10});
    // The element moves by the finger's offset: 160 - 100 = 60 and 196 + 20 = 216, which is below
    // the limit of 392 - 150 = 242.
    drag(0, ON_KICK + Vec2{-100, 20});
    EXPECT_EQ(controls->kick_button().offset_left(), 60.0);
    EXPECT_EQ(controls->kick_button().offset_top(), 216.0);
    up(1, {10, 10});
    EXPECT_EQ(controls->drag_target(), TouchControls::DRAG_KICK);
    // The lift happens where the drag began, yet the place stored is that of the last drag event:
    // a release moves nothing.
    up(0, ON_KICK);
    expect_near(stored(TouchControls::KEY_KICK_POS), {60.0 / 400, 216.0 / 392});

    // A press beside both starts nothing.
    down(0, {20, 200});
    EXPECT_EQ(controls->drag_target(), TouchControls::DRAG_NONE);
    up(0, {20, 200});
}

// A size button changes the size without clamping the place again; the next drag does that with
// the new size.
TEST_F(TouchControlsTest, EnlargingNearTheEdgeKeepsTheCornerUntilTheNextDrag) {
    start();
    controls->enter_edit_mode();
    press({90, 400});
    move_to({2000, 400});
    release({2000, 400});
    EXPECT_EQ(base_top_left(), (Vec2{200, 192}));
    for (int i = 0; i < 5; ++i)
        button("JoyPlusButton").press();
    EXPECT_EQ(base_top_left(), (Vec2{200, 192}));
    EXPECT_EQ(controls->base().offset_right(), 500.0); // past the area's 400
    // A size is stored on the button press, without waiting for a drag to end.
    EXPECT_DOUBLE_EQ(std::get<double>(state.app.load_setting(TouchControls::KEY_JOY_SIZE, 0.0)),
                     1.5);
    // Two pixels are enough: for a base 300 px wide the limits are 400 - 300 = 100 and 392 - 300 =
    // 92, and both apply although the finger moved only sideways.
    press({210, 400});
    move_to({212, 400});
    EXPECT_EQ(base_top_left(), (Vec2{100, 92})); // both axes clamped again
    release({212, 400});
}

TEST_F(TouchControlsTest, SizeButtonsStopAtTheirBoundsAndResetRestoresTheDefaults) {
    start();
    controls->enter_edit_mode();
    // Five presses go from 1.0 to 0.5 and fifteen from 1.0 to 2.5, so thirty go well past either
    // bound.
    for (int i = 0; i < 30; ++i)
        button("KickMinusButton").press();
    EXPECT_DOUBLE_EQ(controls->kick_size(), 0.5);
    EXPECT_TRUE(button("KickMinusButton").is_disabled());
    EXPECT_FALSE(button("KickPlusButton").is_disabled());
    EXPECT_EQ(controls->find_child_as<Label>("KickSizeValue")->text(), "0.5");
    for (int i = 0; i < 30; ++i)
        button("JoyPlusButton").press();
    EXPECT_DOUBLE_EQ(controls->joy_size(), 2.5);
    EXPECT_TRUE(button("JoyPlusButton").is_disabled());
    EXPECT_EQ(controls->find_child_as<Label>("JoySizeValue")->text(), "2.5");

    // Moves the base away from its default place, so that the reset has a place to restore as well
    // as the sizes.
    press({90, 400});
    move_to({0, 0});
    release({0, 0});
    button("ResetButton").press();
    EXPECT_EQ(base_top_left(), (Vec2{80, 192}));
    EXPECT_DOUBLE_EQ(controls->joy_size(), 1.0);
    EXPECT_DOUBLE_EQ(controls->kick_size(), 1.0);
    EXPECT_EQ(controls->kick_button().offset_right() - controls->kick_button().offset_left(),
              150.0);
    EXPECT_FALSE(button("KickMinusButton").is_disabled());
    // Reset stores its results too. For y that is the clamped 192/392, not the default 0.5 it was
    // derived from.
    expect_near(stored(TouchControls::KEY_JOY_POS), {0.2, 192.0 / 392}); // as placed, clamped
    EXPECT_DOUBLE_EQ(std::get<double>(state.app.load_setting(TouchControls::KEY_KICK_SIZE, 0.0)),
                     1.0);

    button("DoneButton").press();
    EXPECT_FALSE(controls->is_in_edit_mode());
    EXPECT_EQ(edit_exits, 1);
}

} // namespace
} // namespace kw::test
