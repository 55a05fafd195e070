/*
 * Puts the real in-match windows on a recording canvas and checks their geometry and text at
 * several screen sizes. build_all() makes the windows, show_only() leaves one visible, and the
 * main test resizes the platform window, runs two frames and reads rectangles and drawn texts back
 * in screen pixels. Text sizes from the first screen are kept and compared with those on later
 * ones. A second test gives a bare frame content larger than its design size.
 */
#include "game/arena/ui/window_frame.h"

#include "engine/ui/texture_button.h"
#include "game/arena/match/match.h"
#include "game/arena/match/team_catalogue.h"
#include "game/arena/ui/chat_window.h"
#include "game/arena/ui/menu_window.h"
#include "game/arena/ui/preferences_window.h"
#include "game/arena/ui/setup_window.h"
#include "game/arena/ui/team_window.h"
#include "game/arena/ui/ui_icons.h"
#include "game/global/input_bindings.h"
#include "tests/engine/ui/ui_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace kw::test {
namespace {

// Every in-match window on its frame, shown alone in windows of the sizes the game meets.
class WindowFrameTest : public UiFixture {
  protected:
    // The identity is that of the host of the match, set before build_all() passes it to the team
    // window.
    WindowFrameTest() {
        add_game_actions(tree.input_map());
        identity.my_id = "me";
        identity.is_host = true;
    }

    struct Built {
        WindowFrame* window;
        const char* title;
    };
    // Adds the five windows to one scene and pairs each with the title it must draw. The pointers
    // are for use while that scene lives.
    std::vector<Built> build_all() {
        auto* team = add<TeamWindow>(UiIcons{}, teams, identity);
        team->configure(HOME_TEAM_ID, AWAY_TEAM_ID);
        team->set_match_state(false, false); // a running match: the close button shows
        auto* chat = add<ChatWindow>();
        chat->add_player_message("Ada", "Hello", Color::white());
        // The preferences window gets a loader that returns the fallback it is given and a saver
        // that does nothing, so it shows its defaults and touches no settings file.
        return {
            {team, "TEAMS"},
            {chat, "Chat"},
            {add<MenuWindow>(UiIcons{}), "MENU"},
            {add<SetupWindow>(), "MATCH SETUP"},
            {add<PreferencesWindow>(
                 [](std::string_view, const SettingValue& fallback) { return fallback; },
                 [](std::span<const SettingEntry>) {}),
             "PREFERENCES"},
        };
    }
    // Hiding the others matters because the test takes every recorded text as belonging to the
    // window shown.
    void show_only(WindowFrame* shown, const std::vector<Built>& all) {
        for (const Built& b : all)
            b.window->set_visible(b.window == shown);
    }

    TeamCatalogue teams;
    LocalIdentity identity;
};

// Half a pixel of slack on each side absorbs rounding from the scaling.
bool inside(Rect outer, Vec2 p) {
    return outer.grown(0.5).contains(p);
}
// Two opposite corners are enough, since the rectangles are parallel to the axes.
bool inside(Rect outer, Rect inner) {
    return inside(outer, inner.position()) && inside(outer, {inner.right(), inner.bottom()});
}

TEST_F(WindowFrameTest, EveryWindowFitsTheScreenCentredWithItsTextLegibleAndScaled) {
    const struct Screen {
        Vec2 size;
        double title_min, title_max; // the title's size on screen, in pixels
        double times_first;          // every text's size against the first screen's; 0: any
    } screens[] = {
        {{1280, 720}, 26.0, 27.5, 1.0},
        {{2560, 1440}, 52.0, 55.0, 2.0}, // twice the window: twice the size
        {{854, 480}, 20.0, 27.5, 0.0},   // a small screen: the window shrinks no more than it must
        {{1280, 720}, 26.0, 27.5, 1.0},  // and back
    };
    const std::vector<Built> all = build_all();
    for (const Built& b : all) {
        show_only(b.window, all);
        // Kept per window and filled on the first screen. If a text is drawn twice, emplace keeps
        // the first size; a text that appears only on a later screen makes at() throw.
        std::map<std::string, double> first_sizes;
        for (const Screen& screen : screens) {
            SCOPED_TRACE(b.window->name() + " at " + std::to_string(int(screen.size.x)) + "x" +
                         std::to_string(int(screen.size.y)));
            platform.window = screen.size;
            frame();
            frame();

            const Rect r = b.window->screen_rect();
            // The window may fill only a set share of the screen, again with half a pixel of
            // slack.
            EXPECT_LE(r.w, UI_FILL_WIDTH * screen.size.x + 0.5);
            EXPECT_LE(r.h, UI_FILL_HEIGHT * screen.size.y + 0.5);
            EXPECT_NEAR(r.center().x, screen.size.x / 2, 1.0);
            EXPECT_NEAR(r.center().y, screen.size.y / 2, 1.0);
            // The glass fills the rectangle the window host takes for the window's own.
            const Rect glass = b.window->panel().screen_rect();
            EXPECT_NEAR(glass.w, r.w, 0.5);
            EXPECT_NEAR(glass.h, r.h, 0.5);

            const Rect close = b.window->close_button().screen_rect();
            EXPECT_EQ(b.window->close_button().name(), "CloseButton");
            EXPECT_TRUE(inside(r, close));
            EXPECT_GT(close.x, r.center().x);

            bool title_drawn = false;
            for (const auto& text : canvas.of<recorded::DrawText>()) {
                // The recorded size is in the window's own units; the scale of its transform turns
                // it into pixels on screen.
                const double px = text.size * text.transform.scale;
                SCOPED_TRACE(text.text);
                EXPECT_GE(px, 10.0);
                // Tests where the text starts on its baseline; its far end is not covered.
                EXPECT_TRUE(inside(r, text.transform.apply(text.baseline_left)));
                // Compares addresses and not sizes, because the last screen has the same size as
                // the first and still has to be checked against it.
                if (&screen == &screens[0]) {
                    first_sizes.emplace(text.text, px);
                } else if (screen.times_first > 0.0) {
                    EXPECT_NEAR(px, screen.times_first * first_sizes.at(text.text), 0.01);
                }
                if (text.text == b.title) {
                    title_drawn = true;
                    // At 854x480 the title must have at least 20 px. Scaling 26 px by 480/720
                    // would give about 17, so this bound shows that the window shrinks less than
                    // the screen does.
                    EXPECT_GE(px, screen.title_min);
                    EXPECT_LE(px, screen.title_max);
                }
            }
            EXPECT_TRUE(title_drawn);
        }
    }
}

TEST_F(WindowFrameTest, RowsLargerThanTheDesignSizeWidenThePanelAndStillFit) {
    // The design size of 200x100 is far below the content's 600x460, so the panel has to grow in
    // both directions.
    auto* frame_window = add<WindowFrame>("Frame", "ROWS", Vec2{200, 100});
    frame_window->body().emplace_child<Control>("Wide")->set_custom_minimum_size({600, 460});
    platform.window = {1280, 720};
    frame();
    EXPECT_GT(frame_window->design_size().x, 600.0);
    EXPECT_GT(frame_window->design_size().y, 460.0);
    const Rect r = frame_window->screen_rect();
    // ui_scale() is the factor from design units to screen pixels, so the grown design width has
    // to account for the width on screen.
    EXPECT_NEAR(r.w, frame_window->design_size().x * frame_window->ui_scale(), 0.5);
    EXPECT_LE(r.h, UI_FILL_HEIGHT * 720 + 0.5); // shrunk below the usual zoom to fit

    EXPECT_TRUE(inside(r, frame_window->find_child_as<Control>("Wide")->screen_rect()));
}

} // namespace
} // namespace kw::test
