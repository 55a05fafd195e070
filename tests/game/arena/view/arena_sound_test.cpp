/*
 * Checks the arena's sound effects on a real mixer, and the choice of who receives a broadcast
 * effect. Each fixture test opens its own device and loads the sounds from the source tree, so a
 * volume or a removed player cannot carry over to the next. The broadcast test needs neither,
 * since it hands a static function a callback that records what would be sent.
 */
#include "game/arena/view/arena_sound.h"

#include "engine/media/sound_player.h"
#include "game/arena/match/players_table.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kw {
namespace {

class ArenaSoundTest : public ::testing::Test {
  protected:
    // The dummy SDL audio driver (set for the tests) gives a real mixer without a sound card.
    std::unique_ptr<AudioDevice> device = AudioDevice::open();
    // Declared after the device because it is built from it; members are destroyed in reverse, so
    // the device also outlives it.
    std::unique_ptr<ArenaSound> sound =
        ArenaSound::with_sounds(*device, std::string(KW_SOURCE_DIR) + "/assets/sounds");
};

TEST_F(ArenaSoundTest, VolumeGoesToAllThreePlayers) {
    sound->apply_sfx_volume(0.5);
    for (std::string_view name : ArenaSound::SFX_NAMES) {
        ASSERT_NE(sound->player(name), nullptr);
        // Half the amplitude is 20 * log10(0.5) = -6.0206 dB.
        EXPECT_NEAR(sound->player(name)->volume_db(), -6.0206, 1e-4) << name;
    }
    sound->apply_sfx_volume(0.0);
    for (std::string_view name : ArenaSound::SFX_NAMES) {
        // The logarithm of 0 has no finite value, so silence is expected as a floor of -80 dB.
        EXPECT_DOUBLE_EQ(sound->player(name)->volume_db(), -80.0) << name;
    }
}

TEST_F(ArenaSoundTest, PlaysKnownNamesSkipsUnknownOnesAndMissingPlayers) {
    EXPECT_TRUE(sound->play_sfx("kick"));
    // A known name counts as played even on a null device or without a loaded stream; only the
    // playing state depends on both.
    if (!device->is_null() && sound->player("kick")->has_stream()) {
        EXPECT_TRUE(sound->player("kick")->is_playing());
        EXPECT_FALSE(sound->player("post")->is_playing());
    }
    EXPECT_FALSE(sound->play_sfx("goal"));
    EXPECT_FALSE(sound->play_sfx(""));

    sound->set_player("post", nullptr);
    EXPECT_FALSE(sound->play_sfx("post"));
    EXPECT_TRUE(sound->play_sfx("whistle"));
    sound->apply_sfx_volume(1.0); // skips the missing one
}

TEST(ArenaSoundBroadcastTest, HostSendsToEveryOtherPeerSpectatorsIncluded) {
    PlayersTable players;
    PlayerRecord home;
    home.team = "gb0hZ6";
    players.insert("host", home);
    players.insert("spec", PlayerRecord{});
    players.insert("away", home);

    std::vector<std::pair<std::string, std::string>> sent;
    const ArenaSound::SfxSender send = [&](const std::string& id, std::string_view name) {
        sent.emplace_back(id, std::string(name));
    };
    ArenaSound::broadcast_sfx("kick", true, "host", players, send);
    // Receivers come in the order of insertion, without the sender; "spec" is among them although
    // its record names no team.
    const std::vector<std::pair<std::string, std::string>> expected{{"spec", "kick"},
                                                                    {"away", "kick"}};
    EXPECT_EQ(sent, expected);

    sent.clear();
    ArenaSound::broadcast_sfx("post", false, "spec", players, send);
    EXPECT_TRUE(sent.empty());
}

} // namespace
} // namespace kw
