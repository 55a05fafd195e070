/*
 * Plays WAV files through SDL_mixer and stays silent, without failing, when there is no audio or
 * no loaded sound. AudioDevice::open() creates the shared Mixer, from which a SoundPlayer takes
 * one channel number for life. A non-null _chunk implies an open mixer and a valid channel, and
 * the other methods lean on that.
 */
#include "engine/media/sound_player.h"

#include "engine/core/data_dir.h"
#include "engine/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace kw {

// Owns the open mixer and hands out one channel per player.
struct AudioDevice::Mixer {
    int channels = 0;

    ~Mixer() {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The old count is the new channel's index: the first player gets 0 and grows the pool to 1.
    // Numbers are not handed back when a player goes.
    int allocate_channel() {
        Mix_AllocateChannels(channels + 1);
        return channels++;
    }
};

// 0 dB gives 128, -20 dB gives 12.8 and rounds to 13, and +6 dB is cut to 128. NaN is caught first
// because clamp and lround give no usable value for it.
int mix_volume_for_db(double db) {
    if (std::isnan(db))
        return 0;
    const double v = std::pow(10.0, db / 20.0) * MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(std::clamp(v, 0.0, double(MIX_MAX_VOLUME))));
}

AudioDevice::AudioDevice() = default;
AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> AudioDevice::open() {
    auto device = std::make_unique<AudioDevice>();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning(std::string("no audio: ") + SDL_GetError() + "; sounds are off");
        return device;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::warning(std::string("no audio: ") + Mix_GetError() + "; sounds are off");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return device;
    }
    Mix_AllocateChannels(0);
    device->_mixer = std::make_shared<Mixer>();
    return device;
}

SoundPlayer::SoundPlayer(AudioDevice& device, const std::string& wav_path) : _mixer(device._mixer) {
    if (_mixer)
        _channel = _mixer->allocate_channel();
    if (!wav_path.empty())
        set_stream(wav_path);
}

// The chunk is freed in the body, before the _mixer member is released, since that release may
// close the mixer.
SoundPlayer::~SoundPlayer() {
    if (_chunk) {
        Mix_HaltChannel(_channel);
        Mix_FreeChunk(_chunk);
    }
}

void SoundPlayer::set_stream(const std::string& wav_path) {
    if (_chunk) {
        Mix_HaltChannel(_channel);
        Mix_FreeChunk(_chunk);
        _chunk = nullptr;
    }
    if (!_mixer)
        return;
    const std::string path = data_path(wav_path);
    _chunk = Mix_LoadWAV(path.c_str());
    if (!_chunk)
        log::warning("sound \"" + path + "\" failed to load: " + Mix_GetError());
}

void SoundPlayer::play() {
    if (is_silent())
        return;
    Mix_Volume(_channel, mix_volume());
    // Playing on the player's own channel halts what it played before: a restart.
    Mix_PlayChannel(_channel, _chunk, 0);
}

void SoundPlayer::stop() {
    if (!is_silent())
        Mix_HaltChannel(_channel);
}

bool SoundPlayer::is_playing() const {
    return !is_silent() && Mix_Playing(_channel) != 0;
}

// The gain is kept even while silent; play() applies it later.
void SoundPlayer::set_volume_db(double db) {
    _volume_db = db;
    if (!is_silent())
        Mix_Volume(_channel, mix_volume());
}

} // namespace kw
