#pragma once

// Sound output. AudioDevice::open() tries SDL_mixer; when that fails (no sound card) the game
// gets the null device and carries on silently. A SoundPlayer is one sound on its own
// channel: play() restarts it from the start.

#include <memory>
#include <string>

struct Mix_Chunk;

namespace kw {

// Mix_Volume for a gain in decibels: 10^(db/20) * 128, clamped to 0..128.
int mix_volume_for_db(double db);

class AudioDevice {
  public:
    AudioDevice(); // the null device
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // SDL_mixer when it opens, else the null device.
    static std::unique_ptr<AudioDevice> open();

    bool is_null() const { return _mixer == nullptr; }

    struct Mixer; // shared with the players so it closes after the last of them

  private:
    friend class SoundPlayer;
    std::shared_ptr<Mixer> _mixer;
};

class SoundPlayer {
  public:
    explicit SoundPlayer(AudioDevice& device, const std::string& wav_path = {});
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Loads a WAV, named under the data directory or absolute; a missing or broken file
    // leaves the player silent.
    void set_stream(const std::string& wav_path);
    bool has_stream() const { return _chunk != nullptr; }

    void play(); // restarts when already playing
    void stop();
    bool is_playing() const;

    void set_volume_db(double db);
    double volume_db() const { return _volume_db; }
    int mix_volume() const { return mix_volume_for_db(_volume_db); }

    bool is_silent() const { return _mixer == nullptr || _chunk == nullptr; }

  private:
    std::shared_ptr<AudioDevice::Mixer> _mixer;
    Mix_Chunk* _chunk = nullptr;
    int _channel = -1;
    double _volume_db = 0.0;
};

} // namespace kw
