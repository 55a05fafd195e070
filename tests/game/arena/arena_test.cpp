/*
 * Drives a whole arena as host or as client, mostly without a window, and checks what its players
 * and peers would notice. The tests feed it relay messages, payloads from peers, link signals,
 * chat commands or input events, and read the match, the outbox, the HUD or the log. Messages and
 * match calls take effect at once, while the simulation, the steering and the automatic start and
 * refilling of sides need `tree.frame`. The chat capture has to be in place before the arena is
 * built, as start-up commands already write to the log.
 */
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "engine/platform/sdl_app.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "game/arena/arena.h"
#include "game/arena/net/peer_messages.h"
#include "game/arena/ui/chat_window.h"
#include "game/arena/ui/hud.h"
#include "game/arena/ui/score_panel.h"
#include "game/arena/ui/touch_controls.h"
#include "game/global/app_state.h"
#include "tests/game/arena/arena_fixture.h"
#include "tests/game/offline_app_state.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// The room's settings are applied first and the commands after them in order, so a command wins
// over the room. The blank entry is passed over. A time limit of -3 is not taken, and 240 s stand
// instead.
TEST(ArenaStartUp, TakesTheRoomSettingsAddsTheHostAndRunsTheCommands) {
    ArenaOptions options;
    options.commands = {"/goal_limit 3", "  ", "/auto_assign true"};
    ArenaFixture f(true, {{"field_size", "large"}, {"time_limit", -3}, {"goal_limit", 7}}, options);
    EXPECT_EQ(f.match().settings.field_mode, "large");
    EXPECT_DOUBLE_EQ(f.match().field.width, find_field_mode("large")->width);
    EXPECT_DOUBLE_EQ(f.match().settings.time_limit, 240.0);
    EXPECT_EQ(f.match().settings.goal_limit, 3) << "7 from the room, then the command";
    EXPECT_TRUE(f.match().settings.auto_assign);
    EXPECT_FALSE(f.match().settings.self_assign);
    EXPECT_FALSE(f.match().teams.empty());
    // Has to hold before the lookup below, which uses the record found without a further check.
    ASSERT_EQ(f.match().players.size(), 1u);
    const PlayerRecord& own = *f.match().players.find("me");
    EXPECT_EQ(own.name, "Me");
    EXPECT_EQ(own.label, "ME");
    EXPECT_TRUE(f.tree.input_map().has_action("kick"));
}

// A client does not add itself: its list of players stays empty until the host's state brings
// everybody, its own record included.
TEST(ArenaStartUp, AClientSaysHelloAndWaitsForTheState) {
    ArenaFixture f(false);
    EXPECT_TRUE(f.match().players.empty());
    EXPECT_EQ(f.state.outbox_size(), 1u) << "the hello";
    f.data_from("hostpeer", {{"kind", "state"},
                             {"players",
                              {{{"id", "hostpeer"},
                                {"x", 1},
                                {"y", 2},
                                {"c", {1, 1, 1}},
                                {"team", ""},
                                {"name", "Hosty"}},
                               {{"id", "me"},
                                {"x", 3},
                                {"y", 4},
                                {"c", {1, 0, 0}},
                                {"team", std::string(HOME_TEAM_ID)},
                                {"name", "Me"}}}},
                             {"tick", 5}});
    EXPECT_EQ(f.match().players.size(), 2u);
    // Tick 6 is newer than the 5 before it, so the message cannot have been dropped as out of
    // date. If it were accepted, its empty list would remove both players.
    f.data_from("intruder", {{"kind", "state"}, {"players", Json::array()}, {"tick", 6}});
    EXPECT_EQ(f.match().players.size(), 2u) << "states only from the host";
}

TEST(ArenaMessages, HostTracksPeersJoiningAndLeaving) {
    ArenaFixture f(true);
    // Taken after start-up, so that only what the joins cause is counted.
    const size_t queued = f.state.outbox_size();
    f.relay({{"type", "peer-joined"}, {"peerId", "p1"}});
    f.relay({{"type", "peer-joined"}, {"peerId", "p1"}}); // known: nothing
    f.relay({{"type", "peer-joined"}});                   // no id: nothing
    ASSERT_TRUE(f.match().players.contains("p1"));
    EXPECT_EQ(f.state.outbox_size(), queued + 1) << "one state to p1";

    f.data_from("p1", {{"kind", "hello"}, {"name", "Pia"}, {"label", "PI"}});
    EXPECT_EQ(f.match().players.find("p1")->name, "Pia");

    f.relay({{"type", "peer-left"}, {"peerId", "nobody"}});
    f.relay({{"type", "rooms-list"}, {"rooms", Json::array()}});
    // A leave for an unknown id and a list of rooms change nothing: the host and p1 are still
    // there.
    EXPECT_EQ(f.match().players.size(), 2u);
    f.relay({{"type", "peer-left"}, {"peerId", "p1"}});
    EXPECT_FALSE(f.match().players.contains("p1"));
    // The team assignment is stored apart from the record and has to go with it.
    EXPECT_FALSE(f.match().player_team.count("p1"));
}

TEST(ArenaMessages, RoomCreatedAddsTheOwnPlayerOnce) {
    ArenaFixture f(true);
    // The host's own player is there from the start. Removing it first gives the first
    // room-created something to add, and the repeated one must not add a second.
    f.match().remove_player("me");
    f.relay({{"type", "room-created"}, {"key", "abc123"}});
    f.relay({{"type", "room-created"}, {"key", "abc123"}});
    EXPECT_EQ(f.match().players.size(), 1u);
    EXPECT_TRUE(f.match().players.contains("me"));
}

// An ending often comes as two events, such as the host closing the room and then the link
// dropping. The first event decides the reason, and the second may neither replace it nor report
// the leaving again.
TEST(ArenaLink, TellsLeftOnceWithTheReason) {
    struct Case {
        const char* what;
        std::vector<int> events; // 0 host_disconnected, 1 disconnected, 2 leave request
        std::string reason;
        // True for the cases in which the link itself ends (event 1), wherever in the order that
        // comes. The host leaving does not by itself clear the players.
        bool players_cleared;
    };
    const Case cases[] = {
        {"host gone, then the link", {0, 1}, "Host closed the room.", true},
        {"link lost", {1, 0}, "Connection lost.", true},
        {"player left", {2, 1}, "", true},
        {"host gone", {0}, "Host closed the room.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArenaFixture f(true);
        // Joins a room first, so that the check below that it was left means something.
        f.state.join_room("abc123");
        for (int e : c.events) {
            if (e == 0)
                f.state.host_disconnected.emit();
            else if (e == 1)
                f.state.disconnected.emit();
            else
                f.arena->on_leave_requested();
        }
        // The comparison with a list of one covers both the text and the count, so a second report
        // would fail it.
        EXPECT_EQ(f.reasons, std::vector<std::string>{c.reason});
        EXPECT_EQ(f.state.last_error, c.reason);
        EXPECT_FALSE(f.state.joined_room()) << "the room was left";
        EXPECT_TRUE(f.arena->is_leaving());
        EXPECT_EQ(f.match().players.empty(), c.players_cleared);

        // Leaving: the frame does nothing, messages are not handled.
        f.match().flow.stopped = false;
        // The stopped flag was cleared by hand, because a stopped match would keep its time at 0
        // anyway and the check would prove nothing.
        f.tree.frame(0.5);
        EXPECT_DOUBLE_EQ(f.match().flow.time, 0.0);
        f.relay({{"type", "peer-joined"}, {"peerId", "late"}});
        EXPECT_FALSE(f.match().players.contains("late"));
    }
}

// What the arena sends when the link opens depends on whether a room is joined and, if so, on the
// role. The host in a room sends nothing.
TEST(ArenaLink, AnOpeningLinkCreatesARoomWhenNoneIsJoinedElseAClientSaysHello) {
    struct Case {
        const char* what;
        bool host;
        bool joined;
        size_t sent;
    };
    const Case cases[] = {
        {"no room: a fresh one", false, false, 1},
        {"client in a room: hello", false, true, 1},
        {"host in a room: nothing", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArenaFixture f(c.host);
        if (c.joined)
            f.state.join_room("abc123");
        // Counted after the room is joined, so that neither start-up nor joining is mixed up with
        // what `connected` causes.
        const size_t before = f.state.outbox_size();
        f.state.connected.emit();
        EXPECT_EQ(f.state.outbox_size(), before + c.sent);
        EXPECT_TRUE(f.state.joined_room());
        // In the first case nobody gave an id, so a new one of six characters must have been made.
        EXPECT_EQ(f.state.room_id.size(), 6u);
        if (c.joined) {
            EXPECT_EQ(f.state.room_id, "abc123");
        }
    }
}

// Needs a real SDL window, because the test reads the multisampling of its canvas; the arena is
// therefore built by hand and not by the fixture.
TEST(ArenaPreferences, MainViewMultisamplingFollowsTheAntialiasingSwitch) {
    // The final 0 leaves a driver already set in the environment alone. Both variables must be set
    // before SDL starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto window = SdlApp::create("arena multisampling");
    if (!window)
        GTEST_SKIP() << "no SDL video";
    test::OfflineAppState offline{"arena-multisampling"};
    AppState& state = offline.app;
    // Saved before the arena exists, so the first check covers what start-up does, and not a later
    // call of `apply_preferences`.
    state.save_setting("enable_antialiasing", false);
    SceneTree tree(*window);
    ArenaOptions options;
    options.teams_path = std::string(KW_SOURCE_DIR) + "/data/teams.json";
    auto scene = std::make_unique<Arena>(state, std::move(options));
    Arena& arena = *scene;
    tree.set_scene(std::move(scene));
    EXPECT_FALSE(window->canvas().multisample()) << "off from the start";

    // Starts from off, so each of the three steps is a real change, and switching on is tried
    // twice.
    for (const bool on : {true, false, true}) {
        state.save_setting("enable_antialiasing", on);
        arena.apply_preferences();
        EXPECT_EQ(window->canvas().multisample(), on);
    }
}

// Headless runs have no touch screen, so tests that need the controls have to force them.
ArenaOptions with_touch_controls() {
    ArenaOptions options;
    options.force_touch_controls = true;
    return options;
}

// Being shown takes two things: the controls must be available, through a touch screen or the
// forcing option, and there must be a running match or edit mode. The inner block ends the first
// arena before the second is built.
TEST(ArenaTouchControls, ShownWhileAMatchRunsOrInEditModeAndGivenTheStoredJoystickMode) {
    {
        ArenaFixture f(true); // headless: no touch screen
        ASSERT_NE(f.arena->touch_controls(), nullptr);
        f.match().host_apply_team_assign("me", HOME_TEAM_ID);
        f.match().start_match();
        EXPECT_FALSE(f.arena->touch_controls()->is_visible()) << "not available";
    }
    ArenaFixture f(true, Json::object(), with_touch_controls());
    TouchControls& touch = *f.arena->touch_controls();
    EXPECT_EQ(touch.parent(), static_cast<Node*>(f.arena->hud()));
    EXPECT_FALSE(touch.is_visible()) << "the match is stopped";
    EXPECT_EQ(touch.joystick_mode(), JoystickMode::FLOATING);

    touch.enter_edit_mode();
    // A saved setting is only picked up by `apply_preferences`. The stored 1 means the fixed
    // joystick, while nothing stored gave the floating one above.
    f.state.save_setting("joystick_mode", int64_t{1});
    f.arena->apply_preferences(); // also refreshes what is shown
    EXPECT_TRUE(touch.is_visible()) << "edit mode shows them while stopped";
    EXPECT_EQ(touch.joystick_mode(), JoystickMode::FIXED);
    touch.exit_edit_mode();
    EXPECT_FALSE(touch.is_visible());

    f.match().host_apply_team_assign("me", HOME_TEAM_ID);
    // No frame is stepped from here on: starting and stopping the match must show and hide the
    // controls by themselves.
    f.match().start_match();
    EXPECT_TRUE(touch.is_visible());
    f.match().stop_match();
    EXPECT_FALSE(touch.is_visible());
}

TEST(ArenaTouchControls, SteerAndKickTheLocalPlayer) {
    ArenaFixture f(true, Json::object(), with_touch_controls());
    TouchControls& touch = *f.arena->touch_controls();
    f.match().host_apply_team_assign("me", HOME_TEAM_ID);
    f.match().start_match();
    // Plays through the countdown and a little more. These frames also let the layout run, and the
    // touch points below are worked out from the measured sizes.
    for (double t = 0.0; t < KICKOFF_DURATION + 0.1; t += 1.0 / 60.0)
        f.tree.frame(1.0 / 60.0);
    ASSERT_TRUE(touch.sizes_measured());

    // Finger 0 presses in the middle of the joystick's area and drags 80 straight down. Screen y
    // grows downwards, and the drag is long enough for full deflection, so the input becomes (0,
    // 1).
    const Vec2 joy = touch.joystick_area().screen_rect().center();
    InputEvent down = InputEvent::touch(InputType::TouchPress, 0, joy);
    InputEvent drag = InputEvent::touch(InputType::TouchDrag, 0, joy + Vec2{0, 80});
    f.tree.dispatch_input(down);
    f.tree.dispatch_input(drag);
    // The steering is sampled in the frame; the drag alone does not change `local_input` for the
    // test to read.
    f.tree.frame(1.0 / 60.0);
    EXPECT_NEAR(f.arena->input_sampler()->local_input.x, 0.0, 1e-9);
    EXPECT_NEAR(f.arena->input_sampler()->local_input.y, 1.0, 1e-9);

    // A tap between two frames still counts as a press.
    const Vec2 kick = touch.button_area().rect().position() +
                      Vec2{touch.kick_button().offset_left(), touch.kick_button().offset_top()} +
                      Vec2{20, 20};
    // Uses finger 1, since finger 0 is still holding the joystick.
    InputEvent press = InputEvent::touch(InputType::TouchPress, 1, kick);
    InputEvent lift = InputEvent::touch(InputType::TouchRelease, 1, kick);
    f.tree.dispatch_input(press);
    f.tree.dispatch_input(lift);
    // The press is counted when the event arrives, so it is not lost although the button is
    // already up again by the next frame. That frame must not count it a second time.
    EXPECT_EQ(f.arena->input_sampler()->local_kick_seq(), 1);
    EXPECT_FALSE(f.arena->input_sampler()->local_kick_pressed());
    f.tree.frame(1.0 / 60.0);
    EXPECT_EQ(f.arena->input_sampler()->local_kick_seq(), 1);
}

// Only the host used to leave edit mode when a match started; a client left in it played the
// match unable to steer.
TEST(ArenaTouchControls, AClientLeavesEditModeWhenTheHostStartsTheMatch) {
    // The client follows the host's states only. The second state carries a higher tick than the
    // first and differs otherwise only in `match_stopped`, so that change is what ends edit mode.
    ArenaFixture f(false, Json::object(), with_touch_controls());
    TouchControls& touch = *f.arena->touch_controls();
    int exits = 0;
    Connection exited = touch.edit_mode_exited.connect([&] { ++exits; });
    touch.enter_edit_mode();
    f.data_from(
        "hostpeer",
        {{"kind", "state"}, {"players", Json::array()}, {"tick", 5}, {"match_stopped", true}});
    EXPECT_TRUE(touch.is_in_edit_mode());
    f.data_from(
        "hostpeer",
        {{"kind", "state"}, {"players", Json::array()}, {"tick", 6}, {"match_stopped", false}});
    EXPECT_FALSE(touch.is_in_edit_mode());
    EXPECT_EQ(exits, 1);
    // Out of edit mode the controls still show, now because the match is running.
    EXPECT_TRUE(touch.is_visible());
}

// Captures the log's "[Chat]" lines while it lives.
struct ChatLogCapture {
    // The sink is a plain function with a user pointer, so the lambda captures nothing and gets
    // the address of `lines` instead. The object therefore has to stay where it is while the sink
    // is set. Each line is copied, as the view handed in belongs to the logger.
    ChatLogCapture() {
        log::set_sink(
            [](log::Level, std::string_view m, void* user) {
                if (m.starts_with("[Chat]"))
                    static_cast<std::vector<std::string>*>(user)->emplace_back(m);
            },
            &lines);
    }
    // The body of a destructor runs before the members go, so the sink is taken away while `lines`
    // still exists.
    ~ChatLogCapture() { log::set_sink(nullptr, nullptr); }
    std::vector<std::string> lines;
};

// Gives the window's entries as plain text, oldest first as the tests read them, and an empty list
// when the arena has no chat window.
std::vector<std::string> window_lines(const Arena& arena) {
    std::vector<std::string> out;
    const ChatWindow* chat = arena.chat_window();
    for (size_t i = 0; chat && i < chat->entry_count(); ++i)
        out.push_back(chat->line(i).plain_text());
    return out;
}

// Chat goes to the window and to the log, one line per chat line or notice in both.
TEST(ArenaMessages, PeersCannotBreakChatLines) {
    ChatLogCapture log;
    ArenaFixture f(true);
    f.relay({{"type", "peer-joined"}, {"peerId", "p1"}});
    // Without cleaning, the line break would let a peer put a line of its own making into the log.
    // Each control character becomes one space, so the single break in the name gives one space
    // and the "\r\n" in the chat text gives two.
    f.data_from("p1", {{"kind", "hello"}, {"name", "Eve\nERROR x"}});
    f.data_from("p1", {{"kind", "chat"}, {"text", "hi\r\nERROR y"}});
    const std::vector<std::string> expected{"[Chat] Eve ERROR x joined.",
                                            "[Chat] Eve ERROR x: hi  ERROR y"};
    EXPECT_EQ(log.lines, expected);
    const std::vector<std::string> shown = window_lines(*f.arena);
    // Has to be exact before the entries are read by index.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Eve ERROR x joined");
    // The window's line has something in front of the name that ends in "]" and is not compared;
    // only the rest is fixed.
    EXPECT_TRUE(shown[1].ends_with("] Eve ERROR x: hi  ERROR y")) << shown[1];
}

// The answers to the command line's chat lines are logged (on one line) and shown.
TEST(ArenaMessages, CommandLineAnswersReachTheLogAndTheWindow) {
    // Declared before the fixture, because the commands run while the arena starts up and their
    // answers would otherwise be missed.
    ChatLogCapture log;
    ArenaOptions options;
    options.commands = {"/help", "/goal_limit 11"};
    ArenaFixture f(true, Json::object(), options);
    ASSERT_EQ(log.lines.size(), 2u);
    // The help text has several lines. The log gets them joined by spaces into one, while the
    // window keeps the line breaks, as the check on `shown[0]` below shows.
    EXPECT_TRUE(log.lines[0].ends_with(" Command list: /label <string> /t <string> /help "
                                       "/auto_assign <bool> /self_assign <bool> /field_size "
                                       "<string> /time_limit <int> /goal_limit <int> /bots <int> "
                                       "/bot_level <string>"))
        << log.lines[0];
    EXPECT_TRUE(log.lines[1].ends_with(" ERROR: Invalid goal limit. Options: 3 to 10."));
    const std::vector<std::string> shown = window_lines(*f.arena);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find(" Command list:\n/label <string>\n"), std::string::npos);
    // An answer that has only one line reads the same in both places, apart from the log's prefix.
    EXPECT_EQ("[Chat] " + shown[1], log.lines[1]);
    // Nobody has opened the window yet, so the answers count as unread.
    EXPECT_TRUE(f.arena->chat_window()->is_unread());
}

// The chat shortcut opens the window with the focus in its field; what is typed there is said
// in the room, and the player stands still meanwhile; Escape closes it.
TEST(ArenaHud, TheChatShortcutOpensTheChatWindow) {
    ArenaFixture f(true);
    f.match().host_apply_team_assign("me", HOME_TEAM_ID);
    ChatWindow& chat = *f.arena->chat_window();
    EXPECT_FALSE(chat.is_visible());
    // Sends a press and then a release, so no key stays held between the steps.
    const auto key = [&](Key k) {
        InputEvent down = InputEvent::key_press(k, true);
        f.tree.dispatch_input(down);
        InputEvent up = InputEvent::key_press(k, false);
        f.tree.dispatch_input(up);
    };
    const auto frames = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0)
            f.tree.frame(1.0 / 60.0);
    };
    frames(0.3); // the team window has opened
    key(Key::F2);
    ASSERT_TRUE(chat.is_visible());
    // Gives the window time to open fully before the focus is checked.
    frames(0.3);
    EXPECT_TRUE(chat.field().has_focus());
    // Typed text comes as an event of its own kind, apart from key presses, so this fills the
    // field without holding any key down.
    InputEvent typed = InputEvent::text_typed("wd gg");
    f.tree.dispatch_input(typed);
    key(Key::Enter);
    EXPECT_EQ(window_lines(*f.arena).size(), 1u);
    EXPECT_TRUE(window_lines(*f.arena)[0].ends_with("] Me: wd gg"));
    EXPECT_TRUE(chat.is_visible()) << "the window stays open";

    // D is held and not released, so a frame that still read the steering keys would give an input
    // that is not zero.
    InputEvent held = InputEvent::key_press(Key::D, true);
    f.tree.dispatch_input(held);
    f.tree.frame(1.0 / 60.0);
    EXPECT_EQ(f.arena->input_sampler()->local_input, (Vec2{})) << "no steering while open";
    // The window needs some frames to close, so it is checked only after 0.2 s.
    key(Key::Escape);
    frames(0.2);
    EXPECT_FALSE(chat.is_visible());
}

// Auto-start counts the players on the sides and not everyone in the room. With p1 there are two
// people present but only one on a side, so the match waits for p2.
TEST(ArenaFrame, AutoStartStartsOnceEnoughAreOnTheSidesAndAgainAfterAStop) {
    ArenaOptions options;
    options.auto_start = 2;
    options.commands = {"/auto_assign true"};
    ArenaFixture f(true, Json::object(), options);
    f.tree.frame(1.0 / 60.0);
    EXPECT_TRUE(f.match().flow.stopped) << "the host is a spectator: nobody on the sides";
    f.relay({{"type", "peer-joined"}, {"peerId", "p1"}});
    f.tree.frame(1.0 / 60.0);
    EXPECT_TRUE(f.match().flow.stopped);
    f.relay({{"type", "peer-joined"}, {"peerId", "p2"}});
    f.tree.frame(1.0 / 60.0);
    EXPECT_FALSE(f.match().flow.stopped);
    EXPECT_TRUE(f.match().flow.countdown_active);

    // The option is not used up by the first start: the next frame finds the match stopped with
    // two players still on the sides and starts it again.
    f.match().stop_match();
    f.tree.frame(1.0 / 60.0);
    EXPECT_FALSE(f.match().flow.stopped);
}

// Bots of the host's own: records on the sides that start the match and move, nothing sent
// for them over the relay, and one sent off for each person who joins.
TEST(ArenaFrame, HostBotsPlayUnseenOnTheWireAndMakeRoomForPeople) {
    ArenaOptions options;
    options.auto_start = 4;
    options.commands = {"/auto_assign true", "/bots 4", "/bot_level hard"};
    ArenaFixture f(true, Json::object(), options);
    // Counts a record only if it belongs to one of the host's bots and is on the given team, so
    // people on that side do not blur the number.
    const auto bots_on = [&](std::string_view team) {
        int n = 0;
        for (const auto& [id, record] : f.match().players)
            n += f.arena->host_bots().is_bot(id) && record.team == team;
        return n;
    };
    // The bots are in place before the first frame, as the command itself adds them and spreads
    // the four evenly.
    EXPECT_EQ(bots_on(HOME_TEAM_ID), 2);
    EXPECT_EQ(bots_on(AWAY_TEAM_ID), 2);
    EXPECT_EQ(f.arena->host_bots().level(), BotLevel::HARD);
    EXPECT_EQ(f.match().players.find("bot-1")->name, "Bot 1");
    const size_t outbox = f.state.outbox_size();
    // 7 s cover the 5 s countdown and leave about 2 s of play in which the bots can move.
    for (int i = 0; i < 7 * 60; ++i)
        f.tree.frame(1.0 / 60.0);
    EXPECT_FALSE(f.match().flow.stopped) << "bots count for the start";
    EXPECT_GT(f.match().sim_tick, 60);
    EXPECT_GT(f.match().players.find("bot-1")->pos.distance_to(
                  f.match().spawn_pos_for(HOME_TEAM_ID, "bot-1")),
              20.0);
    // Compared with the count from before those 420 frames: with nobody but the host and its bots
    // present, the whole stretch adds no message.
    EXPECT_EQ(f.state.outbox_size(), outbox) << "nothing goes to the host's own bots";

    f.relay({{"type", "peer-joined"}, {"peerId", "p1"}});
    f.tree.frame(1.0 / 60.0);
    // The bot gives way in the frame and not in the join itself. Three are left with one of them
    // on the home side, so both bots of the away side stayed.
    EXPECT_EQ(f.arena->host_bots().count(), 3);
    EXPECT_EQ(f.match().team_of("p1"), HOME_TEAM_ID);
    EXPECT_EQ(bots_on(HOME_TEAM_ID), 1) << "the bot of the person's side left";
    EXPECT_FALSE(f.match().players.contains("bot-3"));
    EXPECT_GT(f.state.outbox_size(), outbox);
    // Auto-assign puts the second person on the home side too (two against two).
    f.relay({{"type", "peer-joined"}, {"peerId", "p2"}});
    f.tree.frame(1.0 / 60.0);
    EXPECT_EQ(f.match().team_of("p2"), HOME_TEAM_ID);
    // Now two people on the home side face two bots on the away side.
    EXPECT_EQ(bots_on(HOME_TEAM_ID), 0);
    EXPECT_EQ(bots_on(AWAY_TEAM_ID), 2);

    // Works at once, without a frame. Only bots are removed, so the records of the people stay.
    f.arena->set_bot_count(0);
    EXPECT_EQ(f.match().players.size(), 3u) << "the host and the two people";
}

// A practice room: the player on the home side, bots round it to two sides of three, the
// match under way; a change of sides by the player has a bot cross over.
TEST(ArenaFrame, PracticeFillsBothSidesWithBotsAndKeepsThemEven) {
    ArenaOptions options;
    // Three a side are 2 * 3 = 6 places. The player takes one of them, which leaves 5 bots.
    options.practice_per_side = 3;
    ArenaFixture f(true, Json::object(), options);
    // Counts people and bots alike, home first; each comparison adds 0 or 1.
    const auto sides = [&] {
        std::pair<int, int> n;
        for (const auto& [id, record] : f.match().players) {
            n.first += record.team == HOME_TEAM_ID;
            n.second += record.team == AWAY_TEAM_ID;
        }
        return n;
    };
    EXPECT_EQ(f.match().team_of("me"), HOME_TEAM_ID);
    EXPECT_EQ(f.arena->host_bots().count(), 5);
    EXPECT_EQ(sides(), std::pair(3, 3));
    EXPECT_FALSE(f.match().flow.stopped);
    EXPECT_TRUE(f.match().settings.self_assign) << "the player picks a side";

    // The player's move makes it 2 against 4 at once. The sides are only evened out in the next
    // frame, where a bot goes over to the home side; the player keeps the chosen side.
    f.match().host_apply_team_assign("me", std::string(AWAY_TEAM_ID));
    EXPECT_EQ(sides(), std::pair(2, 4));
    f.tree.frame(1.0 / 60.0);
    EXPECT_EQ(sides(), std::pair(3, 3));
    EXPECT_EQ(f.match().team_of("me"), AWAY_TEAM_ID);
}

TEST(ArenaFrame, TheHostRunsTheMatchAndTheBotSteersItsPlayer) {
    ArenaOptions options;
    // This bot steers the host's own player "me", unlike the host's bots above, which have records
    // of their own.
    options.bot = true;
    ArenaFixture f(true, Json::object(), options);
    f.match().host_apply_team_assign("me", HOME_TEAM_ID);
    f.match().start_match();
    // 6 s: the countdown of 5 s and about a second in which to run.
    for (int i = 0; i < 6 * 60; ++i)
        f.tree.frame(1.0 / 60.0);
    EXPECT_FALSE(f.match().flow.countdown_active);
    EXPECT_GT(f.match().sim_tick, 0);
    // The spawn place serves as the starting point, so the distance shows that the player has left
    // it.
    const Vec2 kickoff = f.match().spawn_pos_for(HOME_TEAM_ID, "me");
    EXPECT_GT(f.match().players.find("me")->pos.distance_to(kickoff), 20.0)
        << "the bot ran towards the ball";
}

// The arena follows the match's events with the message the HUD shows; after a celebration
// that ends during a pause that is the pause message, as on every client.
TEST(ArenaFrame, TheHostShowsTheMessageOfTheMatchState) {
    ArenaFixture f(true);
    f.relay({{"type", "peer-joined"}, {"peerId", "p1"}});
    f.match().host_apply_team_assign("me", HOME_TEAM_ID);
    f.match().host_apply_team_assign("p1", AWAY_TEAM_ID);
    const auto frames = [&](double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0)
            f.tree.frame(1.0 / 60.0);
    };
    // Goes through the arena's own handler, as the start button would, and then waits out the
    // countdown so that the ball is in play.
    f.arena->on_start_stop_requested();
    frames(KICKOFF_DURATION + 0.1);
    // Puts the ball close to the left goal line and moving left, so that 0.1 s is enough for a
    // goal. It counts for the away side, whose colour the message takes.
    f.match().ball.pos = {241, 450};
    f.match().ball.vel = {-300, 0};
    frames(0.1);
    EXPECT_EQ(f.arena->shown_match_message(),
              (MatchMessage{"GOAL", f.match().teams.get_team_primary_color(AWAY_TEAM_ID)}));

    const MatchMessage paused{PAUSED_TEXT, Color::white()};
    // The pause message replaces the goal message at once, although the celebration is still going
    // on.
    f.arena->on_pause_toggled(true);
    EXPECT_EQ(f.arena->shown_match_message(), paused);
    // The celebration runs out even while paused. Its end must not clear the message, because the
    // pause still holds.
    frames(CELEBRATION_DURATION + 0.1);
    ASSERT_FALSE(f.match().flow.celebration_active);
    EXPECT_EQ(f.arena->shown_match_message(), paused);
    f.arena->on_pause_toggled(false);
    EXPECT_FALSE(f.arena->shown_match_message().shown());

    f.match().end_match();
    // The local player is on the home side and the away side leads by one goal, so the end of the
    // match is a defeat.
    EXPECT_EQ(f.arena->shown_match_message().text, "DEFEAT");
    f.arena->on_start_stop_requested();
    EXPECT_FALSE(f.arena->shown_match_message().shown());
}

// The controls draw over the world: the HUD is a child of the arena, and the UiRoot stays the
// last child when more controls come after it. The score panel shows only during a match, with
// the score and the time left of the same frame.
TEST(ArenaHud, TheUiRootStaysLastAndTheScorePanelShowsDuringAMatch) {
    ArenaFixture f(true);
    ASSERT_NE(f.arena->hud(), nullptr);
    EXPECT_EQ(f.arena->find_child(Hud::NAME, false), f.arena->hud());
    // Stands for any control added after start-up. The frame that follows must bring the UiRoot
    // back to the end of the children.
    f.arena->emplace_child<Control>("LaterLayer");
    f.tree.frame(1.0 / 60.0);
    EXPECT_EQ(f.arena->children().back().get(), static_cast<Node*>(f.arena->ui_root()));

    const ScorePanel& panel = f.arena->hud()->score_panel();
    EXPECT_FALSE(panel.is_visible());
    EXPECT_EQ(panel.timer_label().text(), "04:00") << "the full limit while stopped";
    f.arena->on_start_stop_requested();
    // The panel appears with the start itself, before any frame is stepped.
    EXPECT_TRUE(panel.is_visible());
    f.match().score = {2, 1};
    // The time left is 240 - 59.5 = 180.5 s. It is shown as whole seconds rounded down, 180 s,
    // hence "03:00".
    f.match().flow.time = 59.5;
    f.tree.frame(1.0 / 60.0);
    EXPECT_EQ(panel.home_row().score_label().text(), "2");
    EXPECT_EQ(panel.away_row().score_label().text(), "1");
    EXPECT_EQ(panel.timer_label().text(), "03:00");
    f.arena->on_start_stop_requested();
    EXPECT_FALSE(panel.is_visible());
}

// A client shows the panel and the score from the host's full states.
TEST(ArenaHud, AClientsScorePanelFollowsTheHostsState) {
    ArenaFixture f(false);
    const ScorePanel& panel = f.arena->hud()->score_panel();
    // Both calls send tick 1, so a full state that repeats a tick must still be taken. The frame
    // afterwards lets the panel pick up the new values.
    const auto state = [&](bool stopped, int home) {
        f.data_from("hostpeer", {{"kind", "state"},
                                 {"players", Json::array()},
                                 {"tick", 1},
                                 {"match_stopped", stopped},
                                 {"score", {{"home", home}, {"away", 0}}}});
        f.tree.frame(1.0 / 60.0);
    };
    state(false, 3);
    EXPECT_TRUE(panel.is_visible());
    EXPECT_EQ(panel.home_row().score_label().text(), "3");
    state(true, 0);
    EXPECT_FALSE(panel.is_visible());
}

TEST(ArenaHud, TheInfoLineShowsTheRole) {
    for (const bool is_host : {true, false}) {
        ArenaFixture f(is_host);
        f.tree.frame(1.0 / 60.0);
        // No ping has been answered and only one frame has run, so the client shows 0 ms and both
        // roles show 0 FPS.
        const std::string role = is_host ? "HOST (you)" : "0ms";
        EXPECT_EQ(f.arena->hud()->info_label().text(),
                  f.state.FULL_VERSION + "   ID me   0 FPS   " + role);
    }
}

} // namespace
} // namespace kw
