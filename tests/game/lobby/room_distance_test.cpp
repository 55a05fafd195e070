// Room entries as the relay sends them, their order by distance and the distance texts.

#include "game/lobby/room_distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kw {
namespace {

// A nullopt coordinate stands for one the relay did not send.
RoomEntry room(std::string key, std::optional<double> lat, std::optional<double> lon) {
    RoomEntry r;
    r.key = std::move(key);
    r.host_lat = lat;
    r.host_lon = lon;
    return r;
}

// Reduces rooms to their keys, so an order can be compared and printed as a short list of names.
std::vector<std::string> keys_of(const std::vector<RoomEntry>& rooms) {
    std::vector<std::string> keys;
    for (const RoomEntry& r : rooms)
        keys.push_back(r.key);
    return keys;
}

TEST(RoomEntryTest, ReadsFieldsWithFallbacks) {
    const Json rooms = Json::parse(R"([
        {"key":"a1b2c3","peerCount":7,"metadata":{"name":"Team %231","locked":true,
                                                  "host_lat":48.1,"host_lon":11.6}},
        {"metadata":{"name":"", "host_lat":"52"}},
        {"key":"ffffff","peerCount":-4,"metadata":"not an object"},
        "not a room"
    ])");
    const std::vector<RoomEntry> entries = read_room_entries(rooms);
    // Four elements give three entries: the bare string is dropped, while an object with missing
    // or wrong fields is kept with fallback values.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "a1b2c3");
    EXPECT_EQ(entries[0].peer_count, 7);
    EXPECT_TRUE(entries[0].locked);
    EXPECT_EQ(room_name_text(entries[0]), "Team #1"); // decoded for display only
    EXPECT_EQ(*entries[0].name, "Team %231");
    EXPECT_EQ(online_text(entries[0]), "7/12");
    EXPECT_EQ(entries[1].key, "");
    EXPECT_EQ(room_name_text(entries[1]), ""); // an empty name stays empty
    EXPECT_FALSE(entries[1].host_lat);         // a string is no coordinate
    // A negative count is raised to 0.
    EXPECT_EQ(entries[2].peer_count, 0);
    // Metadata that is not an object leaves the name unset, which shows as "Unnamed". A name that
    // was sent but is empty stays empty, as in the entry before.
    EXPECT_EQ(room_name_text(entries[2]), "Unnamed");
    EXPECT_FALSE(entries[2].locked);
    // Anything but an array gives an empty list.
    EXPECT_TRUE(read_room_entries(Json::object()).empty());
}

TEST(RoomEntryTest, DisplayTextIsOneLine) {
    // Each line break character turns into one space, so "\r\n" leaves two. The escape %23 becomes
    // '#', which gives the double sign at the end.
    EXPECT_EQ(display_text("Friday\nFutsal\r\n#%23"), "Friday Futsal  ##");
    // An escape with only one digit is incomplete and stays as it is.
    EXPECT_EQ(display_text("100%2"), "100%2");
}

TEST(RoomDistanceTest, HaversineKnownDistancesAndAntipodes) {
    EXPECT_NEAR(haversine_km(52.52, 13.405, 48.8566, 2.3522), 877.5, 1.0); // Berlin-Paris
    EXPECT_DOUBLE_EQ(haversine_km(10, 20, 10, 20), 0.0);
    // Half the way round the sphere, pi times the radius, is the largest distance two points can
    // have.
    const double half_circumference = EARTH_RADIUS_KM * std::acos(-1.0);
    for (double lat : {0.0, 45.0, 89.999999}) {
        // Opposite points bring the haversine term to 1, where rounding can push it slightly above
        // and turn the root or arcsine into NaN. The result has to stay finite.
        const double km = haversine_km(lat, 0, -lat, 180);
        EXPECT_TRUE(std::isfinite(km));
        EXPECT_NEAR(km, half_circumference, 1e-6);
    }
}

TEST(RoomDistanceTest, LocationsCountOnlyWhenFiniteAndInRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // For the player's own position the flag decides, so 0, 0 is accepted. A host has no such
    // flag, and 0, 0 there counts as no location; a single zero is fine.
    EXPECT_TRUE(own_location(true, 0, 0));
    EXPECT_FALSE(own_location(false, 10, 10));
    EXPECT_FALSE(own_location(true, nan, 10));
    EXPECT_FALSE(own_location(true, 91, 10));
    EXPECT_FALSE(host_location(room("a", 0.0, 0.0)));
    EXPECT_TRUE(host_location(room("b", 0.0, 30.0)));
    EXPECT_FALSE(host_location(room("c", 40.0, std::nullopt)));
    EXPECT_FALSE(host_location(room("d", 120.0, 10.0)));
    EXPECT_FALSE(host_location(room("e", 10.0, 181.0)));
    EXPECT_FALSE(host_location(room("f", inf, 10.0)));
    EXPECT_FALSE(host_location(room("g", nan, nan)));
}

TEST(RoomDistanceTest, OrdersLocatedRoomsFirstAndKeepsTheRestInReceivedOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<RoomEntry> rooms{
        room("zero", 0.0, 0.0),   room("far", -33.9, 151.2),  room("missing", 50.0, {}),
        room("near", 52.0, 13.0), room("range", 100.0, 13.0), room("mid", 40.4, -3.7),
        room("nan", nan, nan),    room("equator", 0.0, 13.0), room("none", {}, {}),
    };
    // Without an own position there is nothing to sort by, so the received order stays.
    EXPECT_EQ(keys_of(sort_rooms_by_distance(rooms, std::nullopt)), keys_of(rooms));
    // From this point "near" is about 60 km away and "equator" about 5,800 km. The five rooms
    // without a usable location follow in the order they were listed, "zero" among them.
    EXPECT_EQ(keys_of(sort_rooms_by_distance(rooms, GeoPoint{52.5, 13.4})),
              (std::vector<std::string>{"near", "mid", "equator", "far", "zero", "missing", "range",
                                        "nan", "none"}));
}

TEST(RoomDistanceTest, DistanceTexts) {
    struct Case {
        double km;
        const char* text;
    };
    // The unit is chosen before rounding: 999.6 is below 1000, so it prints as "1000 km", while
    // 1000.0 already prints as "1.0k km".
    for (const Case& c :
         {Case{0.3, "0 km"}, Case{342.2, "342 km"}, Case{999.6, "1000 km"}, Case{1000.0, "1.0k km"},
          Case{1234.0, "1.2k km"}, Case{15000.0, "15.0k km"}}) {
        EXPECT_EQ(distance_text(c.km), c.text) << c.km;
    }
    // Along the equator a degree is 111.19 km on this sphere.
    const GeoPoint own{0.0, 0.0};
    // Three degrees are 3 x 111.19 = 333.6 km, rounded to 334.
    EXPECT_EQ(format_distance(room("r", 0.0, 3.0), own), "334 km");
    EXPECT_EQ(format_distance(room("r", 0.0, 3.0), std::nullopt), "\xE2\x80\x94");
    // The host at 0, 0 counts as unlocated, so the text is a dash and not "0 km", although both
    // points are equal.
    EXPECT_EQ(format_distance(room("r", 0.0, 0.0), own), "\xE2\x80\x94");
}

} // namespace
} // namespace kw
