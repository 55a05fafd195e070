#pragma once

// SettingsStore: the player's preferences in one small TOML file, section "player".
//
// No cache: every load reads the file and every save reads it, sets its keys (one, or a
// batch of them at once) and writes it whole. A value keeps its kind across save and load
// (float, integer, bool, string, or a pair of floats). A file that is missing or does not
// parse counts as empty. A save writes a temporary file beside the real one and renames it
// over it, so a crash or a full disk leaves the old file whole rather than torn or empty.

#include "engine/core/vec2.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kw {

// std::monostate is "no value": as a default it means "whatever is stored", as a saved
// value it removes the key.
using SettingValue = std::variant<std::monostate, double, int64_t, bool, std::string, Vec2>;

// One key of a batched save.
struct SettingEntry {
    std::string key;
    SettingValue value;
};

class SettingsStore {
  public:
    static constexpr std::string_view SECTION = "player";

    explicit SettingsStore(std::filesystem::path path);

    const std::filesystem::path& path() const { return _path; }

    // Sets `key` and rewrites the file; false when the file could not be written (the old
    // one is then left as it was).
    bool save(std::string_view key, const SettingValue& value) const;
    // Sets every entry, in order (a later entry for the same key wins), with one rewrite of
    // the file: all of them are saved or, when the write fails, none.
    bool save(std::span<const SettingEntry> entries) const;
    bool save(std::initializer_list<SettingEntry> entries) const;

    // The stored value in the kind of `default_value`: integers and floats convert into each
    // other (a float to an integer truncates), every other mismatch gives the default, and
    // so does an absent key, a missing or unreadable file, and a pair that is not exactly two
    // numbers. A monostate default returns the stored value in its own kind, or monostate.
    SettingValue load(std::string_view key, const SettingValue& default_value = {}) const;

    double load_float(std::string_view key, double fallback) const;
    int64_t load_int(std::string_view key, int64_t fallback) const;
    bool load_bool(std::string_view key, bool fallback) const;
    std::string load_string(std::string_view key, std::string_view fallback) const;
    Vec2 load_vec2(std::string_view key, Vec2 fallback) const;

  private:
    std::filesystem::path _path;
};

// $XDG_DATA_HOME/kickwire/settings.cfg, else ~/.local/share/kickwire/settings.cfg; with a
// profile, settings-PROFILE.cfg (characters other than letters, digits, '-' and '_' in the
// profile become '_', so a profile never names a path elsewhere).
std::filesystem::path default_settings_path(std::string_view profile = {});

// Replaces `path` with `contents` through a temporary file and a rename; false on any
// failure, leaving `path` untouched.
bool write_file_replacing(const std::filesystem::path& path, std::string_view contents);

} // namespace kw
