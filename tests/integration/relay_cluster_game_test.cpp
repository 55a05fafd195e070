// The game on a cluster of two relay nodes: a headless host creates its room through node A,
// a headless bot asks node B for it, is sent on to node A by the relay, joins and plays.

#include "tests/integration/process_support.h"
#include "tests/relay/cluster/cluster_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kw::test {
namespace {

namespace fs = std::filesystem;

class ClusterGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (RedisServer::binary().empty())
            GTEST_SKIP() << "redis-server is not installed (Debian package redis-server)";
        ASSERT_TRUE(_redis.start());
        _a = std::make_unique<RelayNode>(_dir, "node-a", _redis.url());
        _b = std::make_unique<RelayNode>(_dir, "node-b", _redis.url());
        ASSERT_TRUE(_a->ready()) << _a->log();
        ASSERT_TRUE(_b->ready()) << _b->log();
    }

    std::unique_ptr<ChildProcess> start_game(const std::string& name, const RelayNode& node,
                                             std::vector<std::string> args) {
        std::vector<std::string> all{"--headless", "--relay",   node.url(), "--geo-url",
                                     "",           "--profile", name};
        all.insert(all.end(), args.begin(), args.end());
        const std::map<std::string, std::string> env{
            {"XDG_DATA_HOME", (_dir.path() / "data").string()},
            {"KICKWIRE_STATE_DUMP", (_dir.path() / (name + ".json")).string()},
            {"SDL_AUDIODRIVER", "dummy"}};
        return std::make_unique<ChildProcess>(KW_GAME_BIN, all, env, _dir.path() / name,
                                              KW_SOURCE_DIR);
    }

    std::vector<std::string> player_ids(const std::string& name) const {
        std::vector<std::string> ids;
        const Json dump = read_json_file(_dir.path() / (name + ".json")).value_or(Json::object());
        for (const Json& p : read_array(dump, "players"))
            ids.push_back(read_string(p, "id", ""));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    TempDir _dir{"kw-cluster-game"};
    RedisServer _redis;
    std::unique_ptr<RelayNode> _a, _b;
};

TEST_F(ClusterGameTest, AJoinThroughTheOtherNodeIsSentOnAndPlaysWithTheHost) {
    auto host =
        start_game("h", *_a, {"--host", "--command", "/auto_assign true", "--name", "Hosty"});
    std::string key;
    ASSERT_TRUE(wait_until(deadline_in(10), [&] {
        const std::string out = host->out();
        const size_t at = out.find("room-created ");
        if (at == std::string::npos || out.find('\n', at) == std::string::npos)
            return false;
        key = out.substr(at + 13, out.find('\n', at) - at - 13);
        return true;
    })) << host->err();

    auto bot = start_game("c", *_b, {"--join", key, "--bot", "--name", "Bot"});
    ASSERT_TRUE(wait_until(deadline_in(10), [&] {
        return bot->out().find("room-joined " + key + "\n") != std::string::npos;
    })) << bot->err();
    EXPECT_NE(bot->err().find("moving the link there"), std::string::npos) << bot->err();

    // Both see the same two players: the host's messages reach the bot and back.
    std::vector<std::string> ids;
    EXPECT_TRUE(wait_until(deadline_in(15),
                           [&] {
                               ids = player_ids("h");
                               return ids.size() == 2 && player_ids("c") == ids;
                           }))
        << host->err() << bot->err();
}

} // namespace
} // namespace kw::test
