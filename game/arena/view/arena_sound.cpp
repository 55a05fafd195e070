/*
 * Keeps one player per effect name in a fixed array and turns names into array slots for every
 * access. A name outside the list maps to a slot past the end, and an empty slot is skipped, so
 * partly supplied sounds still work. Broadcasting is separate from local playback: it uses none of
 * the players and only calls the sender it is given.
 */
#include "game/arena/view/arena_sound.h"

#include "engine/media/sound_player.h"
#include "game/arena/match/players_table.h"
#include "game/arena/view/arena_preferences.h"

#include <algorithm>

namespace kw {

namespace {

// Index of `name` in SFX_NAMES; SFX_NAMES.size() when it is not one of them.
size_t slot_of(std::string_view name) {
    const auto& names = ArenaSound::SFX_NAMES;
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

} // namespace

// Constructor and destructor are defined here because destroying the unique_ptr array needs the
// full SoundPlayer type, which the header only declares.
ArenaSound::ArenaSound() = default;
ArenaSound::~ArenaSound() = default;

std::unique_ptr<ArenaSound> ArenaSound::with_sounds(AudioDevice& device,
                                                    const std::string& sounds_dir) {
    auto sound = std::make_unique<ArenaSound>();
    for (std::string_view name : SFX_NAMES) {
        const std::string path = sounds_dir + "/" + std::string(name) + ".wav";
        sound->set_player(name, std::make_unique<SoundPlayer>(device, path));
    }
    return sound;
}

void ArenaSound::set_player(std::string_view name, std::unique_ptr<SoundPlayer> player) {
    const size_t slot = slot_of(name);
    if (slot < _players.size())
        _players[slot] = std::move(player);
}

SoundPlayer* ArenaSound::player(std::string_view name) const {
    const size_t slot = slot_of(name);
    return slot < _players.size() ? _players[slot].get() : nullptr;
}

void ArenaSound::apply_sfx_volume(double volume) {
    const double db = sfx_volume_db(volume);
    for (auto& p : _players) {
        if (p)
            p->set_volume_db(db);
    }
}

bool ArenaSound::play_sfx(std::string_view name) {
    SoundPlayer* p = player(name);
    if (!p)
        return false;
    p->play();
    return true;
}

void ArenaSound::broadcast_sfx(std::string_view name, bool is_host, std::string_view my_id,
                               const PlayersTable& players, const SfxSender& send) {
    // Calling an empty std::function would throw, so a missing sender ends the broadcast here.
    if (!is_host || !send)
        return;
    for (const auto& entry : players) {
        if (entry.id != my_id)
            send(entry.id, name);
    }
}

} // namespace kw
