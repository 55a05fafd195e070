/*
 * Checks the decibel to mixer volume mapping as plain arithmetic, then SoundPlayer on a null
 * device and on a real mixer run by SDL's dummy driver. Players refer to an AudioDevice, and the
 * last test destroys that device first to check that playback still works.
 */
#include "engine/media/sound_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kw {
namespace {

const std::string KICK_WAV = std::string(KW_SOURCE_DIR) + "/assets/sounds/kick.wav";

TEST(SoundPlayer, DecibelsMapToMixerVolume) {
    struct Case {
        double db;
        int volume;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Volume is 128 * 10^(dB / 20), rounded and held within 0 to 128: -20 dB gives 12.8, so 13,
    // and -40 dB gives 1.28, so 1. Gain above 0 dB is capped, and NaN counts as silence.
    for (const Case c : {Case{0, 128}, Case{-6.0206, 64}, Case{-20, 13}, Case{-40, 1}, Case{-80, 0},
                         Case{6, 128}, Case{-inf, 0}, Case{inf, 128}, Case{std::nan(""), 0}}) {
        EXPECT_EQ(mix_volume_for_db(c.db), c.volume) << c.db;
    }
}

TEST(SoundPlayer, NullDeviceIsSilentButKeepsSettings) {
    AudioDevice none;
    EXPECT_TRUE(none.is_null());
    SoundPlayer kick(none, KICK_WAV);
    EXPECT_TRUE(kick.is_silent());
    EXPECT_FALSE(kick.has_stream());
    kick.set_volume_db(-6.0206);
    kick.play();
    EXPECT_FALSE(kick.is_playing());
    // The volume is stored even though nothing can sound.
    EXPECT_EQ(kick.mix_volume(), 64);
}

// SDL's dummy driver opens the mixer without a sound card.
void use_dummy_audio() {
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

TEST(SoundPlayer, PlaysAndRestartsOnItsOwnChannelAndAMissingFileIsSilent) {
    use_dummy_audio();
    auto device = AudioDevice::open();
    if (device->is_null())
        GTEST_SKIP() << "no audio driver available";
    SoundPlayer kick(*device, KICK_WAV);
    SoundPlayer post(*device, KICK_WAV);
    SoundPlayer missing(*device, "/no/such.wav");
    ASSERT_TRUE(kick.has_stream());
    EXPECT_TRUE(missing.is_silent());
    // Must be a harmless call, without a sound to play.
    missing.play();
    EXPECT_FALSE(missing.is_playing());

    kick.play();
    EXPECT_TRUE(kick.is_playing());
    EXPECT_FALSE(post.is_playing()); // separate channels
    kick.play();                     // a restart, not a second voice
    EXPECT_TRUE(kick.is_playing());
    kick.stop();
    EXPECT_FALSE(kick.is_playing());
}

TEST(SoundPlayer, PlayersMayOutliveTheirDevice) {
    use_dummy_audio();
    auto device = AudioDevice::open();
    auto kick = std::make_unique<SoundPlayer>(*device, KICK_WAV);
    // Read now, because the device is gone after the reset below.
    const bool had_device = !device->is_null();
    device.reset();
    kick->play();
    // The mixer stays open while a player holds it; the player frees its sound first.
    EXPECT_EQ(kick->is_playing(), had_device);
    kick.reset();
}

} // namespace
} // namespace kw
