#pragma once

// ProfileLock: notices a second running copy of the game that uses the same settings file.
//
// Each AppState holds an advisory lock (flock) on "<settings file>.lock" for its lifetime.
// The lock guards nothing by itself, since every save is already an atomic replace; it
// only lets a copy that finds it taken say so, because two copies on one profile overwrite
// each other's preferences and play under one name.

#include <filesystem>

namespace kw {

class ProfileLock {
  public:
    explicit ProfileLock(const std::filesystem::path& settings_path);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    // Another running copy holds the lock on this profile.
    bool in_use_elsewhere() const { return _in_use_elsewhere; }

  private:
    int _fd = -1;
    bool _in_use_elsewhere = false;
};

} // namespace kw
