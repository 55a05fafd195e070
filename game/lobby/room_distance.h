#pragma once

// Distances between the player and the hosts of rooms, the order of the room list and the
// DISTANCE texts.
//
// Coordinates come from other peers and from the location service, so nothing is trusted: a
// position counts only when both numbers are finite and in range (latitude within ±90,
// longitude within ±180), and a host at exactly 0/0 counts as none (rooms made without a
// position carry it). The distance is always a finite number, and the list is ordered by a
// total order, so no input can break the sort.

#include "game/lobby/room_entry.h"

#include <optional>
#include <string>
#include <vector>

namespace kw {

inline constexpr double EARTH_RADIUS_KM = 6371.0;

struct GeoPoint {
    double lat = 0.0; // degrees
    double lon = 0.0; // degrees
};

// The player's own position: known, finite and in range (0/0 is a position here).
std::optional<GeoPoint> own_location(bool has_location, double lat, double lon);
// The room host's position: both fields present, finite, in range and not both 0.
std::optional<GeoPoint> host_location(const RoomEntry& room);

// Great-circle distance in km between two points in degrees (haversine).
double haversine_km(double lat1, double lon1, double lat2, double lon2);

// Without an own position the rooms keep the relay's order. With one, the located rooms by
// ascending distance (equal distances in received order), then the others in received order.
std::vector<RoomEntry> sort_rooms_by_distance(std::vector<RoomEntry> rooms,
                                              std::optional<GeoPoint> own);

// "—" without either position, else distance_text of the distance.
std::string format_distance(const RoomEntry& room, std::optional<GeoPoint> own);
// "342 km" below 1000 km (999.6 reads "1000 km"); "1.2k km" from 1000 km on.
std::string distance_text(double km);

} // namespace kw
