/*
 * Works out distances in kilometres between the player and the rooms' hosts, to order the room
 * list and to label its rows. own_location and host_location turn missing or out-of-range
 * coordinates into an empty optional, so sorting and formatting only test for presence. A room
 * without a usable place is kept, behind those that have one.
 */
#include "game/lobby/room_distance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kw {

namespace {

constexpr const char* NO_DISTANCE = "\xE2\x80\x94"; // U+2014, an em dash
constexpr double KM_PER_THOUSAND = 1000.0;

bool in_range(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 &&
           std::fabs(lon) <= 180.0;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

double distance_to(const GeoPoint& own, const GeoPoint& host) {
    return haversine_km(own.lat, own.lon, host.lat, host.lon);
}

} // namespace

std::optional<GeoPoint> own_location(bool has_location, double lat, double lon) {
    if (!has_location || !in_range(lat, lon))
        return std::nullopt;
    return GeoPoint{lat, lon};
}

std::optional<GeoPoint> host_location(const RoomEntry& room) {
    if (!room.host_lat || !room.host_lon)
        return std::nullopt;
    const double lat = *room.host_lat, lon = *room.host_lon;
    // Exactly 0, 0 counts as no location for a host, while a zero in just one coordinate is valid.
    // own_location has no such test, as it is told by a flag whether there is a location.
    if (!in_range(lat, lon) || (lat == 0.0 && lon == 0.0))
        return std::nullopt;
    return GeoPoint{lat, lon};
}

// The haversine formula. From 0, 0 to 0, 90 the half difference is 45 degrees, `a` is 0.5 and `c`
// is pi / 2, a quarter of the way round the globe.
double haversine_km(double lat1, double lon1, double lat2, double lon2) {
    const double half_dlat = radians(lat2 - lat1) / 2.0;
    const double half_dlon = radians(lon2 - lon1) / 2.0;
    double a = std::sin(half_dlat) * std::sin(half_dlat) +
               std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(half_dlon) *
                   std::sin(half_dlon);
    // Rounding can push the term a hair outside 0..1 near antipodes, and 1 - a below 0.
    a = std::clamp(std::isnan(a) ? 0.0 : a, 0.0, 1.0);
    const double c = 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
    return EARTH_RADIUS_KM * c;
}

std::vector<RoomEntry> sort_rooms_by_distance(std::vector<RoomEntry> rooms,
                                              std::optional<GeoPoint> own) {
    // Without the player's own place there is nothing to measure from, so the rooms keep the order
    // they came in.
    if (!own)
        return rooms;
    struct Located {
        double km;
        RoomEntry room;
    };
    std::vector<Located> located;
    std::vector<RoomEntry> unlocated;
    for (RoomEntry& room : rooms) {
        if (const std::optional<GeoPoint> host = host_location(room))
            located.push_back({distance_to(*own, *host), std::move(room)});
        else
            unlocated.push_back(std::move(room));
    }
    // The stable sort keeps rooms at equal distance in their incoming order, so they do not swap
    // places for no reason. strong_order gives doubles a total order, which the sort requires.
    std::stable_sort(located.begin(), located.end(), [](const Located& a, const Located& b) {
        return std::strong_order(a.km, b.km) < 0;
    });
    std::vector<RoomEntry> out;
    out.reserve(located.size() + unlocated.size());
    for (Located& l : located)
        out.push_back(std::move(l.room));
    for (RoomEntry& room : unlocated)
        out.push_back(std::move(room));
    return out;
}

std::string format_distance(const RoomEntry& room, std::optional<GeoPoint> own) {
    const std::optional<GeoPoint> host = host_location(room);
    if (!own || !host)
        return NO_DISTANCE;
    return distance_text(distance_to(*own, *host));
}

// Whole kilometres below 1000, thousands with one decimal from there on: 850 gives "850 km", 1000
// gives "1.0k km" and 12345 gives "12.3k km".
std::string distance_text(double km) {
    char text[32];
    if (km < KM_PER_THOUSAND)
        std::snprintf(text, sizeof text, "%.0f km", km);
    else
        std::snprintf(text, sizeof text, "%.1fk km", km / KM_PER_THOUSAND);
    return text;
}

} // namespace kw
