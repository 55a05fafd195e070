// The lobby scene on a headless tree with an app state whose link never opens: relay
// messages are handed in by hand, input is dispatched as the app would, time is advanced.

#include "game/lobby/lobby.h"

#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/ui_root.h"
#include "game/global/app_state.h"
#include "game/lobby/alert_panel.h"
#include "game/lobby/popup_manager.h"
#include "tests/game/offline_app_state.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// One simulated frame at 60 per second. Times in the tests are rounded up to whole frames of it.
constexpr double FRAME = 1.0 / 60.0;

// A lobby as the current scene of a headless tree, with its entry animation already over. The
// order of the members matters: the app is built before the tree that takes it, and the offline
// state before the reference into it. Destruction runs the other way, so the tree and the lobby in
// it go while the state they use still exists.
struct LobbyFixture {
    explicit LobbyFixture(std::string name = "Alice", LobbyOptions options = {},
                          std::string saved_name = "")
        : tree(app) {
        state.player_name = std::move(name);
        // Saved before the lobby is built, so that the name is already in the settings when the
        // lobby fills its profile. An empty argument means that nothing is saved.
        if (!saved_name.empty())
            state.save_player_name(saved_name);
        auto scene = std::make_unique<Lobby>(state, options);
        // The tree takes ownership below, so this plain pointer is good only while the lobby stays
        // in the tree.
        lobby = scene.get();
        entered = lobby->room_entered.connect([this](std::vector<RelayMessage>& later) {
            ++entries;
            // Copied and not moved, since the signal passes a reference to a vector that belongs
            // to the sender.
            handed_on = later;
        });
        tree.set_scene(std::move(scene));
        run(0.5); // the entry animation
    }

    void run(double seconds) {
        // The small margin absorbs the rounding error that builds up in t; without it, a sum just
        // below the target would add a frame. run(0.5) gives 30 frames, run(0.11) gives 7 and
        // run(0.02) gives 2.
        for (double t = 0; t < seconds - 1e-9; t += FRAME)
            tree.frame(FRAME);
    }
    void relay(const char* json) {
        // Emits the signal directly, so only its listeners act. Fields that the app state would
        // set on such a message have to be set by the test.
        state.message_received.emit(read_relay_message(Json::parse(json)));
    }
    void press_key(Key k) {
        // Press and release both go through the tree, because a control may act on either.
        for (bool down : {true, false}) {
            InputEvent e = InputEvent::key_press(k, down);
            tree.dispatch_input(e);
        }
    }
    void click(Vec2 at) {
        for (bool down : {true, false}) {
            InputEvent e = InputEvent::mouse_button_at(at, MouseButton::Left, down);
            tree.dispatch_input(e);
        }
    }
    PopupManager& popups() { return lobby->popups(); }
    std::string alert_text() {
        // Reads the panel whether or not it is showing, so a test that cares about visibility
        // checks shown_popup() too.
        return dynamic_cast<AlertPanel*>(popups().window("AlertPanel"))->message();
    }
    // An alert (or another popup) fully open.
    std::string shown_popup() {
        // Empty both when no popup is open and while one is still opening or closing. Comparing
        // with a name therefore also checks that the animation has ended.
        return popups().is_popup_open() && !popups().is_transitioning()
                   ? popups().get_current_popup()
                   : "";
    }
    Control* focused() { return UiRoot::of(&tree)->focus_owner(); }
    // An entry without host coordinates. A peer count of 12 makes the room full.
    RoomEntry room(const char* key, int peers, bool locked = false) {
        RoomEntry r;
        r.key = key;
        r.name = std::string("Room ") + key;
        r.peer_count = peers;
        r.locked = locked;
        return r;
    }

    HeadlessApp app;
    // The settings path is built from this tag and the process id, so two fixtures alive in one
    // test use the same settings file.
    test::OfflineAppState offline{"lobby"};
    AppState& state = offline.app;
    SceneTree tree;
    Lobby* lobby = nullptr;
    Connection entered;
    int entries = 0;
    std::vector<RelayMessage> handed_on;
};

TEST(LobbyTest, StartsWithTheListRequestTheLinkStateAndTheCreateButtonFocused) {
    LobbyFixture f;
    EXPECT_EQ(f.state.outbox_size(), 1u); // list-rooms, waiting for the link
    EXPECT_EQ(f.lobby->link_status_text(), Lobby::CONNECTING_TEXT);
    EXPECT_EQ(f.focused(), &f.lobby->create_room_button());
    EXPECT_EQ(f.lobby->rooms_list().child_count(), 0u); // nothing until the first answer

    f.relay(R"({"type":"rooms-list","rooms":[]})");
    // An empty answer still builds the header and the NoRooms note, which tells it apart from the
    // blank list before any answer.
    ASSERT_EQ(f.lobby->rooms_list().child_count(), 2u);
    EXPECT_NE(f.lobby->rooms_list().find_child("NoRooms"), nullptr);
    f.relay(R"({"type":"rooms-list","rooms":[{"key":"a","peerCount":3,"metadata":{"name":"A"}},
                                             {"key":"b","peerCount":12,"metadata":{}}]})");
    EXPECT_EQ(f.lobby->rooms_list().child_count(), 3u); // the header and two rows
    ASSERT_NE(f.lobby->rooms_list().find_child("RoomRow1"), nullptr);
    // No position is known here, so the rows keep the order of the message and the second room is
    // RoomRow1. Its tooltip shows the key even though the metadata has no name.
    EXPECT_EQ(dynamic_cast<Control*>(f.lobby->rooms_list().find_child("RoomRow1"))->tooltip(),
              "key: b");
}

TEST(LobbyTest, JoinChecksComeInOrderAndAPendingRequestBlocksRows) {
    LobbyFixture nameless("A");
    // This room is full and the nickname is one character short. The nickname alert proves that
    // the name is checked before the peer count.
    nameless.lobby->_on_room_button_pressed(nameless.room("full", 12));
    nameless.run(0.3);
    EXPECT_EQ(nameless.shown_popup(), "AlertPanel");
    EXPECT_EQ(nameless.alert_text(), NICKNAME_FOR_JOIN_ALERT);

    LobbyFixture f;
    // The same full room with a valid nickname gets as far as the next check.
    f.lobby->_on_room_button_pressed(f.room("full", 12));
    f.run(0.3);
    EXPECT_EQ(f.alert_text(), ROOM_FULL_ALERT);
    EXPECT_FALSE(f.state.joined_room());

    f.lobby->_on_room_button_pressed(f.room("abc123", 2));
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::Join);
    EXPECT_EQ(f.state.room_id, "abc123");
    // An open room is joined with an empty password, not with a missing one.
    EXPECT_EQ(f.state.room_metadata["password"], "");
    // Another row while the join is pending changes nothing.
    f.lobby->_on_room_button_pressed(f.room("ffffff", 2));
    // Creating is blocked by the pending join as well, so the room id must still be that of the
    // first row.
    f.lobby->_on_create_room_confirm();
    EXPECT_EQ(f.state.room_id, "abc123");
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::Join);
}

// A join that comes back as room-created means the wanted room was gone and this player now hosts
// a new, empty one. The lobby must leave it again and not enter the arena.
TEST(LobbyTest, AJoinAnsweredByRoomCreatedLeavesTheRoomItFoundGone) {
    LobbyFixture f;
    f.lobby->_on_room_button_pressed(f.room("abc123", 2));
    // Taken after the join has been queued, so the difference below counts only what the answer
    // caused.
    const size_t before = f.state.outbox_size();
    f.state.is_host = true; // as AppState sets it on "room-created"
    f.relay(R"({"type":"room-created","key":"abc123"})");
    f.run(0.3);
    EXPECT_EQ(f.entries, 0);
    EXPECT_FALSE(f.state.joined_room());
    EXPECT_EQ(f.state.room_id, "");
    EXPECT_EQ(f.state.outbox_size(), before + 2); // the leave and a fresh list request
    EXPECT_EQ(f.alert_text(), ROOM_VANISHED_ALERT);
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::None);
}

TEST(LobbyTest, TheConfirmationOpensTheArenaWithTheMessagesThatCameAfterIt) {
    LobbyFixture f;
    // A confirmation counts only as the answer to a request, and none has been made yet.
    f.relay(R"({"type":"room-joined","key":"abc123","hostId":"h"})");
    f.run(FRAME);
    EXPECT_EQ(f.entries, 0) << "no request pending";

    f.lobby->_on_open_create_room();
    f.run(0.3);
    EXPECT_EQ(f.shown_popup(), "CreateRoomPanel");
    // The popup suggests a room name made from the nickname, so confirming without typing is
    // enough.
    EXPECT_EQ(f.lobby->create_popup().room_name->text(), "Alice's room");
    f.lobby->_on_create_room_confirm();
    // The button stays disabled with its waiting text until the request ends, which keeps a second
    // create from being sent.
    EXPECT_TRUE(f.lobby->create_popup().create_button->is_disabled());
    EXPECT_EQ(f.lobby->create_popup().create_button->text(), Lobby::CREATING_TEXT);
    EXPECT_EQ(f.state.room_name, "Alice's room");
    // The key is part of the metadata although this test never sets a position.
    EXPECT_TRUE(f.state.room_metadata.contains("host_lat"));

    // Three messages arrive before the next frame. The first confirms the room and is used up by
    // the lobby; the two after it belong to the arena and must reach it in the same order.
    f.relay(R"({"type":"room-created","key":"abc123"})");
    f.relay(R"({"type":"peer-joined","peerId":"p2"})");
    f.relay(R"({"type":"data","sender":"p2","payload":{"kind":"hello","name":"Bob"}})");
    EXPECT_EQ(f.entries, 0) << "told from the lobby's update, after the frame's messages";
    f.tree.frame(FRAME);
    EXPECT_EQ(f.entries, 1);
    ASSERT_EQ(f.handed_on.size(), 2u);
    EXPECT_EQ(f.handed_on[0].type, RelayType::PeerJoined);
    EXPECT_EQ(f.handed_on[1].kind, "hello");
    // The password is dropped from the metadata once the room has been entered.
    EXPECT_FALSE(f.state.room_metadata.contains("password"));
}

// Practice: the size button goes round the sizes; the practice button creates a room of the
// player's own at once, and the lobby tells the size it was for.
TEST(LobbyTest, PracticeCreatesARoomForTheChosenSize) {
    LobbyFixture f;
    Button& size = f.lobby->practice_size_button();
    EXPECT_EQ(size.text(), "3 v 3");
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        size.pressed.emit();
        shown.push_back(size.text());
    }
    // Starting from 3 v 3, the presses give 4 and 5, wrap round to 1, then 2 and 3, so five
    // presses come back to the start.
    EXPECT_EQ(shown, (std::vector<std::string>{"4 v 4", "5 v 5", "1 v 1", "2 v 2", "3 v 3"}));
    // A sixth press selects 4 v 4, the size expected after the practice button is pressed.
    // Choosing a size alone leaves practice_per_side() at 0.
    size.pressed.emit();
    EXPECT_EQ(f.lobby->practice_per_side(), 0) << "nothing asked for yet";

    f.lobby->practice_button().pressed.emit();
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::Create);
    EXPECT_EQ(f.state.room_name, "Alice's practice");
    // The fallback "?" would show up if the key were missing, so this proves that an empty
    // password was really written.
    EXPECT_EQ(read_string(f.state.room_metadata, "password", "?"), "");
    EXPECT_EQ(f.lobby->practice_per_side(), 4);
    f.relay(R"({"type":"room-created","key":"abc123"})");
    f.tree.frame(FRAME);
    EXPECT_EQ(f.entries, 1);

    // Without a nickname: the alert, no room.
    LobbyFixture nameless("");
    nameless.lobby->practice_button().pressed.emit();
    EXPECT_EQ(nameless.lobby->pending_request(), RoomRequest::None);
    EXPECT_EQ(nameless.lobby->practice_per_side(), 0);
}

TEST(LobbyTest, CreateNeedsANicknameAndARoomNameOfTwoCharacters) {
    LobbyFixture nameless("");
    nameless.lobby->_on_open_create_room();
    nameless.run(0.3);
    EXPECT_EQ(nameless.alert_text(), NICKNAME_FOR_CREATE_ALERT);

    LobbyFixture f;
    f.lobby->_on_open_create_room();
    f.run(0.3);
    // Four characters as typed but only one after trimming, so the name is refused.
    f.lobby->create_popup().room_name->set_text("  x ");
    f.lobby->_on_create_room_confirm();
    // Long enough for the create popup to close and the alert to open after it, 0.12 s and 0.16 s.
    f.run(0.5);
    EXPECT_EQ(f.alert_text(), ROOM_NAME_ALERT);
    EXPECT_FALSE(f.state.joined_room());
}

TEST(LobbyTest, ARelayErrorEndsTheRequestAndEnablesCreateAgain) {
    LobbyFixture f;
    f.lobby->_on_open_create_room();
    f.run(0.3);
    f.lobby->_on_create_room_confirm();
    f.relay(R"({"type":"error","message":"Server is full.","code":"server_full"})");
    f.run(0.5);
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::None);
    EXPECT_FALSE(f.lobby->create_popup().create_button->is_disabled());
    EXPECT_EQ(f.lobby->create_popup().create_button->text(), Lobby::CREATE_TEXT);
    EXPECT_EQ(f.shown_popup(), "AlertPanel");
    EXPECT_EQ(f.alert_text(), "Server error: Server is full.");
    // The error has already ended the request, so a confirmation that comes late must not open the
    // arena.
    f.relay(R"({"type":"room-created","key":"abc123"})");
    f.run(FRAME);
    EXPECT_EQ(f.entries, 0);
}

TEST(LobbyTest, ALockedRoomSendsTheTypedPasswordAndAWrongOneIsAskedAgain) {
    LobbyFixture f;
    // A locked room asks for the password first. Nothing is pending until the field is submitted.
    f.lobby->_on_room_button_pressed(f.room("abc123", 2, /*locked*/ true));
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::None);
    f.run(0.3);
    EXPECT_EQ(f.shown_popup(), "PasswordPanel");
    LineEdit& field = *f.lobby->password_popup().password;
    EXPECT_EQ(f.focused(), &field);
    EXPECT_EQ(field.placeholder(), "Password");
    field.set_text(" secret");
    field.submit();
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::Join);
    EXPECT_EQ(f.state.room_metadata["password"], " secret"); // untrimmed, checked by the relay

    f.relay(R"({"type":"error","message":"Wrong password.","code":"wrong_password"})");
    f.run(0.5);
    EXPECT_EQ(f.shown_popup(), "AlertPanel");
    EXPECT_EQ(f.alert_text(), WRONG_PASSWORD_ALERT);
    // The field is emptied and the refused password leaves the metadata, so the next try starts
    // from nothing.
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(f.state.room_metadata.contains("password"));
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::None);
}

TEST(LobbyTest, ALostLinkEndsAPendingRequestWithAnAlert) {
    LobbyFixture f;
    f.lobby->_on_open_create_room();
    f.run(0.3);
    f.lobby->_on_create_room_confirm();
    // Emitted by hand, since the link of this app state never opened and cannot drop by itself.
    f.state.disconnected.emit();
    f.run(0.5);
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::None);
    EXPECT_FALSE(f.lobby->create_popup().create_button->is_disabled());
    EXPECT_EQ(f.alert_text(), CONNECTION_LOST_ALERT);

    // The status line names the server address from the fixture's configuration. The reason passed
    // here does not appear in it.
    f.state.connect_failed.emit("refused");
    EXPECT_EQ(f.lobby->link_status_text(),
              "Cannot reach the relay at ws://127.0.0.1:9, retrying\xE2\x80\xA6");
}

TEST(LobbyTest, AnAlertClosesTheOpenPopupFirstThenOpens) {
    LobbyFixture f;
    f.lobby->_on_open_create_room();
    f.run(0.3);
    f.lobby->_show_alert("One");
    // Seven frames are about 0.117 s, just short of the 0.12 s the closing takes. The two frames
    // of the next run pass that mark, so the alert has then started to open but is not finished.
    f.run(0.11);
    EXPECT_EQ(f.popups().get_current_popup(), "CreateRoomPanel"); // closing, 0.12 s
    f.run(0.02);
    EXPECT_EQ(f.popups().get_current_popup(), "AlertPanel"); // opening, 0.16 s
    EXPECT_TRUE(f.popups().is_transitioning());
    f.run(0.16);
    EXPECT_EQ(f.shown_popup(), "AlertPanel");
    EXPECT_EQ(f.alert_text(), "One");
    EXPECT_EQ(f.focused(), dynamic_cast<AlertPanel*>(f.popups().window("AlertPanel"))->ok_button());
}

TEST(LobbyTest, AnAlertDuringAnAnimationIsShownWhenItEnds) {
    LobbyFixture f;
    f.popups().show_popup("MyPlayerPanel");
    // Three frames into the opening animation, so both alerts below arrive while the popup manager
    // is busy.
    f.run(0.05);
    f.lobby->_show_alert("First");
    f.lobby->_show_alert("Latest"); // one slot: the newer replaces the older
    // The rest of the opening, about 0.11 s, then the closing of the profile at 0.12 s and the
    // opening of the alert at 0.16 s, with a little to spare.
    f.run(0.12 + 0.12 + 0.17);
    EXPECT_EQ(f.shown_popup(), "AlertPanel");
    EXPECT_EQ(f.alert_text(), "Latest");

    // Asked for while the alert itself closes: shown again once it has closed.
    f.popups().hide_popup();
    // The closing takes 0.12 s, so the alert is still on its way out when the next one is asked
    // for.
    f.run(0.05);
    f.lobby->_show_alert("Again");
    f.run(0.1 + 0.17);
    EXPECT_EQ(f.shown_popup(), "AlertPanel");
    EXPECT_EQ(f.alert_text(), "Again");
}

TEST(LobbyTest, ABackgroundClickClosesTheAlertWithoutDismissedAndFocusReturns) {
    LobbyFixture f;
    auto* alert = dynamic_cast<AlertPanel*>(f.popups().window("AlertPanel"));
    int dismissed = 0, closed = 0;
    Connection d = alert->dismissed.connect([&] { ++dismissed; });
    Connection c = f.popups().popup_closed.connect([&] { ++closed; });
    f.lobby->_show_alert("Hello");
    f.run(0.2);
    // A point near the corner of the screen, outside the panel, so the click lands on the
    // background.
    f.click({10, 10});
    f.run(0.2);
    EXPECT_FALSE(f.popups().is_popup_open());
    // Only the OK button counts as dismissing. Code that must react to every way of closing has to
    // listen to popup_closed.
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(closed, 1);

    f.lobby->_show_alert("Hello again");
    f.run(0.2);
    alert->ok_button()->press();
    f.run(0.2);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(f.focused(), &f.lobby->create_room_button());
}

TEST(LobbyTest, KeysMoveThroughThePanelWrappingAndCloseThePopup) {
    LobbyFixture f;
    f.press_key(Key::Up); // from the first control back to the last
    EXPECT_EQ(f.focused()->name(), "PracticeSizeButton");
    f.press_key(Key::Down);
    EXPECT_EQ(f.focused()->name(), "CreateRoomButton");
    // Right goes from the create button across to the profile button, not to the next control in
    // the up and down order.
    f.press_key(Key::Right);
    EXPECT_EQ(f.focused()->name(), "ProfileButton");
    f.press_key(Key::Escape); // no popup open: nothing
    EXPECT_FALSE(f.popups().is_popup_open());

    f.press_key(Key::KeypadEnter); // confirm_event on the profile button
    f.run(0.3);
    EXPECT_EQ(f.shown_popup(), "MyPlayerPanel");
    EXPECT_EQ(f.focused()->name(), "NicknameField");
    // An opened popup starts its own navigation at its first control, here the nickname field.
    EXPECT_EQ(f.lobby->nav_index(), 0u);
    f.press_key(Key::Escape);
    f.run(0.3);
    EXPECT_FALSE(f.popups().is_popup_open());
    EXPECT_EQ(f.focused(), &f.lobby->create_room_button());

    // During an animation every unconsumed key is dropped, Escape included.
    f.popups().show_popup("MyPlayerPanel");
    f.run(0.05);
    // The key is dropped and not kept for later: once the animation is over, the popup is still
    // open.
    f.press_key(Key::Escape);
    f.run(0.3);
    EXPECT_EQ(f.shown_popup(), "MyPlayerPanel");
}

TEST(LobbyTest, ConfirmOnTheDisabledCreateButtonDoesNothing) {
    LobbyFixture f;
    f.lobby->_on_open_create_room();
    f.run(0.3);
    f.lobby->_on_create_room_confirm();
    // Focus is set by hand so that the key press is aimed at the disabled button itself.
    f.lobby->create_popup().create_button->grab_focus();
    const size_t outbox = f.state.outbox_size();
    f.press_key(Key::KeypadEnter);
    // An unchanged outbox shows that no second create request was queued.
    EXPECT_EQ(f.state.outbox_size(), outbox);
    EXPECT_EQ(f.lobby->pending_request(), RoomRequest::Create);
}

TEST(LobbyTest, TheProfileIsTrimmedStoredAndRefusedWhenTooShort) {
    LobbyFixture f("");
    f.popups().show_popup("MyPlayerPanel");
    f.run(0.3);
    const ProfilePopup& p = f.lobby->profile_popup();
    // Trimmed to one character, which is too short. The refusal shows in the field itself through
    // its placeholder and colour; the popup stays open and the stored name is untouched.
    p.nickname->set_text("  A  ");
    f.lobby->_submit_player_settings();
    EXPECT_EQ(p.nickname->placeholder(), "At least 2 characters");
    EXPECT_EQ(p.nickname->font_color(), (Color{1.0f, 0.4f, 0.4f, 1.0f}));
    EXPECT_EQ(f.state.player_name, "");
    EXPECT_EQ(f.shown_popup(), "MyPlayerPanel");

    p.nickname->set_text(" Al ");
    p.label->set_text("");
    // Submitting either field saves the whole profile. An empty label is accepted, unlike a short
    // nickname.
    p.label->submit();
    f.run(0.3);
    EXPECT_FALSE(f.popups().is_popup_open());
    EXPECT_EQ(f.state.player_name, "Al");
    EXPECT_EQ(f.state.player_label, "");
    // Read back through the settings, which shows that the name was saved and not only set in
    // memory.
    EXPECT_EQ(f.state.load_player_name(), "Al");
    EXPECT_EQ(f.state.load_player_label(), "");
    EXPECT_EQ(p.nickname->text(), " Al "); // the field keeps what was typed

    p.nickname->set_text(std::string(40, 'n'));
    // The field cuts text set from code too, so the limit does not depend on typing. The label
    // below is cut to two characters the same way.
    EXPECT_EQ(p.nickname->text().size(), NICKNAME_MAX_CHARS);
    p.label->set_text("ABC");
    EXPECT_EQ(p.label->text(), "AB");
}

TEST(LobbyTest, TheSavedNameFillsTheProfileUnlessThisRunGaveOne) {
    LobbyFixture saved("", {}, "Saved");
    EXPECT_EQ(saved.state.player_name, "Saved");
    EXPECT_EQ(saved.lobby->profile_popup().nickname->text(), "Saved");
    // The settings hold "Saved" here as well. With loading switched off, the name given for this
    // run stays in both the state and the profile field.
    LobbyFixture given("Given", {.load_saved_name = false}, "Saved");
    EXPECT_EQ(given.state.player_name, "Given");
    EXPECT_EQ(given.lobby->profile_popup().nickname->text(), "Given");
}

TEST(LobbyTest, SampleRoomsInDebugBuildsAndOrderOnceThePositionArrives) {
    LobbyFixture f;
    f.press_key(Key::F9);
    // In a build without samples the list is empty and this subtraction wraps, so rows is read
    // only after the early return below.
    const size_t rows = f.lobby->rooms_list().child_count() - 1;
    if (!f.app.facts().debug_build) {
        EXPECT_EQ(f.lobby->rooms_list().child_count(), 0u);
        return;
    }
    ASSERT_EQ(rows, 8u);
    EXPECT_EQ(f.lobby->last_rooms_snapshot().size(), 8u);
    f.state.my_lat = 52.52;
    f.state.my_lon = 13.40;
    // The position is complete before the signal goes out, because its listeners read it from the
    // state.
    f.state.has_location = true;
    f.state.location_updated.emit();
    auto* first = dynamic_cast<Control*>(f.lobby->rooms_list().find_child("RoomRow0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tooltip(), "key: " + f.lobby->last_rooms_snapshot()[0].key)
        << "the nearest sample comes first";
}

TEST(LobbyTest, TheReplaysButtonListsTheReplaysAndARowAsksForItsFile) {
    LobbyFixture f;
    std::vector<std::string> asked;
    Connection c =
        f.lobby->replay_requested.connect([&](const std::string& path) { asked.push_back(path); });
    auto* button = f.lobby->find_child_as<Button>("ReplaysButton");
    ASSERT_NE(button, nullptr);
    button->press();
    f.run(0.3);
    EXPECT_EQ(f.shown_popup(), "ReplaysPanel");
    Node* panel = f.popups().window("ReplaysPanel");
    // The list is empty until set_replays() is called, and the panel then shows a note in place of
    // rows.
    EXPECT_NE(panel->find_child("NoReplays"), nullptr);
    f.press_key(Key::Escape);
    f.run(0.3);

    f.lobby->set_replays(
        {{"/r/new.kwreplay", "Friday", "today"}, {"/r/old.kwreplay", "Monday", ""}});
    button->press();
    f.run(0.3);
    // The panel node is the same one as before; opening it again has replaced the note with rows.
    EXPECT_EQ(panel->find_child("NoReplays"), nullptr);
    EXPECT_EQ(f.focused()->name(), "ReplayRow0") << "the newest takes the focus";
    f.press_key(Key::Down);
    EXPECT_EQ(f.focused()->name(), "ReplayRow1");
    f.press_key(Key::KeypadEnter);
    // Exactly one request, carrying the path of the focused row and not its title.
    EXPECT_EQ(asked, std::vector<std::string>{"/r/old.kwreplay"});
}

} // namespace
} // namespace kw
