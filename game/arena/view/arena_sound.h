#pragma once

// The arena's three sound effects, "kick", "post" and "whistle", at one volume, and the
// host's forwarding of each played effect to the other members of the room.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kw {

class AudioDevice;
class PlayersTable;
class SoundPlayer;

class ArenaSound {
  public:
    static constexpr std::array<std::string_view, 3> SFX_NAMES{"kick", "post", "whistle"};

    ArenaSound();
    ~ArenaSound();
    ArenaSound(const ArenaSound&) = delete;
    ArenaSound& operator=(const ArenaSound&) = delete;

    // The three players on `device`, from `<sounds_dir>/<name>.wav`.
    static std::unique_ptr<ArenaSound> with_sounds(AudioDevice& device,
                                                   const std::string& sounds_dir);

    // Supplies (or with nullptr removes) the player for one of SFX_NAMES; others are ignored.
    void set_player(std::string_view name, std::unique_ptr<SoundPlayer> player);
    SoundPlayer* player(std::string_view name) const; // nullptr when missing

    // The same level for all three: sfx_volume_db of the volume (0..1).
    void apply_sfx_volume(double volume);

    // Restarts the named effect. An unknown name or a missing player does nothing (false).
    bool play_sfx(std::string_view name);

    // Host only: sends `name` to every peer id of the table but `my_id`, spectators included,
    // through `send(peer_id, name)`. Nothing on a client.
    using SfxSender = std::function<void(const std::string& peer_id, std::string_view name)>;
    static void broadcast_sfx(std::string_view name, bool is_host, std::string_view my_id,
                              const PlayersTable& players, const SfxSender& send);

  private:
    std::array<std::unique_ptr<SoundPlayer>, SFX_NAMES.size()> _players;
};

} // namespace kw
