// Two real kickwire processes and a real relay, driven through the splash and the lobby by
// scripted input as two players would: one sets a nickname and creates a room, the other
// sets one, finds the room in the list and joins it, the match starts, and when the host
// quits the other is back in the lobby with the reason shown.

#include "tests/integration/process_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// Sets a nickname through the profile popup.
constexpr const char* PROFILE_STEPS = R"(wait-for CreateRoomButton 20
wait 0.5
click ProfileButton
wait 0.4
click NicknameField
text %s
key Enter
wait 0.4
)";

constexpr const char* HOST_STEPS = R"(click CreateRoomButton
wait 0.4
click CreateButton
)";

constexpr const char* LOCKED_HOST_STEPS = R"(click CreateRoomButton
wait 0.4
click RoomPasswordField
text kw-secret-7
click CreateButton
)";

// A wrong password first: the relay refuses it, the alert says so; then the right one, and
// back out by the menu.
constexpr const char* LOCKED_GUEST_STEPS = R"(wait-for RoomRow0 20
click RoomRow0
wait 0.4
text nope
key Enter
wait-for OkButton 10
wait 0.3
click OkButton
wait 0.4
click RoomRow0
wait 0.4
text kw-secret-7
key Enter
wait-for TeamWindow 20
wait 1
click MenuButton
wait-for LeaveButton 5
wait 0.4
click LeaveButton
)";

// The room is in the list the lobby asked for when it started.
constexpr const char* GUEST_STEPS = R"(wait-for RoomRow0 20
click RoomRow0
)";

std::string with_name(const char* steps, const std::string& name) {
    std::string out(steps);
    out.replace(out.find("%s"), 2, name);
    return out;
}

bool match_running(const Json& dump) {
    const Json m = read_object(dump, "match");
    return !read_bool(m, "stopped", true) && !read_bool(m, "countdown_active", true);
}

class LobbyGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _relay = start_loopback_relay(KW_RELAY_BIN, _dir.path() / "relay", {}, _relay_url);
        ASSERT_FALSE(_relay_url.empty()) << _relay->err();
    }

    std::unique_ptr<ChildProcess> start_player(const std::string& name, const std::string& script,
                                               std::vector<std::string> extra = {}) {
        const fs::path script_path = _dir.path() / (name + ".script");
        std::ofstream(script_path) << script;
        std::vector<std::string> args{"--headless", "--relay", _relay_url, "--geo-url",         "",
                                      "--profile",  name,      "--script", script_path.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::map<std::string, std::string> env{
            {"XDG_DATA_HOME", (_dir.path() / "data").string()},
            {"KICKWIRE_STATE_DUMP", dump_path(name).string()},
            {"SDL_AUDIODRIVER", "dummy"}};
        return std::make_unique<ChildProcess>(KW_GAME_BIN, args, env, _dir.path() / name,
                                              KW_SOURCE_DIR);
    }

    fs::path dump_path(const std::string& name) const { return _dir.path() / (name + ".json"); }
    Json dump(const std::string& name) const {
        return read_json_file(dump_path(name)).value_or(Json::object());
    }
    // The key of the room that `host` created from its lobby, once it has.
    static std::string created_room_key(const ChildProcess& host) {
        static const std::string MARK = "[SceneRouter] Arena: room-created ";
        std::string key;
        wait_until(deadline_in(30), [&] {
            const std::string err = host.err();
            const size_t at = err.find(MARK);
            if (at == std::string::npos || err.find('\n', at) == std::string::npos)
                return false;
            key = err.substr(at + MARK.size(), err.find('\n', at) - at - MARK.size());
            return true;
        });
        return key;
    }
    static bool logged(const ChildProcess& p, const std::string& line) {
        return p.err().find(line) != std::string::npos;
    }

    TempDir _dir{"kw-lobby-game"};
    std::unique_ptr<ChildProcess> _relay;
    std::string _relay_url;
};

TEST_F(LobbyGameTest, CreateJoinPlayAndBackToTheLobbyWhenTheHostLeaves) {
    auto host = start_player("alice", with_name(PROFILE_STEPS, "Alice") + HOST_STEPS,
                             {"--command", "/auto_assign true", "--auto-start", "1"});
    const std::string key = created_room_key(*host);
    ASSERT_EQ(key.size(), 6u) << host->err();

    auto guest = start_player("bob", with_name(PROFILE_STEPS, "Bob") + GUEST_STEPS);
    ASSERT_TRUE(wait_until(deadline_in(30), [&] {
        return logged(*guest, "[SceneRouter] Arena: room-joined " + key);
    })) << guest->err();

    // Both see both players by the names set in the lobby, and the match runs on both.
    ASSERT_TRUE(
        wait_until(deadline_in(20),
                   [&] { return match_running(dump("alice")) && match_running(dump("bob")); }))
        << dump("alice") << "\n"
        << dump("bob");
    for (const std::string who : {"alice", "bob"}) {
        std::set<std::string> names;
        for (const Json& p : read_array(dump(who), "players"))
            names.insert(read_string(p, "name", ""));
        EXPECT_EQ(names, (std::set<std::string>{"Alice", "Bob"})) << who;
    }

    // The host quits: the guest is back in a fresh lobby, which shows why.
    host->kill_now(SIGTERM);
    EXPECT_EQ(host->wait_exit(deadline_in(10)), 0) << host->err();
    ASSERT_TRUE(wait_until(deadline_in(10), [&] {
        return logged(*guest, "[Lobby] Alert: Host closed the room.");
    })) << guest->err();
    EXPECT_TRUE(logged(*guest, "[SceneRouter] Lobby: Host closed the room."));
    guest->kill_now(SIGTERM);
    EXPECT_EQ(guest->wait_exit(deadline_in(10)), 0) << guest->err();
}

TEST_F(LobbyGameTest, ALockedRoomTakesTheRightPasswordOnlyAndTheMenuLeadsBack) {
    auto host = start_player("carol", with_name(PROFILE_STEPS, "Carol") + LOCKED_HOST_STEPS);
    const std::string key = created_room_key(*host);
    ASSERT_EQ(key.size(), 6u) << host->err();
    auto guest = start_player("dave", with_name(PROFILE_STEPS, "Dave") + LOCKED_GUEST_STEPS);
    ASSERT_TRUE(wait_until(deadline_in(40), [&] {
        return logged(*guest, "[SceneRouter] Arena: room-joined " + key);
    })) << guest->err();
    EXPECT_TRUE(logged(*guest, "[Lobby] Alert: Wrong password.")) << guest->err();
    // The guest leaves by the menu: back in the lobby, with nothing to tell.
    ASSERT_TRUE(wait_until(deadline_in(20), [&] {
        const std::string err = guest->err();
        const size_t arena = err.find("[SceneRouter] Arena: room-joined");
        return arena != std::string::npos &&
               err.find("[SceneRouter] Lobby\n", arena) != std::string::npos;
    })) << guest->err();
    EXPECT_EQ(guest->err().find("kw-secret-7"), std::string::npos) << "no password in the log";
    for (auto* p : {guest.get(), host.get()}) {
        p->kill_now(SIGTERM);
        EXPECT_EQ(p->wait_exit(deadline_in(10)), 0) << p->err();
    }
}

} // namespace
} // namespace kw::test
