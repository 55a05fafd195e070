/*
 * Picks the lookup URL and turns a finished HTTP response into an answer. The checks in
 * read_location_answer() run from the outside in: transport result, status, JSON syntax, object
 * shape, then the two numbers. The first that fails ends the reading; failures up to the syntax
 * leave a warning, while the later ones return an answer with neither a position nor a warning.
 */
#include "game/global/location_lookup.h"

#include "engine/core/json_read.h"

namespace kw {

std::string configured_ip_lookup_url(bool command_line_given, std::string_view command_line,
                                     const char* environment) {
    // The flag decides, not the text: an empty `command_line` that was given must not fall through
    // to the environment.
    if (command_line_given)
        return std::string(command_line);
    if (environment)
        return environment;
    return std::string(DEFAULT_IP_LOOKUP_URL);
}

LocationAnswer read_location_answer(const HttpResponse& response) {
    LocationAnswer answer;
    if (response.result != 0) {
        answer.warning = "[AppState] IP location request failed (result " +
                         std::to_string(response.result) + ")";
        return answer;
    }
    if (response.status != 200) {
        answer.warning =
            "[AppState] IP location request returned HTTP " + std::to_string(response.status);
        return answer;
    }
    const std::optional<Json> value = parse_json(response.body);
    if (!value) {
        answer.warning = "[AppState] Failed to parse IP location response";
        return answer;
    }
    if (!value->is_object())
        return answer;
    const auto lat = value->find("lat");
    const auto lon = value->find("lon");
    if (lat == value->end() || lon == value->end())
        return answer;
    const auto lat_deg = as_number(*lat);
    const auto lon_deg = as_number(*lon);
    // null, or anything that is not a number, is no location.
    if (!lat_deg || !lon_deg)
        return answer;
    answer.position = LocationAnswer::Position{*lat_deg, *lon_deg};
    return answer;
}

} // namespace kw
