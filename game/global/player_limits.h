#pragma once

// How long a player's name and label may be, in characters: the lobby's profile fields keep
// no more, and a host cuts what a "hello" brings to the same lengths, since every full state
// carries every name ten times a second.

#include <cstddef>

namespace kw {

inline constexpr size_t PLAYER_NAME_MAX_CHARS = 24;
inline constexpr size_t PLAYER_LABEL_MAX_CHARS = 2;

} // namespace kw
