#pragma once

// What the IP-geolocation answer means, and where the lookup goes (IP_LOOKUP_URL).
//
// The service answers a plain GET with a JSON object; only its top-level "lat" and "lon"
// are read. read_location_answer() turns a finished request into a location, a warning to
// log, or neither (a well-formed answer without a usable location).

#include "engine/net/http_get.h"

#include <optional>
#include <string>
#include <string_view>

namespace kw {

// A free HTTPS service whose JSON answer carries top-level "lat" and "lon".
inline constexpr std::string_view DEFAULT_IP_LOOKUP_URL = "https://api.techniknews.net/ipgeo/";
inline constexpr double IP_LOOKUP_TIMEOUT_S = 8.0;

// IP_LOOKUP_URL: `command_line` when given (an empty one turns the lookup off), else
// `environment` (KICKWIRE_GEO_URL, may be null; set and empty also turns it off), else the
// default service.
std::string configured_ip_lookup_url(bool command_line_given, std::string_view command_line,
                                     const char* environment);

struct LocationAnswer {
    struct Position {
        double lat = 0.0; // degrees
        double lon = 0.0; // degrees
    };
    std::optional<Position> position;
    std::string warning; // for the log; empty when there is nothing to say
};

LocationAnswer read_location_answer(const HttpResponse& response);

} // namespace kw
