#pragma once

// The rooms table of the lobby: a header row (NAME, ONLINE, PASSWORD, DISTANCE) and one flat
// button per room across the full width, or "No rooms available". The whole list is rebuilt on
// every render. Rows never take the keyboard focus: rooms are picked with the pointer or by
// touch, and each row shows its key in its tooltip. Row n is named "RoomRow<n>" in the order
// shown, so scripts and tests can pick one.

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "game/lobby/room_distance.h"
#include "game/lobby/room_entry.h"

#include <functional>
#include <optional>
#include <vector>

namespace kw {

class Control;

inline constexpr double ROW_HEIGHT = 36;
inline constexpr double COL_ONLINE_WIDTH = 100;
inline constexpr double COL_PASSWORD_WIDTH = 100;
inline constexpr double COL_DISTANCE_WIDTH = 100;
inline constexpr Color COLOR_ONLINE_DEFAULT{0.7f, 0.7f, 0.7f, 1.0f};
inline constexpr Color COLOR_ONLINE_WARNING{1.0f, 0.8f, 0.4f, 1.0f};
inline constexpr Color COLOR_ONLINE_FULL{1.0f, 0.4f, 0.4f, 1.0f};
inline constexpr Color COLOR_HEADER{0.471f, 0.471f, 0.58f, 1.0f};
inline constexpr Color COLOR_LOCKED{1.0f, 0.8f, 0.4f, 1.0f};
inline constexpr Color COLOR_OPEN{0.7f, 0.7f, 0.7f, 1.0f};
inline constexpr Color COLOR_DISTANCE{0.7f, 0.9f, 0.7f, 1.0f};
inline constexpr const char* NO_ROOMS_TEXT = "No rooms available";

// The ONLINE colour for a peer count.
Color online_color(int peer_count);

using RoomPressed = std::function<void(const RoomEntry& room)>;

// Empties `list` and fills it with the header and the rows of `rooms`, in the order given.
// A row's press hands `on_press` the entry as it was when the row was built; the rows'
// connections replace those in `rows`.
void render_rooms_table(Control& list, const std::vector<RoomEntry>& rooms,
                        std::optional<GeoPoint> own, const RoomPressed& on_press,
                        ConnectionBag& rows);

} // namespace kw
